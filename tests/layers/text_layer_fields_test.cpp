// Text layers with fields: the filled text is what is drawn and measured,
// per job and per frame, and a text without fields draws as it always did.
#include "layers/compose.h"
#include "layers/text_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::FlatFrame;

// Draw and ShownLines take times in microseconds.
constexpr int64_t kSecond = 1'000'000;

// The 25 fps rate makes 3 seconds show as 00:00:03:00 and 40000 us as frame 1.
FieldValues Job(const QString& source, int index, const QString& recipient) {
    FieldValues v;
    SetSourceFields(v, source);
    v.Index = index;
    v.RunStart = QDateTime(QDate(2026, 12, 13), QTime(11, 30));
    v.Recipient = recipient;
    v.FrameRate = 25;
    return v;
}

// The style function runs after the defaults and position, so both layers of a comparison get the
// same styling.
std::unique_ptr<TTextLayer> TextLayer(const QStringList& lines, void (*style)(TMyTEXT_LAYER&) = nullptr) {
    auto layer = std::make_unique<TTextLayer>(lines);
    layer->State = NewTextState();
    layer->State.PosX = 5;
    layer->State.PosY = 40;
    layer->State.Color = 0xFFFFFF;
    layer->State.FontSize = 36;
    if (style) style(layer->State);
    return layer;
}

// SetFields must come before Draw: the layer keeps the values and fills its shown lines from them
// at the time drawn.
QImage Drawn(TTextLayer& layer, const FieldValues& fields, int64_t time, QSize size = QSize(640, 360)) {
    QImage frame = FlatFrame(size.width(), size.height(), 0x204060);
    layer.SetFields(fields);
    layer.Draw(frame, true, time);
    return frame;
}

// Each style is drawn once with field text and once with the text already filled in; equal pixels
// and TextWidth show that alignment, automatic size, tiling and turning all measure the filled
// text.
TEST(TextLayerFields, DrawsExactlyWhatTheTextWrittenOutDraws) {
    struct Case {
        const char* name;
        QStringList typed, written;
        void (*style)(TMyTEXT_LAYER&);
        int64_t time;
    };
    const std::vector<Case> cases = {
        {"file and index", {"{file} #{index}"}, {"clip #2"}, nullptr, 0},
        {"non-ASCII recipient, two lines", {"For {recipient}", "{date} {time}"},
         {"For Zoë Ngô", "2026-12-13 11:30"}, nullptr, 0},
        {"timecode at 3 s", {"{timecode}"}, {"00:00:03:00"}, nullptr, 3 * kSecond},
        {"centred, auto size",
         {"x", "{recipient}"},
         {"x", "Zoë Ngô"},
         [](TMyTEXT_LAYER& s) {
             s.AutoSize = true;
             s.FontScale = 0.06;
             s.AlignLeft = false;
             s.AlignCenter = true;
         },
         0},
        {"right-aligned", {"{recipient}", "wide wide wide"}, {"Zoë Ngô", "wide wide wide"},
         [](TMyTEXT_LAYER& s) {
             s.AlignLeft = false;
             s.AlignRight = true;
         },
         0},
        {"tiled and turned", {"{recipient}"}, {"Zoë Ngô"},
         [](TMyTEXT_LAYER& s) {
             s.Tile = true;
             s.TileGap = 20;
             s.Angle = 30;
             s.Opacity = 80;
         },
         0},
    };
    const FieldValues job = Job(QStringLiteral("/in/clip.mov"), 2, QStringLiteral("Zoë Ngô"));
    for (const Case& c : cases) {
        auto typed = TextLayer(c.typed, c.style);
        auto written = TextLayer(c.written, c.style);
        const QImage a = Drawn(*typed, job, c.time);
        const QImage b = Drawn(*written, job, c.time);
        EXPECT_EQ(a, b) << c.name;
        EXPECT_NE(a, FlatFrame(640, 360, 0x204060)) << c.name << ": nothing drawn";
        // TextWidth is written by Draw, so equal widths show the measure comes from the filled
        // lines.
        EXPECT_EQ(typed->State.TextWidth, written->State.TextWidth) << c.name;
    }
}

// Drawing at 0 again gives the first image back, so nothing of the later frame sticks.
TEST(TextLayerFields, TimecodeAndFrameChangeBetweenFrames) {
    auto layer = TextLayer({"{timecode} / {frame}"});
    const FieldValues job = Job(QStringLiteral("/in/a.mp4"), 1, QString());
    const QImage first = Drawn(*layer, job, 0);
    const QImage second = Drawn(*layer, job, 40'000);  // the next frame at 25 fps
    const QImage again = Drawn(*layer, job, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, again);
    auto written = TextLayer({"00:00:00:01 / 1"});
    EXPECT_EQ(second, Drawn(*written, job, 40'000));
}

TEST(TextLayerFields, TextWithoutFieldsIsDrawnFromItsOwnLines) {
    // Lines with nothing to fill, an empty list included, come back from ShownLines as the layer's
    // own Lines object, by address, whatever fields are set.
    for (const QStringList& lines : {QStringList{"plain"}, QStringList{"{unknown}", "a } b {"}, QStringList{}}) {
        auto layer = TextLayer(lines);
        for (const FieldValues& fields : {FieldValues{}, Job("/x/y.mkv", 7, "someone")}) {
            layer->SetFields(fields);
            for (const int64_t t : {int64_t(0), 5 * kSecond}) EXPECT_EQ(&layer->ShownLines(t), &layer->Lines);
        }
        const QImage bare = Drawn(*layer, FieldValues{}, kSecond);
        EXPECT_EQ(bare, Drawn(*layer, Job("/x/y.mkv", 7, "someone"), kSecond));
    }
}

// ShownLines keeps filled strings: at 10000 us, still frame 0, every string is shared with the
// last result, and on the next frame only the {timecode} line is rebuilt; new fields refill every
// line, and a direct edit of Lines is parsed on the next call.
TEST(TextLayerFields, OnlyLinesWhoseValueChangedAreFilledAgain) {
    auto layer = TextLayer({"{file}", "{timecode}", "fixed {{"});
    const FieldValues job = Job(QStringLiteral("/in/clip.mp4"), 1, QString());
    layer->SetFields(job);
    const QStringList first = layer->ShownLines(0);
    ASSERT_EQ(first, (QStringList{"clip", "00:00:00:00", "fixed {"}));
    // Same frame: the very same strings.
    const QStringList sameFrame = layer->ShownLines(10'000);
    for (qsizetype i = 0; i < first.size(); ++i) EXPECT_TRUE(sameFrame[i].isSharedWith(first[i])) << i;
    // Next frame: only the per-frame line is new.
    const QStringList next = layer->ShownLines(40'000);
    EXPECT_TRUE(next[0].isSharedWith(first[0]));
    EXPECT_EQ(next[1], QStringLiteral("00:00:00:01"));
    EXPECT_TRUE(next[2].isSharedWith(first[2]));
    // Another job fills every line again; an edited line is parsed again.
    layer->SetFields(Job(QStringLiteral("/in/other.mp4"), 2, QString()));
    EXPECT_EQ(layer->ShownLines(40'000)[0], QStringLiteral("other"));
    layer->Lines[2] = QStringLiteral("#{index}");
    EXPECT_EQ(layer->ShownLines(40'000)[2], QStringLiteral("#2"));
}

// Given job values, ComposeFrame and CoveredRegion fill from them; without, they use the design's
// own Fields, as DrawLayers does for the editor.
TEST(TextLayerFields, ComposeTakesTheJobsValuesOrTheDesigns) {
    Design design;
    design.InsertLayer(TextLayer({"{recipient}"}));
    auto written = TextLayer({"Ana"});
    const QImage expected = Drawn(*written, {}, 0);

    QImage byJob = FlatFrame(640, 360, 0x204060);
    ComposeFrame(design, byJob, 0, {}, Job("/in/a.mp4", 1, "Ana"));
    EXPECT_EQ(byJob, expected);
    // The covered region is measured from the filled text, so a longer recipient widens it.
    const QRegion covered = CoveredRegion(design, QSize(640, 360), 0, false, Job("/in/a.mp4", 1, "Ana"));
    const QRegion coveredLonger =
        CoveredRegion(design, QSize(640, 360), 0, false, Job("/in/a.mp4", 1, "Ana and a much longer name"));
    EXPECT_GT(coveredLonger.boundingRect().width(), covered.boundingRect().width());

    // The design's own values: what the preview and the editors show.
    design.Fields.Recipient = QStringLiteral("Ana");
    QImage byDesign = FlatFrame(640, 360, 0x204060);
    ComposeFrame(design, byDesign, 0);
    EXPECT_EQ(byDesign, expected);
    QImage editor = FlatFrame(640, 360, 0x204060);
    {
        // DrawLayers is called here with the design's Mutex held; ComposeFrame above is called
        // without it.
        std::lock_guard<std::mutex> lock(design.Mutex);
        DrawLayers(design, editor, 0, true);
    }
    EXPECT_EQ(editor, expected);
}

}  // namespace
}  // namespace corvane
