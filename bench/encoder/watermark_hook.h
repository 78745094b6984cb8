#pragma once
// The benchmarks' watermark: a PNG logo in the top right corner and one line
// of text with a shadow in the bottom left, drawn with QPainter, with the
// region they cover so that only that part of each frame is converted.
// (The layer module's text renderer is not written yet; once it is, the
// benchmark should compose a real design instead.)

#include "media/ff_encoder.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>

#include <memory>

namespace corvane::bench {

struct Watermark {
    QImage logo;  // ARGB32 premultiplied
    QString text;
    QFont font;
    int margin = 20;
    int shadow = 2;

    QRect LogoRect(const QSize& frame) const {
        return QRect(frame.width() - margin - logo.width(), margin, logo.width(), logo.height());
    }
    QRect TextRect(const QSize& frame) const {
        const QFontMetrics m(font);
        const QRect box = m.boundingRect(text);
        const int baseline = frame.height() - margin - m.descent();
        return QRect(margin + box.x(), baseline + box.y(), box.width() + shadow + 2, box.height() + shadow + 2);
    }
    void Draw(QImage& frame) const {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.drawImage(LogoRect(frame.size()).topLeft(), logo);
        p.setFont(font);
        const QFontMetrics m(font);
        const int baseline = frame.height() - margin - m.descent();
        p.setPen(QColor(0, 0, 0, 200));
        p.drawText(margin + shadow, baseline + shadow, text);
        p.setPen(Qt::white);
        p.drawText(margin, baseline, text);
    }
};

// Sets the watermark as the encoder's hook; with `region`, only the parts it
// covers go through 32-bit pixels.
inline void UseWatermark(FFEncoder& encoder, std::shared_ptr<const Watermark> w, bool region) {
    encoder.SetVideoInputHook([w](QImage& frame, std::int64_t) { w->Draw(frame); },
                              region ? VideoHookRegionFunction([w](const QSize& size, std::int64_t) {
                                  return QRegion(w->LogoRect(size)) + QRegion(w->TextRect(size));
                              })
                                     : VideoHookRegionFunction());
}

}  // namespace corvane::bench
