/*
 * Parses a text layer's lines once into literal pieces and brace fields, then fills them for each
 * job and frame. The FieldText constructor splits a line, matching names against a fixed table and
 * turning doubled braces into literal ones. Fill walks the pieces and writes each known value or,
 * when a value is unset, the field exactly as typed. FrameAt and Timecode supply the per-frame
 * numbers that {frame} and {timecode} show.
 */
#include "layers/text_fields.h"

#include <QFileInfo>

#include <cmath>

namespace corvane {

namespace {

using Field = FieldText::Field;

struct FieldName {
    const char16_t* name;
    Field field;
};

constexpr FieldName kFieldNames[] = {
    {u"file", Field::File},         {u"ext", Field::Ext},     {u"date", Field::Date},
    {u"time", Field::Time},         {u"timecode", Field::Timecode},
    {u"frame", Field::Frame},       {u"index", Field::Index}, {u"recipient", Field::Recipient},
};

// Exact, case-sensitive match against the table; an unknown name gives None, so the constructor
// keeps those braces as literal text.
Field FieldNamed(QStringView name) {
    for (const FieldName& f : kFieldNames)
        if (name == QStringView(f.name)) return f.field;
    return Field::None;
}

// Pads to at least two digits; wider values, such as hours past 99, are written in full.
QString TwoDigits(int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

void SetSourceFields(FieldValues& values, const QString& sourcePath) {
    const QFileInfo info(sourcePath);
    values.File = info.completeBaseName();
    values.Ext = info.suffix();
}

int64_t FrameAt(int64_t timeUs, double frameRate) {
    // The negated test also sends a NaN rate to frame 0. Example: 1001000 µs at 29.97 is 29.99997
    // frames, which rounds to 30.
    if (!(frameRate > 0) || timeUs <= 0) return 0;
    const long double frames = static_cast<long double>(timeUs) * frameRate / 1e6L;
    // Frame counts too large for int64_t saturate instead of overflowing the conversion.
    if (frames >= 9e18L) return INT64_MAX;
    return static_cast<int64_t>(std::llround(frames));
}

QString Timecode(int64_t frame, double frameRate) {
    if (frame < 0) frame = 0;
    const double nominalRate = std::round(frameRate);
    // A rate that rounds below 1 or to a million or more counts at 1 fps, which keeps the
    // divisions below valid.
    const int64_t fps = nominalRate >= 1 && nominalRate < 1e6 ? static_cast<int64_t>(nominalRate) : 1;
    // NTSC rates lose 0.1 % against their nominal count; drop-frame skips
    // frame numbers 0 and 1 (0..3 at 59.94) at each minute but every tenth.
    const bool drop = fps % 30 == 0 && fps <= 60 &&
                      std::abs(frameRate - static_cast<double>(fps) * 1000.0 / 1001.0) < 1e-4 * frameRate;
    if (drop) {
        // At 29.97, fps 30 drops 2 numbers, giving 1798 frames per minute and 17982 per ten
        // minutes. Frame 1800 has rest 1800 and gains 2 * ((1800 - 2) / 1798) = 2, so it shows as
        // 00:01:00;02.
        const int64_t dropped = fps / 15;
        const int64_t perMinute = fps * 60 - dropped;
        const int64_t perTenMinutes = fps * 600 - 9 * dropped;
        const int64_t tens = frame / perTenMinutes, rest = frame % perTenMinutes;
        // Saturate rather than overflow for absurd frame numbers.
        if (tens < INT64_MAX / (10 * fps * 600)) {
            frame += 9 * dropped * tens;
            if (rest > dropped) frame += dropped * ((rest - dropped) / perMinute);
        }
    }
    const int64_t seconds = frame / fps;
    return TwoDigits(seconds / 3600) + QLatin1Char(':') + TwoDigits(seconds / 60 % 60) + QLatin1Char(':') +
           TwoDigits(seconds % 60) + QLatin1Char(drop ? ';' : ':') + TwoDigits(frame % fps);
}

FieldText::FieldText(const QString& text) {
    QString literal;
    const auto flush = [&] {
        if (literal.isEmpty()) return;
        pieces_.push_back({Field::None, literal});
        literal.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        // A doubled brace becomes one literal brace and still sets needsFill_, because the shown
        // text then differs from the typed one: "{{file}}" shows as "{file}".
        if ((c == u'{' || c == u'}') && i + 1 < n && text[i + 1] == c) {
            literal += c;
            needsFill_ = true;
            i += 2;
            continue;
        }
        if (c == u'{') {
            // indexOf gives -1 when no brace closes, so close > i fails and the '{' is kept as a
            // literal.
            const qsizetype close = text.indexOf(u'}', i + 1);
            const Field field = close > i ? FieldNamed(QStringView(text).mid(i + 1, close - i - 1)) : Field::None;
            if (field != Field::None) {
                flush();
                // The piece keeps its braces so that Fill can write the field back unchanged when
                // its value is unset.
                pieces_.push_back({field, text.mid(i, close - i + 1)});
                needsFill_ = true;
                perFrame_ = perFrame_ || field == Field::Timecode || field == Field::Frame;
                i = close + 1;
                continue;
            }
        }
        literal += c;
        ++i;
    }
    // Flushes the trailing literal. An empty line leaves pieces_ empty, and Fill then returns an
    // empty string.
    flush();
}

QString FieldText::Fill(const FieldValues& values, int64_t frame) const {
    QString out;
    for (const Piece& piece : pieces_) {
        // An unset optional falls back to the field as written. A Recipient that is set but empty
        // writes nothing.
        const auto either = [&](const std::optional<QString>& value) { out += value ? *value : piece.text; };
        switch (piece.field) {
        case Field::None:
            out += piece.text;
            break;
        case Field::File:
            either(values.File);
            break;
        case Field::Ext:
            either(values.Ext);
            break;
        case Field::Recipient:
            either(values.Recipient);
            break;
        case Field::Date:
            out += values.RunStart ? values.RunStart->toString(QStringLiteral("yyyy-MM-dd")) : piece.text;
            break;
        case Field::Time:
            out += values.RunStart ? values.RunStart->toString(QStringLiteral("HH:mm")) : piece.text;
            break;
        case Field::Index:
            out += values.Index ? QString::number(*values.Index) : piece.text;
            break;
        case Field::Frame:
            // Both per-frame fields need a positive rate. Without one they stay as typed and
            // `frame` is ignored.
            out += values.FrameRate > 0 ? QString::number(frame) : piece.text;
            break;
        case Field::Timecode:
            out += values.FrameRate > 0 ? Timecode(frame, values.FrameRate) : piece.text;
            break;
        }
    }
    return out;
}

}  // namespace corvane
