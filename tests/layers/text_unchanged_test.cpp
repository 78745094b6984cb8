// Text without fields draws exactly what it drew before fields existed:
// every layout's pixels against hashes taken from the renderer of the
// program before fields came in (same fonts: Liberation Sans for Arial).
#include "layers/records.h"
#include "layers/text_layer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {
namespace {

// FNV-1a over each row's bytes. It reads width times 4 bytes per row, so it expects 32-bit pixels
// and skips any row padding, and it hashes the bytes in their memory order.
uint64_t PixelHash(const QImage& image) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width() * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

// One layout to check. style changes the state after the common defaults are set, time is passed
// to Draw, and hash is the expected pixel hash.
struct Case {
    const char* name;
    QStringList lines;
    std::function<void(TMyTEXT_LAYER&)> style;
    int64_t time;
    uint64_t hash;
};

TEST(TextWithoutFields, DrawsTheSamePixelsAsBefore) {
    // The second line holds braces that are not a field, including an unclosed one at its end;
    // both must be drawn as plain text.
    const std::vector<Case> cases = {
        {"straight, shadowed", {"Corvane 2026", "second line {not a field} {"},
         [](TMyTEXT_LAYER& s) { s.Shadow = true; }, 0, 0xd9bef8cff00a4978ull},
        {"outlined, filled, centred, turned", {"Outline", "centred, 30°"},
         [](TMyTEXT_LAYER& s) {
             s.Outline = true;
             s.OutlineFill = true;
             s.OutlineWidth = 2;
             s.AlignLeft = false;
             s.AlignCenter = true;
             s.Angle = 30;
         },
         0, 0xe72e23fb96df344aull},
        {"arc", {"along the arc", "inner"},
         [](TMyTEXT_LAYER& s) {
             s.Arc = true;
             s.ArcRadiusX = 120;
             s.ArcRadiusY = 80;
             s.PosX = 50;
             s.PosY = 60;
         },
         0, 0x918709d6a962917bull},
        {"scrolling band", {"scrolling band text"},
         [](TMyTEXT_LAYER& s) {
             s.Scroll = true;
             s.BandLength = 60;
             s.ScrollSpeed = 5;
             s.ScrollLoop = true;
             s.FadeIn = true;
             s.FadeOut = true;
         },
         1'500'000, 0x59609dacdff2bebaull},
        {"tiled, turned, faint", {"CONFIDENTIAL"},
         [](TMyTEXT_LAYER& s) {
             s.Tile = true;
             s.TileGap = 24;
             s.Angle = 30;
             s.Opacity = 70;
         },
         0, 0x2d2a0da1ec9193ccull},
        {"auto size, right-aligned", {"auto", "size right"},
         [](TMyTEXT_LAYER& s) {
             s.AutoSize = true;
             s.FontScale = 0.05;
             s.SpacingScale = 0.02;
             s.AlignLeft = false;
             s.AlignRight = true;
             s.PosX = 40;
         },
         0, 0xb5125512584ef35aull},
    };
    // Each case gets a fresh layer. The defaults come from NewTextState, then the common colour
    // and size are set, then the case's style; style runs last so it can override either.
    for (const Case& c : cases) {
        auto layer = std::make_unique<TTextLayer>(c.lines);
        layer->State = NewTextState();
        layer->State.Color = 0x40E0FF;
        layer->State.FontSize = 28;
        c.style(layer->State);
        QImage frame(480, 270, QImage::Format_RGB32);
        // The fill is opaque, so every byte of the frame, the alpha byte included, is known before
        // drawing and enters the hash.
        frame.fill(0xFF203040u);
        layer->Draw(frame, true, c.time);
        // On a mismatch the actual hash is printed in hex, in the form the table uses.
        EXPECT_EQ(PixelHash(frame), c.hash) << c.name << std::hex << ": 0x" << PixelHash(frame);
    }
}

}  // namespace
}  // namespace corvane
