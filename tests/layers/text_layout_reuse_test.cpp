// A text layer that draws frame after frame keeps its layout and fills from
// one frame to the next. Whatever it kept, each frame must come out as a
// layer drawing it for the first time draws it: the same pixels on that
// frame's own background, the same extent and the same measures written
// into its state, while the text, its fields, its keys or the frame change.
#include "layers/records.h"
#include "layers/text_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {
namespace {

using TextPtr = std::unique_ptr<TTextLayer>;

// A busy background that differs from frame to frame, so that a kept fill
// blended onto it shows whether it was blended anew.
QImage Background(const QSize& size, int frame) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13 + frame * 29);
            row[x] = 0xFF000000u | ((v * 3 & 0xFF) << 16) | ((v * 5 & 0xFF) << 8) | (v * 11 & 0xFF);
        }
    }
    return image;
}

TextPtr Text(const QStringList& lines, const std::function<void(TMyTEXT_LAYER&)>& style = {}) {
    auto layer = std::make_unique<TTextLayer>(lines);
    layer->State = NewTextState();
    layer->State.PosX = 8;
    layer->State.PosY = 40;
    layer->State.Color = 0x30C0F0;
    layer->State.FontSize = 28;
    if (style) style(layer->State);
    return layer;
}

// Keys at the given times (microseconds), each from `State` changed by `key`.
void AddKeys(TTextLayer& layer, const std::vector<int64_t>& times,
             const std::function<void(TMyTEXT_LAYER&, std::size_t)>& key) {
    const TMyTEXT_LAYER base = layer.State;
    for (std::size_t i = 0; i < times.size(); ++i) {
        layer.State = base;
        layer.State.KeyTime = times[i];
        key(layer.State, i);
        layer.AddKey();
    }
    layer.State = base;
    layer.SortKeys();
}

FieldValues Job() {
    FieldValues values;
    SetSourceFields(values, QStringLiteral("/v/holiday.mp4"));
    values.Index = 3;
    values.FrameRate = 25;
    return values;
}

struct Case {
    const char* name;
    std::function<TextPtr()> make;
    // Applied to both layers before frame k: what an editor or the next job
    // changes between frames.
    std::function<void(TTextLayer&, int k)> edit = {};
    std::function<QSize(int k)> size = [](int) { return QSize(320, 180); };
};

struct Drawn {
    QImage frame;
    QRect extent;
    TMyTEXT_LAYER state;
};

// What the conversion's hook does with a layer for one frame: the extent,
// then the draw at the same time.
Drawn DrawFrame(TTextLayer& layer, const QSize& size, int k, int64_t time) {
    Drawn d{Background(size, k), {}, {}};
    d.extent = layer.Extent(size, time);
    layer.Draw(d.frame, true, time);
    d.state = layer.State;
    return d;
}

TEST(TextLayoutReuse, EveryFrameEqualsAFirstDraw) {
    const FieldValues job = Job();
    const std::vector<Case> cases = {
        {"static, shadowed", [] { return Text({"Corvane", "second line"}, [](auto& s) { s.Shadow = true; }); }},
        {"outlined, filled, shadowed, turned",
         [] {
             return Text({"Outline"}, [](auto& s) {
                 s.Outline = true;
                 s.OutlineFill = true;
                 s.OutlineFillColor = 0x102030;
                 s.OutlineWidth = 2;
                 s.Shadow = true;
                 s.Angle = 30;
             });
         }},
        {"arc",
         [] {
             return Text({"along the arc", "inner"}, [](auto& s) {
                 s.Arc = true;
                 s.ArcRadiusX = 120;
                 s.ArcRadiusY = 70;
                 s.ArcStart = 180;
                 s.ArcEnd = 0;
                 s.PosX = 50;
                 s.PosY = 60;
                 s.Shadow = true;
             });
         }},
        {"per-frame fields",
         [&job] {
             auto layer = Text({"{file} #{index}", "{frame} {timecode}"});
             layer->SetFields(job);
             return layer;
         }},
        {"moving and turning by keys",
         [] {
             auto layer = Text({"moving"});
             AddKeys(*layer, {0, 400000}, [](TMyTEXT_LAYER& s, std::size_t i) {
                 s.PosX = i == 0 ? 5 : 60;
                 s.Angle = i == 0 ? 0 : 45;
             });
             return layer;
         }},
        {"appearing and disappearing by keys",
         [] {
             auto layer = Text({"now you see it"}, [](auto& s) { s.Shadow = true; });
             AddKeys(*layer, {80000, 200000, 320000}, [](TMyTEXT_LAYER& s, std::size_t i) {
                 s.Opacity = i == 1 ? 0 : (i == 0 ? 255 : 160);
             });
             return layer;
         }},
        {"edited between frames",
         [] { return Text({"first"}); },
         [](TTextLayer& layer, int k) {
             if (k == 3) layer.Lines = QStringList{"second text"};
             if (k == 5) layer.State.Color = 0xF04010;
             if (k == 7) layer.State.FontName = QStringLiteral("Courier New");
             if (k == 9) layer.State.PosY = 70;
         },
         [](int k) { return k >= 6 && k < 8 ? QSize(400, 200) : QSize(320, 180); }},
        {"another job's fields",
         [&job] {
             auto layer = Text({"{file}.{ext}"});
             layer->SetFields(job);
             return layer;
         },
         [](TTextLayer& layer, int k) {
             FieldValues next;
             SetSourceFields(next, k < 4 ? QStringLiteral("/v/holiday.mp4") : QStringLiteral("/w/trip.mov"));
             layer.SetFields(next);
         }},
        {"two tasks' jobs in turn",
         [&job] {
             auto layer = Text({"{file}", "static second line"}, [](auto& s) { s.Shadow = true; });
             layer->SetFields(job);
             return layer;
         },
         [](TTextLayer& layer, int k) {
             FieldValues next;
             SetSourceFields(next, k % 2 ? QStringLiteral("/v/holiday.mp4") : QStringLiteral("/w/trip.mov"));
             next.Index = 1 + k % 2;
             layer.SetFields(next);
         }},
        {"scrolling band",
         [] {
             return Text({"ticker"}, [](auto& s) {
                 s.Scroll = true;
                 s.ScrollSpeed = 50;
                 s.BandLength = 60;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPtr kept = c.make();
        int inked = 0;
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            const int64_t time = int64_t(k) * 40000;
            const QSize size = c.size(k);
            TextPtr fresh = c.make();
            for (int e = 0; e <= k && c.edit; ++e) c.edit(*fresh, e);
            if (c.edit) c.edit(*kept, k);
            const Drawn a = DrawFrame(*kept, size, k, time);
            const Drawn b = DrawFrame(*fresh, size, k, time);
            ASSERT_TRUE(a.frame == b.frame);
            EXPECT_EQ(a.extent, b.extent);
            // A frame that draws nothing leaves the measures of the last
            // one that drew, which a new layer never had.
            const bool drawn = a.frame != Background(size, k);
            if (drawn) {
                EXPECT_EQ(a.state, b.state);
            }
            // The second draw of the same frame by the same layer, too.
            QImage again = Background(size, k);
            kept->Draw(again, true, time);
            EXPECT_TRUE(again == a.frame);
            inked += drawn ? 1 : 0;
        }
        // The cases draw text in most frames: a layer that drew nothing
        // would pass the comparisons above trivially.
        EXPECT_GE(inked, 6);
    }
}

}  // namespace
}  // namespace corvane
