/*
 * Gives TLayer's virtuals their defaults: nothing is drawn, kept or sorted, and the extent is the
 * whole frame. PixelBounds turns a real-valued area into whole pixels.
 */
#include "layers/layer.h"

#include <algorithm>
#include <cmath>

namespace corvane {

void TLayer::Draw(QImage&, bool, int64_t) {}
QRect TLayer::Extent(const QSize& frameSize, int64_t) { return QRect(QPoint(0, 0), frameSize); }
void TLayer::SetFields(const FieldValues&) {}
void TLayer::AddKey() {}
void TLayer::Release() {}
void TLayer::SortKeys() {}
int TLayer::KeyCount() const { return 0; }

namespace {
// 2^29, so that sums of two coordinates stay inside int.
constexpr double kBoundsLimit = 1 << 29;
}

QRect PixelBounds(const QRectF& area, double margin) {
    if (area.isNull()) return {};
    const double left = area.left() - margin, top = area.top() - margin;
    const double right = area.right() + margin, bottom = area.bottom() + margin;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return {};
    // An area that ends up with no width or height after the margin is empty.
    if (!(right > left) || !(bottom > top)) return {};
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -kBoundsLimit, kBoundsLimit)); };
    // Outer edges are floored and inner edges ceiled, so partly covered pixels count: 10.2 to 20.7
    // with no margin gives 10 to 21.
    return QRect(QPoint(clamp(std::floor(left)), clamp(std::floor(top))),
                 QPoint(clamp(std::ceil(right)), clamp(std::ceil(bottom))));
}

}  // namespace corvane
