#pragma once
// Fields in the lines of a text layer: {file}, {ext}, {date}, {time},
// {timecode}, {frame}, {index} and {recipient} are replaced by the values of
// the job and the frame being drawn; "{{" and "}}" write a single brace.
// Anything else in braces stays as written, and so does a field whose value
// is not known where the text is drawn (an editor without a job, say).
//
// A line is parsed once into literal pieces and fields; filling it for a
// frame only joins the pieces. The design file keeps the lines as typed.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// What is known about the job a text is drawn for. Unset values leave
// their fields as written.
struct FieldValues {
    std::optional<QString> File;       // {file}: the source's name without its extension
    std::optional<QString> Ext;        // {ext}: the extension, without the dot
    std::optional<QDateTime> RunStart; // {date} yyyy-MM-dd, {time} HH:mm, local time
    std::optional<int> Index;          // {index}: the job's number in the list, from 1
    std::optional<QString> Recipient;  // {recipient}; empty writes nothing
    // Output frames per second for {timecode} and {frame}; 0 or less leaves
    // both as written.
    double FrameRate = 0;

    friend bool operator==(const FieldValues&, const FieldValues&) = default;
};

// {file} and {ext} of a source path: "/v/clip.final.mp4" gives "clip.final"
// and "mp4" (the extension after the last dot, as output names take it).
void SetSourceFields(FieldValues& values, const QString& sourcePath);

// The output frame shown at `timeUs` (microseconds from the start): the
// nearest frame at `frameRate`, as the frame-rate conversion picks it;
// never below 0.
int64_t FrameAt(int64_t timeUs, double frameRate);

// hh:mm:ss:ff of frame `frame` at `frameRate`. Rates near 29.97 and 59.94
// (30000/1001 and 60000/1001) count drop-frame, written hh:mm:ss;ff, so
// that the timecode keeps step with the clock; other rates count whole
// frames of the nearest integer rate. Hours go on past 24.
QString Timecode(int64_t frame, double frameRate);

// One line parsed into pieces.
class FieldText {
public:
    explicit FieldText(const QString& text = {});

    // Whether the shown text can differ from the typed one (a field or an
    // escaped brace). Without, the typed line is drawn as it stands.
    bool NeedsFill() const { return needsFill_; }
    // Whether the line holds {timecode} or {frame}, which change per frame.
    bool PerFrame() const { return perFrame_; }

    // The line for `values` at output frame `frame` (ignored when the line
    // has no per-frame field).
    QString Fill(const FieldValues& values, int64_t frame) const;

    enum class Field : uint8_t { None, File, Ext, Date, Time, Timecode, Frame, Index, Recipient };

private:
    struct Piece {
        Field field = Field::None;  // None: `text` is literal
        QString text;               // the literal, or the field as written
    };
    std::vector<Piece> pieces_;
    bool needsFill_ = false;
    bool perFrame_ = false;
};

}  // namespace corvane
