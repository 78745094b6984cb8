/*
 * Paints the program's pictures into new images with QPainter: button strips, window and dialog
 * backgrounds, list rows, the list shading mask, bar fills and the application icon. ButtonStrip
 * has PaintCell draw each of the four cells. PaintCell picks colours by tone and cell, then draws
 * either the round run face, a knob disc, or a rounded face with a glyph and/or caption through
 * DrawGlyph. ButtonStrip keeps every strip it makes in a function-static map. MainBackground keeps
 * only the picture of the last backdrop it was given. SplashLogo and DialogBackground draw AppIcon
 * into their pictures.
 */
#include "widgets/skin.h"

#include "platform/version.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <tuple>

namespace corvane::skin {

namespace {

using namespace palette;

// Sizes are set in pixels rather than points, to match the pixel layout of the pictures. The style
// hint lets a machine without the named family fall back to some sans-serif face.
QFont UiFont(int pixelSize, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Draws a glyph centred in box with the given colour.
void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& color) {
    // The save and restore around the whole switch keep the pen, brush, font and hints a glyph
    // sets from reaching the caller's later painting. Gear's own save and restore nest inside this
    // pair.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Glyph coordinates are in units of half the shorter side s. For a 26 x 20 box, s is 20, so
    // at(0.6, 0) lies 6 px right of the centre.
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // The stroke grows as s/9 but never drops below 1.4. A 9-px glyph would get 1.0 and is raised
    // to 1.4, while an 18-px glyph gets 2.
    QPen pen(color, std::max<qreal>(1.4, s / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto at = [&](qreal x, qreal y) { return QPointF(c.x() + x * s / 2, c.y() + y * s / 2); };
    switch (g) {
    case Glyph::None: break;
    case Glyph::Plus:
        p.drawLine(at(-0.6, 0), at(0.6, 0));
        p.drawLine(at(0, -0.6), at(0, 0.6));
        break;
    case Glyph::Minus: p.drawLine(at(-0.6, 0), at(0.6, 0)); break;
    case Glyph::Trash: {
        p.drawLine(at(-0.65, -0.5), at(0.65, -0.5));
        p.drawLine(at(-0.2, -0.72), at(0.2, -0.72));
        QPainterPath body;
        body.moveTo(at(-0.5, -0.5));
        body.lineTo(at(-0.4, 0.75));
        body.lineTo(at(0.4, 0.75));
        body.lineTo(at(0.5, -0.5));
        p.drawPath(body);
        p.drawLine(at(-0.12, -0.2), at(-0.1, 0.5));
        p.drawLine(at(0.12, -0.2), at(0.1, 0.5));
        break;
    }
    case Glyph::Folder: {
        QPainterPath f;
        f.moveTo(at(-0.75, -0.55));
        f.lineTo(at(-0.25, -0.55));
        f.lineTo(at(-0.1, -0.38));
        f.lineTo(at(0.75, -0.38));
        f.lineTo(at(0.75, 0.6));
        f.lineTo(at(-0.75, 0.6));
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case Glyph::Refresh: {
        const QRectF r(at(-0.6, -0.6), at(0.6, 0.6));
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc starts at 30° and sweeps 280°, which leaves an 80° gap on the right where the arrow
        // head sits.
        p.drawArc(r, 30 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(at(0.62, -0.72));
        head.lineTo(at(0.6, -0.22));
        head.lineTo(at(0.12, -0.3));
        p.drawPath(head);
        break;
    }
    case Glyph::Gear: {
        p.drawEllipse(c, s * 0.16, s * 0.16);
        // Eight teeth are drawn as short radial strokes by rotating the painter 45° at a time
        // about the centre. They start at 0.28s, just inside the 0.29s ring drawn after them, so
        // they join it.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -s * 0.28), QPointF(0, -s * 0.4));
            p.restore();
        }
        p.drawEllipse(c, s * 0.29, s * 0.29);
        break;
    }
    case Glyph::Play:
    // Play and Run share one filled triangle. The run tone in PaintCell draws Run itself at a
    // fixed size.
    case Glyph::Run: {
        QPainterPath t;
        t.moveTo(at(-0.38, -0.55));
        t.lineTo(at(0.55, 0));
        t.lineTo(at(-0.38, 0.55));
        t.closeSubpath();
        p.setBrush(color);
        p.drawPath(t);
        break;
    }
    case Glyph::Pause:
        p.setBrush(color);
        // The filled shapes drop the pen, so no stroke widens them past their rectangles.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(at(-0.45, -0.55), at(-0.1, 0.55)), 1, 1);
        p.drawRoundedRect(QRectF(at(0.1, -0.55), at(0.45, 0.55)), 1, 1);
        break;
    case Glyph::Stop:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(at(-0.45, -0.45), at(0.45, 0.45)), 1.5, 1.5);
        break;
    case Glyph::Camera: {
        p.drawRoundedRect(QRectF(at(-0.75, -0.4), at(0.75, 0.6)), 2, 2);
        p.drawLine(at(-0.3, -0.4), at(-0.18, -0.6));
        p.drawLine(at(-0.18, -0.6), at(0.18, -0.6));
        p.drawLine(at(0.18, -0.6), at(0.3, -0.4));
        p.drawEllipse(at(0, 0.1), s * 0.17, s * 0.17);
        break;
    }
    case Glyph::DropDown: {
        QPainterPath t;
        t.moveTo(at(-0.5, -0.25));
        t.lineTo(at(0.5, -0.25));
        t.lineTo(at(0, 0.3));
        t.closeSubpath();
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPath(t);
        break;
    }
    case Glyph::Effects: {
        // A four-pointed sparkle with a small companion.
        QPainterPath star;
        star.moveTo(at(-0.1, -0.7));
        star.quadTo(at(-0.05, -0.05), at(0.55, 0));
        star.quadTo(at(-0.05, 0.05), at(-0.1, 0.7));
        star.quadTo(at(-0.15, 0.05), at(-0.75, 0));
        star.quadTo(at(-0.15, -0.05), at(-0.1, -0.7));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPath(star);
        p.drawEllipse(at(0.5, -0.5), s * 0.09, s * 0.09);
        break;
    }
    case Glyph::Speaker:
    case Glyph::SpeakerMute: {
        QPainterPath body;
        body.moveTo(at(-0.7, -0.22));
        body.lineTo(at(-0.38, -0.22));
        body.lineTo(at(0.0, -0.6));
        body.lineTo(at(0.0, 0.6));
        body.lineTo(at(-0.38, 0.22));
        body.lineTo(at(-0.7, 0.22));
        body.closeSubpath();
        p.setBrush(color);
        p.drawPath(body);
        p.setBrush(Qt::NoBrush);
        if (g == Glyph::Speaker) {
            // Two sound waves, each a 100° arc from -50° to +50° facing right. The mute variant
            // draws a cross in their place.
            p.drawArc(QRectF(at(-0.2, -0.35), at(0.35, 0.35)), -50 * 16, 100 * 16);
            p.drawArc(QRectF(at(-0.3, -0.65), at(0.65, 0.65)), -50 * 16, 100 * 16);
        } else {
            p.drawLine(at(0.25, -0.25), at(0.7, 0.25));
            p.drawLine(at(0.25, 0.25), at(0.7, -0.25));
        }
        break;
    }
    case Glyph::Text: {
        // The letter is set in bold at 95% of s, in pixels, and centred in the whole box rather
        // than placed with at().
        p.setFont(UiFont(static_cast<int>(s * 0.95), true));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case Glyph::Image: {
        p.drawRoundedRect(QRectF(at(-0.75, -0.6), at(0.75, 0.6)), 2, 2);
        QPainterPath m;
        m.moveTo(at(-0.6, 0.45));
        m.lineTo(at(-0.15, -0.1));
        m.lineTo(at(0.15, 0.2));
        m.lineTo(at(0.35, 0.0));
        m.lineTo(at(0.6, 0.45));
        p.drawPath(m);
        p.drawEllipse(at(0.3, -0.3), s * 0.07, s * 0.07);
        break;
    }
    case Glyph::Shape:
        p.drawEllipse(QRectF(at(-0.75, -0.7), at(0.15, 0.2)));
        p.drawRect(QRectF(at(-0.2, -0.15), at(0.7, 0.7)));
        break;
    // A knob button never reaches here with content: PaintCell's Knob tone paints a filled disc
    // instead.
    case Glyph::Knob: break;
    case Glyph::Check: {
        QPainterPath m;
        m.moveTo(at(-0.55, 0.0));
        m.lineTo(at(-0.15, 0.4));
        m.lineTo(at(0.6, -0.45));
        p.drawPath(m);
        break;
    }
    case Glyph::Cross:
        p.drawLine(at(-0.45, -0.45), at(0.45, 0.45));
        p.drawLine(at(-0.45, 0.45), at(0.45, -0.45));
        break;
    }
    p.restore();
}

// Cell order within a strip: the index times the cell width gives the cell's x. This is the same
// numbering QuenCell uses.
enum CellIndex { kNormal, kHover, kPressed, kDisabled };

// Paints one cell of a strip inside rect r.
void PaintCell(QPainter& p, const ButtonSpec& spec, const QRect& r, int cell) {
    p.save();
    // Clipping to r keeps anti-aliased edges and wide captions from spilling into the neighbouring
    // cell.
    p.setClipRect(r);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool disabled = cell == kDisabled;
    // In the pressed cell, the face, glyph and caption all move down one pixel.
    const int press = cell == kPressed ? 1 : 0;
    // A 1.5 inset puts the face edge on half pixels, so the 1-px StageTool outline along it covers
    // whole pixels.
    const QRectF inner = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);

    // Each tone chooses the flat colour under it (back), a face per cell and the ink for the glyph
    // and caption. The Knob tone shares the Stage colours.
    QColor back, face, ink;
    switch (spec.tone) {
    case Tone::Toolbar:
        back = kToolbar;
        face = cell == kHover ? QColor(0xEA, 0xF1, 0xFE) : cell == kPressed ? QColor(0xD5, 0xE3, 0xFC) : kToolbar;
        ink = disabled ? QColor(0xB4, 0xBA, 0xC3) : kText;
        break;
    case Tone::BottomBar:
        back = kBottomBar;
        face = cell == kHover ? QColor(0xF6, 0xF8, 0xFB) : cell == kPressed ? QColor(0xD2, 0xD8, 0xE1) : kBottomBar;
        ink = disabled ? QColor(0xA8, 0xAE, 0xB8) : kText;
        break;
    case Tone::Stage:
    case Tone::Knob:
        back = kStage;
        face = cell == kHover ? QColor(0x33, 0x3A, 0x45) : cell == kPressed ? QColor(0x41, 0x49, 0x56) : kStage;
        ink = disabled ? QColor(0x4E, 0x55, 0x60) : cell == kNormal ? kStageText : QColor(Qt::white);
        break;
    case Tone::StageTool:
        back = kStage;
        face = cell == kHover ? QColor(0x36, 0x3E, 0x4A) : cell == kPressed ? QColor(0x44, 0x4D, 0x5B) : kStageRaised;
        if (disabled) face = QColor(0x25, 0x2A, 0x32);
        ink = disabled ? QColor(0x56, 0x5D, 0x68) : QColor(0xE8, 0xEC, 0xF1);
        break;
    case Tone::Run:
        back = kStage;
        face = cell == kHover ? kAccent.lighter(115) : cell == kPressed ? kAccent.darker(120) : kAccent;
        if (disabled) face = QColor(0x3A, 0x40, 0x4A);
        ink = disabled ? QColor(0x6A, 0x71, 0x7C) : QColor(Qt::white);
        break;
    case Tone::Dialog:
        back = kWindow;
        face = cell == kHover ? kAccent.lighter(112) : cell == kPressed ? kAccent.darker(118) : kAccent;
        if (disabled) face = QColor(0xC5, 0xCB, 0xD3);
        ink = QColor(Qt::white);
        break;
    }
    // Filling the cell with back first makes every cell opaque, so the strip's black fill never
    // shows.
    p.fillRect(r, back);

    // The corner radius is a quarter of the shorter side, capped at 6. A 20-px-high cell gets 5;
    // cells 24 px or more get 6.
    const qreal radius = std::min<qreal>(6.0, std::min(r.width(), r.height()) / 4.0);
    if (spec.tone == Tone::Run) {
        // The run face is a disc inset 3 px with a radial glow. Its glyph box starts 14 px and its
        // caption box 44 px below the disc's top, so the caption ends 62 px below it.
        const QRectF circle = QRectF(r).adjusted(3, 3, -3, -3);
        QRadialGradient glow(circle.center(), circle.width() / 2);
        glow.setColorAt(0.0, face.lighter(112));
        glow.setColorAt(1.0, face);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(circle.translated(0, press));
        const QRectF iconBox(circle.center().x() - 13, circle.top() + 14 + press, 26, 26);
        DrawGlyph(p, Glyph::Run, iconBox, ink);
        p.setPen(ink);
        p.setFont(UiFont(13, true));
        p.drawText(QRectF(circle.left(), circle.top() + 44 + press, circle.width(), 18), Qt::AlignCenter,
                   spec.caption);
    } else if (spec.tone == Tone::Knob) {
        // A knob ignores face and ink. It is accent when normal, a lighter accent on hover or
        // press, and grey when disabled, always with a white rim.
        const QColor knob = disabled ? QColor(0x55, 0x5C, 0x66) : cell == kNormal ? kAccent : kAccent.lighter(125);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(knob);
        p.drawEllipse(QRectF(r).adjusted(1, 1, -1, -1));
    } else {
        // The face is skipped where it equals back, as in the normal cell of the Toolbar,
        // BottomBar and Stage tones.
        if (face != back) {
            p.setPen(Qt::NoPen);
            p.setBrush(face);
            p.drawRoundedRect(inner.translated(0, press), radius, radius);
        }
        if (spec.tone == Tone::StageTool && !disabled) {
            p.setPen(QPen(QColor(0x3F, 0x47, 0x53), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(inner.translated(0, press), radius, radius);
        }
        const QRectF area = QRectF(r).translated(0, press);
        // A button without a caption shows only its glyph, at 62% of the shorter side; a
        // 30-px-high cell gets an 18.6-px glyph.
        if (spec.caption.isEmpty()) {
            const qreal g = std::min(area.width(), area.height()) * 0.62;
            DrawGlyph(p, spec.glyph, QRectF(area.center().x() - g / 2, area.center().y() - g / 2, g, g), ink);
        } else {
            // Only Toolbar buttons use the big layout: 14-px bold text, a 26-px icon on a pale
            // disc and a 10-px gap. Other tones use 12-px text, a 14- or 15-px icon and a 6-px
            // gap.
            const bool big = spec.tone == Tone::Toolbar;
            const QFont font = UiFont(big ? 14 : 12, big);
            const QFontMetricsF fm(font);
            const qreal icon = big ? 26 : (spec.tone == Tone::StageTool ? 15 : 14);
            const qreal gap = spec.glyph == Glyph::None ? 0 : (big ? 10 : 6);
            const qreal iconW = spec.glyph == Glyph::None ? 0 : icon;
            // The icon, gap and caption are centred as one run. In a 100-wide area with a 14-px
            // icon, a 6-px gap and a 40-px caption, the total is 60, so x starts 20 px from the
            // area's left.
            const qreal total = iconW + gap + fm.horizontalAdvance(spec.caption);
            qreal x = area.center().x() - total / 2;
            if (spec.glyph != Glyph::None) {
                QRectF iconBox(x, area.center().y() - icon / 2, icon, icon);
                if (big) {
                    const QColor disc = disabled ? QColor(0xE6, 0xE9, 0xEE) : QColor(0xE3, 0xEC, 0xFD);
                    p.setPen(Qt::NoPen);
                    p.setBrush(disc);
                    // The disc reaches 4 px beyond the 26-px icon box, while the glyph sits 5 px
                    // inside it (16 px across) and is drawn in accent unless disabled.
                    p.drawEllipse(iconBox.adjusted(-4, -4, 4, 4));
                    DrawGlyph(p, spec.glyph, iconBox.adjusted(5, 5, -5, -5), disabled ? ink : kAccent);
                } else {
                    DrawGlyph(p, spec.glyph, iconBox, ink);
                }
                x += iconW + gap;
            }
            p.setPen(ink);
            p.setFont(font);
            // Left alignment from x keeps the caption exactly where the centring above placed it.
            p.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       spec.caption);
        }
    }
    p.restore();
}

}  // namespace

// Strips stay cached for the life of the program, keyed by cell size, caption, glyph and tone. A
// repeated call returns the stored QImage, whose pixels are shared with the cache until either
// copy is written to.
QImage ButtonStrip(const ButtonSpec& spec) {
    using Key = std::tuple<int, int, QString, int, int>;
    static std::map<Key, QImage> cache;
    const Key key{spec.size.width(), spec.size.height(), spec.caption, static_cast<int>(spec.glyph),
                  static_cast<int>(spec.tone)};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QImage strip(spec.size.width() * 4, spec.size.height(), QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    // Cell k sits at x = k * width, so cell 1 is the hover cell at the same place QuenCellRect
    // gives it.
    for (int cell = 0; cell < 4; ++cell)
        PaintCell(p, spec, QRect(cell * spec.size.width(), 0, spec.size.width(), spec.size.height()), cell);
    // The painter is ended before the image is stored and returned, so no painter stays open on
    // it.
    p.end();
    cache.emplace(key, strip);
    return strip;
}

// Only the newest backdrop is kept: any different backdrop repaints and replaces it. The isNull
// test makes the first call paint even when b equals the default-constructed cachedFor.
QImage MainBackground(const MainBackdrop& b) {
    // The window repaints it on every resize step; the last one is kept.
    static QImage image;
    static MainBackdrop cachedFor;
    if (!image.isNull() && b == cachedFor) return image;
    cachedFor = b;
    image = QImage(b.size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Bands are filled in order, so later ones cover earlier ones where they overlap; for example,
    // the black preview covers part of the stage.
    p.fillRect(image.rect(), kWindow);
    // Tool bar and the job list on the left.
    p.fillRect(b.toolBarBand, kToolbar);
    p.fillRect(b.listArea, QColor(0xF4, 0xF6, 0xF9));
    p.fillRect(b.bottomBar, kBottomBar);
    p.fillRect(b.bottomBarLine, kLine);
    p.fillRect(b.sideLine, kLine);
    // The dark stage on the right: preview, transport and the watermark tools.
    p.fillRect(b.stage, kStage);
    p.setPen(kStageText);
    p.setFont(UiFont(11, true));
    p.drawText(b.previewCaption, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PREVIEW"));
    p.fillRect(b.preview, Qt::black);
    // Seek track and volume track.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x41, 0x4C));
    p.drawRoundedRect(b.seekTrack, 2, 2);
    p.drawRoundedRect(b.volumeTrack, 2, 2);
    p.fillRect(b.toolsRule, QColor(0x30, 0x36, 0x40));
    p.setPen(kStageText);
    p.setFont(UiFont(11, true));
    p.drawText(b.watermarkCaption, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("WATERMARK"));
    p.setPen(QColor(0x8A, 0x93, 0x9F));
    p.setFont(UiFont(11));
    p.drawText(b.watermarkHint, Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Design once, stamp every video in the list"));
    return image;
}

// Fixed 420 x 160 layout: a diagonal gradient, the 80-px icon on the left, the title and subtitle
// to its right, and the version right-aligned 10 px in from the right edge.
QImage SplashLogo() {
    QImage image(420, 160, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 420, 160);
    g.setColorAt(0, QColor(0x1D, 0x21, 0x28));
    g.setColorAt(1, QColor(0x23, 0x33, 0x55));
    p.fillRect(image.rect(), g);
    // The icon is made at exactly 80, so it is not scaled, and its transparent corners show the
    // gradient beneath.
    p.drawImage(QRect(28, 40, 80, 80), AppIcon(80));
    p.setPen(Qt::white);
    p.setFont(UiFont(40, true));
    p.drawText(QRect(126, 38, 290, 50), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corvane"));
    p.setPen(QColor(0xB8, 0xC4, 0xD6));
    p.setFont(UiFont(14));
    p.drawText(QRect(128, 88, 290, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Batch video watermarking"));
    p.setPen(QColor(0x7E, 0x8B, 0x9E));
    p.setFont(UiFont(11));
    p.drawText(QRect(0, 134, 410, 18), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Version ") + ProgramVersion());
    return image;
}

// An empty title gives a plain window-coloured picture. Otherwise there is a 56-px white band with
// a 1-px line under it, a 32-px icon centred in the band (12 + 32 + 12), and the title from x 58
// to 12 px before the right edge.
QImage DialogBackground(QSize size, const QString& title) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), kWindow);
    if (!title.isEmpty()) {
        p.fillRect(QRect(0, 0, size.width(), 56), kToolbar);
        p.fillRect(QRect(0, 56, size.width(), 1), kLine);
        p.drawImage(QRect(16, 12, 32, 32), AppIcon(32));
        p.setPen(kText);
        p.setFont(UiFont(20, true));
        p.drawText(QRect(58, 0, size.width() - 70, 56), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
    return image;
}

// The card sits on half-pixel coordinates, so its 1-px outline covers whole pixels. A selected row
// gets a lighter accent outline, a pale fill and an accent bar.
QImage ListRow(bool selected) {
    QImage image(413, 85, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF6, 0xF9));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(4.5, 2.5, 404, 78);
    p.setPen(QPen(selected ? kAccent.lighter(150) : kLine, 1));
    p.setBrush(selected ? QColor(0xE8, 0xF0, 0xFE) : QColor(Qt::white));
    p.drawRoundedRect(card, 6, 6);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(4.5, 10, 3.5, 62), 1.5, 1.5);
    }
    // The frame the thumbnail (100 x 80 at 2, 2 of the row) sits in.
    p.setPen(QPen(QColor(0xC9, 0xD0, 0xDA), 1));
    p.setBrush(Qt::black);
    // Drawn last, this frame covers the card's left part. Its outline runs along pixel columns 1
    // and 102 and rows 1 and 82, so pixels 2 to 101 across and 2 to 81 down hold the 100 x 80
    // thumbnail.
    p.drawRect(QRectF(1.5, 1.5, 101, 81));
    return image;
}

// Each row gets one grey level. The top 8 rows ramp by 225 + y*30/8 in integer division (y = 3
// gives 236, y = 7 gives 251). The last 7 rows fall from 252 to 234 at the bottom. A height below
// 1 becomes one row, and the top ramp wins when the image is shorter than 15 rows.
QImage ListShadow(int height) {
    QImage image(435, std::max(1, height), QImage::Format_RGB32);
    // Full strength everywhere but a soft fall-off under the tool bar and
    // above the bottom bar, which makes the list read as sunk in.
    for (int y = 0; y < image.height(); ++y) {
        const int fromBottom = image.height() - 1 - y;
        int v = 255;
        if (y < 8) v = 225 + y * 30 / 8;
        else if (fromBottom < 7) v = 255 - (7 - fromBottom) * 3;
        const QRgb c = qRgb(v, v, v);
        // An RGB32 scan line is a row of 32-bit QRgb words, so it can be filled as QRgb values
        // directly; qRgb sets the top byte to 0xFF.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), c);
    }
    return image;
}

QImage BarFill(QSize size) {
    // Sizes below 1 become 1, so the image is never null. The 4-px accent band centres on the
    // middle row: a height of 10 fills rows 3 to 6.
    QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
    image.fill(kStage);
    QPainter p(&image);
    p.fillRect(QRect(0, image.height() / 2 - 2, image.width(), 4), kAccent);
    return image;
}

QImage AppIcon(int edge) {
    // Premultiplied ARGB with a transparent fill keeps the rounded corners see-through. Every
    // coordinate is a fraction of edge, so a 32-px icon gets a corner radius of about 7 px.
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal e = edge;
    QLinearGradient g(0, 0, e, e);
    g.setColorAt(0, kAccent.lighter(120));
    g.setColorAt(1, kAccent.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, e, e), e * 0.22, e * 0.22);
    // A film frame with a drop of colour stamped in its corner.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(e * 0.18, e * 0.26, e * 0.64, e * 0.48), e * 0.06, e * 0.06);
    p.setBrush(kAccent.darker(110));
    QPainterPath play;
    play.moveTo(e * 0.42, e * 0.38);
    play.lineTo(e * 0.60, e * 0.50);
    play.lineTo(e * 0.42, e * 0.62);
    play.closeSubpath();
    p.drawPath(play);
    // The orange dot's centre (0.76, 0.72) lies inside the frame, which ends at (0.82, 0.74), so
    // the dot overlaps the frame's lower right corner.
    p.setBrush(QColor(0xFF, 0xB0, 0x20));
    p.drawEllipse(QPointF(e * 0.76, e * 0.72), e * 0.13, e * 0.13);
    return image;
}

}  // namespace corvane::skin
