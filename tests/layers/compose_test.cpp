/*
 * Checks how ComposeFrame and DrawLayers draw a Design's layers onto a frame: stacking order,
 * visibility, positions given in percent, the effects function run last under the design's mutex,
 * editor handles, and frames of other formats. It also runs two composing threads against edits
 * made under that same mutex, and checks Design's insert, delete and clear and a text layer's key
 * interpolation. Square is the shared helper, an opaque square image layer placed by PosX and
 * PosY.
 */
#include "layers/compose.h"

#include "layers/image_layer.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane {
namespace {

using test::FlatFrame;
using test::Rgb;

std::unique_ptr<TImageLayer> Square(uint32_t rgb, double posX, double posY, int side = 10) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(0xFF000000u | rgb);
    // The layer gets only a picture: no mask image and no file name.
    auto layer = std::make_unique<TImageLayer>(picture, QImage(), QString());
    layer->State = NewImageState();
    layer->State.PosX = posX;
    layer->State.PosY = posY;
    return layer;
}

TEST(Compose, EmptyDesignLeavesTheFrameUnchanged) {
    Design design;
    QImage frame = FlatFrame(32, 18, 0x336699);
    const QImage before = frame.copy();
    ComposeFrame(design, frame, 0);
    EXPECT_EQ(frame, before);
    // With no layers and no effects set, no frame hook is needed.
    EXPECT_FALSE(design.NeedsFrameHook());
}

// Index 0 is drawn last, on top; hidden layers are skipped. (Frames are
// white here: at full alpha a channel darker than the frame is copied
// exactly, a brighter one ends one short.)
TEST(Compose, StackOrderAndVisibility) {
    struct Case {
        bool topVisible, bottomVisible;
        uint32_t expected;
    };
    // Red over blue: the rising red channel ends one short.
    for (const Case c : {Case{true, true, 0xFE0000u}, Case{false, true, 0x0000FFu}, Case{true, false, 0xFF0000u},
                         Case{false, false, 0xFFFFFFu}}) {
        Design design;
        design.InsertLayer(Square(0x0000FF, 10, 10));  // pushed down by the next insert
        // InsertLayer puts each new layer at index 0, so red ends on top at 0 and blue below at 1.
        design.InsertLayer(Square(0xFF0000, 10, 10));
        design.LayerList[0]->Visible = c.topVisible;
        design.LayerList[1]->Visible = c.bottomVisible;
        // A hook is needed exactly when some layer is visible.
        EXPECT_EQ(design.NeedsFrameHook(), c.topVisible || c.bottomVisible);
        QImage frame = FlatFrame(100, 100, 0xFFFFFF);
        ComposeFrame(design, frame, 0);
        // The point 15,15 lies inside both squares.
        EXPECT_EQ(Rgb(frame, 15, 15), c.expected) << c.topVisible << c.bottomVisible;
    }
}

TEST(Compose, PositionsArePercentOfEachFrame) {
    Design design;
    // A 4-pixel black square at 10 % across and 50 % down.
    design.InsertLayer(Square(0x000000, 10, 50, 4));
    struct Case {
        int width, height, x, y;
    };
    // 10 % of 640 is 64 and 50 % of 360 is 180; on 1920 by 1080 the same percents give 192 and
    // 540.
    for (const Case c : {Case{640, 360, 64, 180}, Case{1920, 1080, 192, 540}}) {
        QImage frame = FlatFrame(c.width, c.height, 0xFFFFFF);
        ComposeFrame(design, frame, 0);
        // The square's top-left corner is at that pixel; the pixel to its left and the one above
        // stay white.
        EXPECT_EQ(Rgb(frame, c.x, c.y), 0u) << c.width;
        EXPECT_EQ(Rgb(frame, c.x - 1, c.y), 0xFFFFFFu) << c.width;
        EXPECT_EQ(Rgb(frame, c.x, c.y - 1), 0xFFFFFFu) << c.width;
    }
}

// Effects come after every layer, act on the watermark too, and run while
// the design is locked.
TEST(Compose, EffectsRunAfterTheLayersUnderTheLock) {
    Design design;
    design.InsertLayer(Square(0x00FF00, 0, 0, 2));
    design.EffectSettings.Mirror = 1;
    EXPECT_TRUE(design.NeedsFrameHook());
    bool locked = false;
    int mirrorSeen = -1;
    const EffectsFunction mirror = [&](QImage& frame, const EffectValues& settings) {
        // A failed try_lock is taken as the mutex being held while the function runs; a successful
        // try is undone at once so the lock is left as found.
        locked = !design.Mutex.try_lock();
        if (!locked) design.Mutex.unlock();
        mirrorSeen = settings.Mirror;
        frame = frame.mirrored(true, false);
    };
    QImage frame = FlatFrame(10, 4, 0xFFFFFF);
    ComposeFrame(design, frame, 0, mirror);
    EXPECT_TRUE(locked);
    EXPECT_EQ(mirrorSeen, 1);
    // The green square drawn at x 0 ends at x 9 once the 10-wide frame is mirrored, so the effect
    // ran after the layer.
    EXPECT_EQ(Rgb(frame, 9, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(frame, 0, 0), 0xFFFFFFu);
}

TEST(Compose, EditorsDrawWithTheirMarks) {
    Design design;
    auto shape = std::make_unique<TSignLayer>(kShapeRectangle);
    shape->State = NewSignState();
    // Corners at 20,20 and 60,60, given in kFixedOne units.
    shape->State.Points = {{20 * kFixedOne, 20 * kFixedOne}, {60 * kFixedOne, 60 * kFixedOne}};
    shape->ShowHandles = true;
    design.InsertLayer(std::move(shape));
    QImage editor = FlatFrame(100, 100, 0), output = FlatFrame(100, 100, 0);
    // DrawLayers with false draws the editor view, where ShowHandles adds marks; ComposeFrame,
    // used for output, draws none at the same place.
    DrawLayers(design, editor, 0, false);
    ComposeFrame(design, output, 0);
    EXPECT_EQ(Rgb(editor, 64, 64), 0xFFFFFFu);  // handle of the second corner
    EXPECT_EQ(Rgb(output, 64, 64), 0u);
}

TEST(Compose, OtherFrameFormatsAreComposedAsRgb32) {
    Design design;
    design.InsertLayer(Square(0x102030, 0, 0, 2));
    QImage frame(4, 4, QImage::Format_RGB888);
    frame.fill(Qt::white);
    ComposeFrame(design, frame, 0);
    // The RGB888 frame comes back converted to RGB32, with the square drawn and the rest left
    // white.
    ASSERT_EQ(frame.format(), QImage::Format_RGB32);
    EXPECT_EQ(Rgb(frame, 1, 1), 0x102030u);
    EXPECT_EQ(Rgb(frame, 3, 3), 0xFFFFFFu);
}

// The encoder's and the player's hooks may compose at the same time while
// the user interface edits the design; the design's mutex keeps them apart.
TEST(Compose, HooksAndEditsFromSeveralThreads) {
    const QString gif = test::ScratchPath(QStringLiteral("threads.gif"));
    test::WriteFile(gif, test::MakeGif(8, 8, {0x200000, 0x400000, 0x600000, 0x800000}, {4, 4, 4, 4}));
    Design design;
    // The image layer loads its picture from the GIF written to scratch, since its picture and
    // mask are empty.
    auto image = std::make_unique<TImageLayer>(QImage(), QImage(), gif);
    image->State = NewImageState();
    image->State.ScaleW = 150;
    design.InsertLayer(std::move(image));
    auto shape = std::make_unique<TSignLayer>(kShapeLine);
    shape->State = NewSignState();
    shape->State.Points = {{0, 0}, {20 * kFixedOne, 10 * kFixedOne}, {30 * kFixedOne, 30 * kFixedOne}};
    design.InsertLayer(std::move(shape));

    // Each hook thread composes its own frame 60 times at rising times, 40000 or 33367 apart.
    auto hook = [&design](int64_t step) {
        QImage frame = FlatFrame(64, 36, 0);
        for (int i = 0; i < 60; ++i) ComposeFrame(design, frame, i * step);
    };
    std::thread encoder(hook, 40000), player(hook, 33367);
    // The main thread edits under design.Mutex; the shape, inserted last, sits at index 0 and the
    // GIF layer at 1.
    for (int i = 0; i < 60; ++i) {
        std::lock_guard<std::mutex> lock(design.Mutex);
        auto* shapeLayer = static_cast<TSignLayer*>(design.LayerList[0].get());
        shapeLayer->State.Angle = i;
        design.LayerList[1]->Visible = i % 3 != 0;
    }
    encoder.join();
    player.join();
    // Once both threads finish, the last edit, angle 59, must still be in place.
    EXPECT_EQ(static_cast<TSignLayer*>(design.LayerList[0].get())->State.Angle, 59);
}

TEST(Design, InsertOnTopAndDeleteReleases) {
    Design design;
    TLayer* text = design.InsertLayer(std::make_unique<TTextLayer>(QStringList{QStringLiteral("a")}));
    TLayer* image = design.InsertLayer(Square(0, 0, 0));
    ASSERT_EQ(design.LayerList.size(), 2u);
    // The later insert, the image, goes on top at index 0.
    EXPECT_EQ(design.LayerList[0].get(), image);
    EXPECT_EQ(design.LayerList[1].get(), text);
    design.DeleteLayer(0);
    design.DeleteLayer(5);  // ignored
    ASSERT_EQ(design.LayerList.size(), 1u);
    EXPECT_EQ(design.LayerList[0].get(), text);
    design.EffectSettings.Blur = 3;
    design.CurrentLayer = 0;
    // Clear empties the layers, sets CurrentLayer to -1 and clears the effect settings.
    design.Clear();
    EXPECT_TRUE(design.LayerList.empty());
    EXPECT_EQ(design.CurrentLayer, -1);
    EXPECT_FALSE(design.EffectSettings.AnySet());
}

// Until the glyph renderer arrives a text layer only runs its clock.
TEST(TextLayer, DrawEvaluatesAndKeepsTheTime) {
    TTextLayer layer({QStringLiteral("Hello")});
    layer.State = NewTextState();
    layer.State.KeyTime = 1000000;
    layer.State.Opacity = 0;
    // Two keys: opacity 0 at KeyTime 1000000 and 200 at 3000000.
    layer.AddKey();
    layer.State.KeyTime = 3000000;
    layer.State.Opacity = 200;
    layer.AddKey();
    QImage frame = FlatFrame(8, 8, 0);
    layer.Draw(frame, true, 500000);  // before the first key
    // CurrentTime stays 0 for a time before the first key.
    EXPECT_EQ(layer.CurrentTime, 0);
    layer.Draw(frame, true, 2000000);
    EXPECT_EQ(layer.CurrentTime, 2000000);
    // 2000000 is halfway between the keys, so opacity is halfway from 0 to 200.
    EXPECT_EQ(layer.State.Opacity, 100);
    EXPECT_EQ(layer.LastKey, layer.Keys.back().get());
    // Release empties both the keys and the text lines.
    layer.Release();
    EXPECT_TRUE(layer.Keys.empty());
    EXPECT_TRUE(layer.Lines.isEmpty());
}

}  // namespace
}  // namespace corvane
