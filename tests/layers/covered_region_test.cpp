// The covered region lets the conversion turn only part of a video frame
// into 32-bit pixels. Two things must hold for every kind of layer: a draw
// changes no pixel outside the region, and what it draws inside depends on
// no pixel outside (so stale pixels there cannot leak in).

#include "layers/compose.h"
#include "layers/image_layer.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace corvane {
namespace {

// Frame size shared by every case; 320x240 is the 76800 pixels that the whole-frame cases use as
// their area bound.
constexpr int kWidth = 320, kHeight = 240;

// Fills a frame with seeded random colours; std::mt19937 is specified exactly, so one seed always
// gives the same frame, and seeds 1 and 2 give different frames, which lets leaked stale pixels
// show up as mismatches.
QImage Noise(uint32_t seed) {
    std::mt19937 random(seed);
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame.scanLine(y));
        // The top byte is forced to 0xFF so every Format_RGB32 pixel is opaque; only the low 24
        // colour bits are random.
        for (int x = 0; x < kWidth; ++x) row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return frame;
}

// `from` pasted into `into` inside the region.
void Paste(QImage& into, const QImage& from, const QRegion& region) {
    // QRegion iterates as non-overlapping rectangles, and each row of each rectangle is copied as
    // raw 32-bit words, so both images must be 32-bit formats and at least as large as the region;
    // bottom() is inclusive, hence the <=.
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(from.constScanLine(y)) + r.left(), r.width(),
                        reinterpret_cast<uint32_t*>(into.scanLine(y)) + r.left());
}

// Converts pixel coordinates to the layers' fixed point by scaling with kFixedOne; the cast
// truncates toward zero.
TFixedPoint Px(double x, double y) {
    return {static_cast<int32_t>(x * kFixedOne), static_cast<int32_t>(y * kFixedOne)};
}

// Starts from NewTextState, sets white text of size 30 at (10, 40), then runs the case's edit last
// so any of these can be overridden.
std::unique_ptr<TTextLayer> Text(const QStringList& lines, const std::function<void(TMyTEXT_LAYER&)>& edit) {
    auto layer = std::make_unique<TTextLayer>(lines);
    layer->State = NewTextState();
    layer->State.PosX = 10;
    layer->State.PosY = 40;
    layer->State.Color = 0xFFFFFF;
    layer->State.FontSize = 30;
    edit(layer->State);
    return layer;
}

// A 40x24 picture with a soft-edged opaque middle.
std::unique_ptr<TImageLayer> Picture(const std::function<void(TMyImage_LAYER&)>& edit) {
    QImage picture(40, 24, QImage::Format_RGB32), mask(40, 24, QImage::Format_Grayscale8);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            // Red is x*6 (at most 234) and green y*10 (at most 230), so neither channel spills
            // into the next byte.
            picture.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 6 << 16 | y * 10 << 8 | 0x40));
            // The mask is the distance to the nearest edge, capped at 8, times 31: edge pixels get
            // 0, and (3, 10) gets min(3, 10, 36, 13, 8) * 31 = 93; from 8 pixels in it stays at
            // 248.
            mask.scanLine(y)[x] = static_cast<uchar>(std::min({x, y, 39 - x, 23 - y, 8}) * 31);
        }
    auto layer = std::make_unique<TImageLayer>(picture, mask, QString());
    layer->State = NewImageState();
    layer->State.PosX = 30;
    layer->State.PosY = 30;
    edit(layer->State);
    return layer;
}

// Sign layer with a green line, magenta fill and width 6; points are fixed point, as made by Px,
// and the edit runs last.
std::unique_ptr<TSignLayer> Shape(int32_t kind, std::vector<TFixedPoint> points,
                                  const std::function<void(TMySign_LAYER&)>& edit) {
    auto layer = std::make_unique<TSignLayer>(kind);
    layer->State = NewSignState();
    layer->State.Points = std::move(points);
    layer->State.Color = 0x00FF00;
    layer->State.FillColor = 0xFF00FF;
    layer->State.LineWidth = 6;
    edit(layer->State);
    return layer;
}

// One drawing case: build inserts its layers, and time is passed both to ComposeFrame and to
// CoveredRegion.
struct Case {
    const char* name;
    std::function<void(Design&)> build;
    int64_t time = 0;
    // Upper bound of the region's area in pixels (whole frame: 76800), so
    // that a region grown to the whole frame does not pass for a good one.
    int maxArea = 0;
};

// Sums the rectangle areas; a QRegion's rectangles never overlap, so the sum is the number of
// covered pixels.
int Area(const QRegion& region) {
    int area = 0;
    for (const QRect& r : region) area += r.width() * r.height();
    return area;
}

// For each case: draw on a noise background to get the reference, ask for the region, then repeat
// the conversion with stale pixels outside the region and require the same picture.
TEST(CoveredRegion, DrawsNothingOutsideAndNeedsNothingFromOutside) {
    const QStringList two = {QStringLiteral("Corvane Ag"), QStringLiteral("jqpy WM")};
    // Shared arc settings: the text follows an elliptic arc with radii 90 and 60 between start 160
    // and end 20.
    const auto onArc = [](TMyTEXT_LAYER& s) {
        s.PosX = 50;
        s.PosY = 50;
        s.Arc = true;
        s.ArcRadiusX = 90;
        s.ArcRadiusY = 60;
        s.ArcStart = 160;
        s.ArcEnd = 20;
    };
    const std::vector<Case> cases = {
        {"straight text with shadow",
         [&](Design& d) {
             d.InsertLayer(Text(two, [](TMyTEXT_LAYER& s) {
                 s.Shadow = true;
                 s.ShadowOffset = 4;
             }));
         },
         0, 20000},
        {"italic bold outlined, turned, scaled, tight spacing, right aligned",
         [&](Design& d) {
             d.InsertLayer(Text(two, [](TMyTEXT_LAYER& s) {
                 s.PosX = 30;
                 s.PosY = 50;
                 s.Bold = s.Italic = true;
                 s.Outline = s.OutlineFill = true;
                 s.OutlineWidth = 5;
                 s.OutlineFillColor = 0x202020;
                 s.Shadow = true;
                 s.ShadowOffset = -3;
                 s.Angle = 30;
                 s.ScaleW = 150;
                 s.ScaleH = 80;
                 s.CharSpacing = -3;
                 s.AlignLeft = false;
                 s.AlignRight = true;
             }));
         },
         0, 50000},
        {"text on an arc",
         [&](Design& d) {
             d.InsertLayer(Text(two, [&](TMyTEXT_LAYER& s) {
                 onArc(s);
                 s.Angle = 15;
                 s.Shadow = true;
                 s.ShadowOffset = 3;
             }));
         },
         0, 60000},
        {"text on an arc with scrolling also set: the arc is what shows",
         [&](Design& d) {
             d.InsertLayer(Text(two, [&](TMyTEXT_LAYER& s) {
                 onArc(s);
                 s.Scroll = true;
                 s.BandLength = 40;
                 s.ScrollSpeed = 5;
             }));
         },
         0, 60000},
        {"scrolling band",
         [&](Design& d) {
             d.InsertLayer(Text(two, [](TMyTEXT_LAYER& s) {
                 s.Scroll = true;
                 s.ScrollLoop = true;
                 s.BandLength = 150;
                 s.ScrollSpeed = 5;
                 s.FadeIn = s.FadeOut = true;
             }));
         },
         700000, 20000},
        {"text running off the right and bottom edges",
         [&](Design& d) { d.InsertLayer(Text(two, [](TMyTEXT_LAYER& s) { s.PosX = 90, s.PosY = 95; })); }, 0,
         3000},
        {"tiled text covers the frame",
         [&](Design& d) { d.InsertLayer(Text(two, [](TMyTEXT_LAYER& s) { s.Tile = true, s.TileGap = 10; })); }, 0,
         kWidth * kHeight},
        {"moving text between two keys",
         [&](Design& d) {
             // The first key is taken with PosX 0 at time 0, the state is then moved and a second
             // key is taken at 2000000; case time 1300000 lies between them, so the text is drawn
             // part way along.
             auto layer = Text(two, [](TMyTEXT_LAYER& s) { s.PosX = 0, s.KeyTime = 0; });
             layer->AddKey();
             layer->State.PosX = 60;
             layer->State.PosY = 80;
             layer->State.KeyTime = 2000000;
             layer->AddKey();
             d.InsertLayer(std::move(layer));
         },
         1300000, 20000},
        {"picture, scaled up",
         [&](Design& d) { d.InsertLayer(Picture([](TMyImage_LAYER& s) { s.ScaleW = s.ScaleH = 150; })); }, 0,
         90 * 54 + 400},
        {"picture turned 45 degrees with a blend mode",
         [&](Design& d) {
             d.InsertLayer(Picture([](TMyImage_LAYER& s) {
                 s.Angle = 45;
                 s.BlendMode = 3;
                 s.AutoSize = true;
                 s.WidthFraction = 0.3;
             }));
         },
         0, 15000},
        {"tiled picture covers the frame",
         [&](Design& d) { d.InsertLayer(Picture([](TMyImage_LAYER& s) { s.Tile = true; })); }, 0,
         kWidth * kHeight},
        {"sharp polyline with an arrow",
         [&](Design& d) {
             d.InsertLayer(Shape(kShapeLine, {Px(20, 200), Px(160, 60), Px(175, 210)}, [](TMySign_LAYER& s) {
                 s.Arrow = true;
                 s.ArrowSize = 12;
                 s.LineWidth = 9;
             }));
         },
         0, 40000},
        {"filled rectangle turned 20 degrees",
         [&](Design& d) {
             d.InsertLayer(Shape(kShapeRectangle, {Px(200, 40), Px(290, 100)}, [](TMySign_LAYER& s) {
                 s.Filled = true;
                 s.Angle = 20;
             }));
         },
         0, 16000},
        {"ellipse and curve stacked",
         [&](Design& d) {
             d.InsertLayer(Shape(kShapeEllipse, {Px(40, 120), Px(140, 180)}, [](TMySign_LAYER&) {}));
             d.InsertLayer(Shape(kShapeCurve, {Px(150, 150), Px(200, 230), Px(260, 130), Px(300, 220)},
                                 [](TMySign_LAYER& s) { s.LineWidth = 3; }));
         },
         0, 32000},
        {"a shape whose closing join points off the frame",
         [&](Design& d) {
             d.InsertLayer(Shape(kShapeLine, {Px(-30, -10), Px(100, 30), Px(-20, 60)}, [](TMySign_LAYER& s) {
                 s.Closed = true;
                 s.Filled = true;
             }));
         },
         0, 12000},
    };
    for (const Case& c : cases) {
        Design design;
        c.build(design);
        // Seed 1 is the true background; seed 2 below supplies stale pixels that differ from it
        // almost everywhere.
        const QImage background = Noise(1);
        QImage whole = background.copy();
        ComposeFrame(design, whole, c.time);
        // Effects off; with effects the region is the whole frame, as the second test checks.
        const QRegion region = CoveredRegion(design, whole.size(), c.time, false);
        ASSERT_FALSE(region.isEmpty()) << c.name;
        EXPECT_LE(Area(region), c.maxArea) << c.name;
        // The region must stay within the frame, or Paste would read and write outside the images.
        EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(region.boundingRect())) << c.name;

        // What the conversion does: the region's pixels in an image whose
        // other pixels are stale, the design drawn, the region copied back.
        QImage stale = Noise(2);
        // Only the region holds true background pixels; everything else in stale is wrong on
        // purpose.
        Paste(stale, background, region);
        ComposeFrame(design, stale, c.time);
        // Copying back just the region means every pixel outside it comes from background, so a
        // draw that changed any pixel outside the region makes result differ from whole there.
        QImage result = background.copy();
        Paste(result, stale, region);

        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (test::Rgb(result, x, y) != test::Rgb(whole, x, y) && wrong++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(wrong, 0) << c.name << ": first at " << firstX << "," << firstY << " outside "
                            << region.boundingRect().x() << "," << region.boundingRect().y() << " "
                            << region.boundingRect().width() << "x" << region.boundingRect().height();
        // A case that draws nothing would pass the comparison trivially, so the reference must
        // differ from the background.
        EXPECT_NE(whole, background) << c.name << " drew nothing";
    }
}

// The time is 1000000 for every case; effects=true must give the whole frame whatever the layers
// are.
TEST(CoveredRegion, NothingDrawnGivesAnEmptyRegionAndEffectsTheWholeFrame) {
    struct Empty {
        const char* name;
        std::function<void(Design&)> build;
        bool effects;
        QRegion expected;
    };
    const QRect whole(0, 0, kWidth, kHeight);
    const std::vector<Empty> cases = {
        {"no layers", [](Design&) {}, false, QRegion()},
        {"hidden layer",
         [](Design& d) { d.InsertLayer(Picture([](TMyImage_LAYER&) {}))->Visible = false; }, false, QRegion()},
        {"opacity 0", [](Design& d) { d.InsertLayer(Picture([](TMyImage_LAYER& s) { s.Opacity = 0; })); }, false,
         QRegion()},
        {"before the first key",
         [](Design& d) {
             // The only key is at 5000000, after the test time of 1000000, so the layer is not yet
             // shown.
             auto layer = Text({QStringLiteral("later")}, [](TMyTEXT_LAYER& s) { s.KeyTime = 5000000; });
             layer->AddKey();
             d.InsertLayer(std::move(layer));
         },
         false, QRegion()},
        {"text wholly off the frame",
         [](Design& d) { d.InsertLayer(Text({QStringLiteral("gone")}, [](TMyTEXT_LAYER& s) { s.PosX = 200; })); },
         false, QRegion()},
        {"a line of spaces",
         [](Design& d) { d.InsertLayer(Text({QStringLiteral("   ")}, [](TMyTEXT_LAYER&) {})); }, false, QRegion()},
        {"effects with no layers", [](Design&) {}, true, QRegion(whole)},
        {"effects with a small layer", [](Design& d) { d.InsertLayer(Picture([](TMyImage_LAYER&) {})); }, true,
         QRegion(whole)},
    };
    for (const Empty& c : cases) {
        Design design;
        c.build(design);
        // An empty QRegion compares equal to QRegion(), so the layer cases must produce no
        // rectangles at all.
        EXPECT_EQ(CoveredRegion(design, QSize(kWidth, kHeight), 1000000, c.effects), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace corvane
