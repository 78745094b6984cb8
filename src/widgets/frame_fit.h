#pragma once
// How a frame is fitted into a panel: scaled uniformly until it touches two
// sides, centred. Pure arithmetic, shared by the frame view that paints it
// and by the windows that map pointer positions back to frame pixels.

#include <QRectF>
#include <QSize>

#include <algorithm>

namespace corvane {

struct ViewFit {
    double scale = 0;  // view pixels per frame pixel; 0 without a frame
    QRectF target;     // the frame's rectangle in the view
};

inline ViewFit FitFrameInto(QSize frame, QSize view) {
    ViewFit fit;
    if (frame.width() <= 0 || frame.height() <= 0) return fit;
    fit.scale = std::min(static_cast<double>(view.width()) / frame.width(),
                         static_cast<double>(view.height()) / frame.height());
    const double w = frame.width() * fit.scale;
    const double h = frame.height() * fit.scale;
    fit.target = QRectF((view.width() - w) / 2, (view.height() - h) / 2, w, h);
    return fit;
}

}  // namespace corvane
