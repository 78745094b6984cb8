// Fields in text lines: parsing, filling, frame numbers and timecodes.
#include "layers/text_fields.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// SetSourceFields splits the path so that {file} is the name without its last extension and {ext}
// that extension without the dot, as the table's expected strings show.
FieldValues JobValues() {
    FieldValues v;
    SetSourceFields(v, QStringLiteral("/videos/clip.final.mp4"));
    v.RunStart = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 59));
    v.Index = 3;
    v.Recipient = QStringLiteral("ana@example.org");
    // At 25 fps, frame 26 is one second and one frame, 00:00:01:01; frame 50 is 00:00:02:00.
    v.FrameRate = 25;
    return v;
}

struct FillCase {
    const char* name;
    QString text;
    std::function<void(FieldValues&)> change;  // applied to JobValues()
    int64_t frame;
    QString expected;
};

TEST(TextFields, FillsEachFieldAndLeavesTheRestAsWritten) {
    const auto same = [](FieldValues&) {};
    // The rows pin the rules: doubled braces give single ones, unknown, malformed or differently
    // cased names stay as written, an empty value fills as empty while an unset one leaves its
    // field as written, and a zero rate leaves both frame fields as written.
    const std::vector<FillCase> cases = {
        {"file", "{file}", same, 0, "clip.final"},
        {"ext", "{ext}", same, 0, "mp4"},
        {"date", "{date}", same, 0, "2026-03-07"},
        {"time", "{time}", same, 0, "09:05"},
        {"index", "No. {index}", same, 0, "No. 3"},
        {"recipient", "for {recipient}", same, 0, "for ana@example.org"},
        {"frame", "{frame}", same, 1234, "1234"},
        {"timecode", "{timecode}", same, 26, "00:00:01:01"},
        {"all at once", "{file}.{ext} #{index} {date} {time} {timecode} {frame} {recipient}", same, 50,
         "clip.final.mp4 #3 2026-03-07 09:05 00:00:02:00 50 ana@example.org"},
        {"escaped braces", "{{file}} }}{{ {{{index}}}", same, 0, "{file} }{ {3}"},
        {"unknown and malformed", "{nope} {FILE} {file {} {fi{le} }", same, 0, "{nope} {FILE} {file {} {fi{le} }"},
        {"empty recipient", "[{recipient}]", [](FieldValues& v) { v.Recipient = QString(); }, 0, "[]"},
        {"unknown recipient", "[{recipient}]", [](FieldValues& v) { v.Recipient.reset(); }, 0, "[{recipient}]"},
        {"no job known", "{file}{ext}{date}{time}{index}",
         [](FieldValues& v) { v = FieldValues{}; }, 0, "{file}{ext}{date}{time}{index}"},
        {"no frame rate", "{timecode} {frame}", [](FieldValues& v) { v.FrameRate = 0; }, 7, "{timecode} {frame}"},
        {"non-ASCII names", "{file}.{ext} → {recipient}",
         [](FieldValues& v) {
             SetSourceFields(v, QStringLiteral("/v/Überraschung 夏.MKV"));
             v.Recipient = QStringLiteral("Zoë Ngô Thị Lan");
         },
         0, "Überraschung 夏.MKV → Zoë Ngô Thị Lan"},
        {"extensionless source", "[{file}][{ext}]", [](FieldValues& v) { SetSourceFields(v, "/v/README"); }, 0,
         "[README][]"},
    };
    // Each case starts from fresh JobValues, so no change leaks into the next case.
    for (const FillCase& c : cases) {
        FieldValues values = JobValues();
        c.change(values);
        EXPECT_EQ(FieldText(c.text).Fill(values, c.frame), c.expected) << c.name;
    }
}

// NeedsFill holds for a known field or an escaped brace, PerFrame only for {frame} and {timecode};
// an unknown field or a lone brace needs no fill.
TEST(TextFields, TellsWhichLinesNeedFillingAndWhichChangePerFrame) {
    struct Case {
        QString text;
        bool needsFill, perFrame;
    };
    const std::vector<Case> cases = {
        {"", false, false},           {"plain text", false, false},     {"{unknown} {", false, false},
        {"a {{ b", true, false},      {"{date} {recipient}", true, false}, {"{frame}", true, true},
        {"at {timecode}", true, true},
    };
    for (const Case& c : cases) {
        const FieldText text(c.text);
        EXPECT_EQ(text.NeedsFill(), c.needsFill) << c.text.toStdString();
        EXPECT_EQ(text.PerFrame(), c.perFrame) << c.text.toStdString();
        // A line without anything to fill comes back as typed.
        if (!c.needsFill) {
            EXPECT_EQ(text.Fill(JobValues(), 9), c.text);
        }
    }
}

// Drop-frame shows ';' before the frames: at 30000/1001 or 29.97, frame 1800 is one minute in,
// where numbers 0 and 1 are skipped, giving ;02; at 60000/1001 four are skipped, giving ;04. Whole
// 30 does not drop, negative frames clamp to zero and hours pass 24.
TEST(TextFields, TimecodeCountsFramesAtTheOutputRate) {
    struct Case {
        int64_t frame;
        double rate;
        const char* expected;
    };
    const double ntsc = 30000.0 / 1001.0;
    const std::vector<Case> cases = {
        {0, 25, "00:00:00:00"},
        {24, 25, "00:00:00:24"},
        {25, 25, "00:00:01:00"},
        {90000, 25, "01:00:00:00"},
        {2160000, 25, "24:00:00:00"},  // hours go on past a day
        {-3, 25, "00:00:00:00"},
        {1800, 30, "00:01:00:00"},  // whole 30 does not drop
        {24, 24000.0 / 1001.0, "00:00:01:00"},  // 23.976 counts 24 a second
        // Drop-frame at 29.97: numbers 0 and 1 skipped each minute but the tenth.
        {1799, ntsc, "00:00:59;29"},
        {1800, ntsc, "00:01:00;02"},
        {17981, ntsc, "00:09:59;29"},
        {17982, ntsc, "00:10:00;00"},
        {107892, ntsc, "01:00:00;00"},
        {1800, 29.97, "00:01:00;02"},  // the rate as the option string gives it
        {3600, 60000.0 / 1001.0, "00:01:00;04"},
        {0, 0.2, "00:00:00:00"},  // a rate under one still counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timecode(c.frame, c.rate), QString::fromLatin1(c.expected)) << c.frame << " at " << c.rate;
}

// Microseconds times rate, rounded to nearest: 19999 us at 25 fps is 0.49998 frames, so 0, and
// 20001 is 1; negative times and a zero rate give 0.
TEST(TextFields, FrameAtRoundsTheTimeToTheNearestOutputFrame) {
    struct Case {
        int64_t us;
        double rate;
        int64_t frame;
    };
    const std::vector<Case> cases = {
        {0, 25, 0},          {19999, 25, 0},     {20001, 25, 1},  {40000, 25, 1},
        {-5000, 25, 0},      {1000000, 0, 0},    {3600000000, 25, 90000},
        {60060000, 30000.0 / 1001.0, 1800},  {60060000, 29.97, 1800},
        // A 30 fps source drawn for 25 fps output: frames fall on the nearest output frame.
        {33333, 25, 1},      {66667, 25, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameAt(c.us, c.rate), c.frame) << c.us << " us at " << c.rate;
}

}  // namespace
}  // namespace corvane
