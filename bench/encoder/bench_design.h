#pragma once
// The benchmarks' watermark, a real design as the program composes it: a
// picture logo in the top right corner and one line of white text with a
// shadow in the bottom left, placed for a 1080p frame. The hook composes
// it with ComposeFrame; with `region` only the design's covered region of
// each frame goes through 32-bit pixels, as in a conversion without effects.

#include "layers/compose.h"
#include "layers/design.h"
#include "layers/image_layer.h"
#include "layers/text_layer.h"
#include "media/ff_encoder.h"

#include <QImage>
#include <QString>

#include <memory>

namespace corvane::bench {

inline std::shared_ptr<Design> WatermarkDesign(const QString& logoFile, const QString& text) {
    auto design = std::make_shared<Design>();
    auto line = std::make_unique<TTextLayer>(QStringList{text});
    line->State = NewTextState();
    line->State.FontName = QStringLiteral("Liberation Sans");
    line->State.Bold = true;
    line->State.FontSize = 48;
    line->State.Color = 0xFFFFFF;
    line->State.Shadow = true;
    line->State.ShadowOffset = 2;
    line->State.PosX = 20.0 / 1920 * 100;
    line->State.PosY = (1080.0 - 30) / 1080 * 100;
    design->InsertLayer(std::move(line));
    auto logo = std::make_unique<TImageLayer>(QImage(), QImage(), logoFile);
    logo->State = NewImageState();
    logo->State.PosX = (1920.0 - 20 - logo->Picture.width()) / 1920 * 100;
    logo->State.PosY = 20.0 / 1080 * 100;
    design->InsertLayer(std::move(logo));
    return design;
}

inline void UseDesign(FFEncoder& encoder, std::shared_ptr<Design> design, bool region) {
    encoder.SetVideoInputHook([design](QImage& frame, std::int64_t ptsUs) { ComposeFrame(*design, frame, ptsUs); },
                              region ? VideoHookRegionFunction([design](const QSize& size, std::int64_t ptsUs) {
                                  return CoveredRegion(*design, size, ptsUs, false);
                              })
                                     : VideoHookRegionFunction());
}

}  // namespace corvane::bench
