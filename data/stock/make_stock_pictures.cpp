// Draws the gallery's stock watermark pictures: a handful of clean pictures
// with transparency for each category, PNG files for the still ones and
// animated GIFs (written with giflib) for the "Animated" category.
//
// Usage: make_stock_pictures OUTPUT_FOLDER
// Writes OUTPUT_FOLDER/<Category>/NN-name.png|gif and OUTPUT_FOLDER/.stamp.
// Runs on Qt's offscreen platform; the output depends only on this source
// and the fonts (Liberation Sans).

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <gif_lib.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The output folder with a trailing '/', set once by main before any Make* call. SavePng and
// SaveGif put it in front of "<category>/<name>", so every file lands under it.
QString g_root;

QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Every pixel left undrawn stays fully clear: the PNG keeps that as alpha, and SaveGif turns
    // it into index 0.
    img.fill(Qt::transparent);
    return img;
}

QFont Bold(int pixels, bool italic = false) {
    // The size is set in pixels, not points, so a text's size follows the canvas and not the
    // offscreen screen's resolution.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(true);
    f.setItalic(italic);
    return f;
}

void Begin(QPainter& p) {
    // Each new painter needs this. Antialiased edges come out partly transparent, which SaveGif
    // later cuts at alpha 128.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

bool SavePng(const QString& category, const QString& name, const QImage& img) {
    // mkpath also makes any missing parent folders. Its result is not checked, so a folder that
    // cannot be made shows up as the save failing.
    QDir().mkpath(g_root + category);
    const QString path = g_root + category + QLatin1Char('/') + name + QStringLiteral(".png");
    // Converting out of the premultiplied format first makes the PNG hold straight colour with its
    // alpha. save picks the file type from the ".png" suffix, and a failure is reported on stderr
    // with the path.
    if (!img.convertToFormat(QImage::Format_ARGB32).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- drawing helpers --------------------------------------------------------------

// A rubber stamp: a double rounded border and a word, tilted.
QImage Stamp(const QString& word, QColor colour, int width, int height, double tilt, const QString& small = {}) {
    QImage img = Canvas(width, height);
    QPainter p(&img);
    Begin(p);
    // The origin is moved to the canvas centre before rotating, so the box and the text turn
    // together about the middle by tilt degrees.
    p.translate(width / 2.0, height / 2.0);
    p.rotate(tilt);
    // The box is 86% of the width and 52% of the height. For example, 400 x 200 gives a 344 x 104
    // box from (-172, -52).
    const double bw = width * 0.86, bh = height * 0.52;
    const QRectF box(-bw / 2, -bh / 2, bw, bh);
    p.setPen(QPen(colour, 9));
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawRoundedRect(box, 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 3));
    // The outer pen is 9 wide and centred on the box edge, so 4.5 px of it lie inside. An inset of
    // 9 leaves a small gap before the 3 px inner line.
    p.drawRoundedRect(box.adjusted(9, 9, -9, -9), 6, 6);
    // The word starts at 56% of the box height, or 44% when a small line must fit below it. The
    // 104 px box above gives 58 or 45 px.
    QFont f = Bold(static_cast<int>(bh * (small.isEmpty() ? 0.56 : 0.44)));
    QFontMetricsF m(f);
    // The font shrinks one pixel at a time until the word fits in the box width less 30 px. The
    // loop stops at 8 px, so a very long word can still be wider.
    while (m.horizontalAdvance(word) > bw - 30 && f.pixelSize() > 8) {
        f.setPixelSize(f.pixelSize() - 1);
        m = QFontMetricsF(f);
    }
    p.setFont(f);
    p.setPen(colour);
    // With a small line, the word is centred in the box with its bottom raised by a quarter of bh,
    // which lifts it above the small line.
    const QRectF textBox = small.isEmpty() ? box : box.adjusted(0, 0, 0, -bh * 0.25);
    p.drawText(textBox, Qt::AlignCenter, word);
    if (!small.isEmpty()) {
        p.setFont(Bold(static_cast<int>(bh * 0.14)));
        // The small line's area starts 52% of bh below the box top and ends 12 px above the box
        // bottom. Its font is 14% of bh, so a 104 px box gives 14 px.
        p.drawText(box.adjusted(0, bh * 0.52, 0, -12), Qt::AlignCenter, small);
    }
    return img;
}

// Text with a dark outline so that it reads on light and dark video alike.
void OutlinedText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, QColor fill, QColor edge,
                  double edgeWidth, int flags = Qt::AlignCenter) {
    QPainterPath path;
    const QFontMetricsF m(font);
    const double w = m.horizontalAdvance(text);
    double x = box.left();
    // The default is the box's left edge; the text is centred or right-aligned from its measured
    // advance. AlignCenter includes AlignHCenter, so the default flags centre it.
    if (flags & Qt::AlignHCenter) x = box.center().x() - w / 2;
    if (flags & Qt::AlignRight) x = box.right() - w;
    // The baseline is placed so the middle of the ascent-descent span sits on the box's vertical
    // centre. Vertical alignment flags are not looked at.
    const double y = box.center().y() + (m.ascent() - m.descent()) / 2;
    path.addText(QPointF(x, y), font, text);
    // The stroke is centred on the glyph outline and drawn first. The fill painted over it with no
    // pen hides the stroke's inner half, so only the outer half shows as the edge.
    p.setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

// A round badge with a gradient and a glossy top, and a label.
QImage Badge(const QString& label, QColor light, QColor dark, int size, int textPixels) {
    QImage img = Canvas(size, size);
    QPainter p(&img);
    Begin(p);
    const QPointF c(size / 2.0, size / 2.0);
    // A 4 px margin keeps the 3 px white border stroke inside the canvas.
    const double r = size / 2.0 - 4;
    // The gradient centre is shifted up-left by 0.3r and 0.35r, with a radius of 1.6r, so the
    // badge is lightest near its top-left and darkens outward.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.35), r * 1.6);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(QColor(255, 255, 255, 230), 3));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // The label is drawn before the gloss, so the shine also lies over the text.
    OutlinedText(p, QRectF(0, 0, size, size), label, Bold(textPixels), Qt::white, dark.darker(150), 3);
    QLinearGradient shine(0, c.y() - r, 0, c.y());
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    // The gloss spans 1.5r wide from 0.95r above the centre down to the centre. For size 200, r is
    // 96, giving a 144 x 91.2 ellipse.
    p.drawEllipse(QRectF(c.x() - r * 0.75, c.y() - r * 0.95, r * 1.5, r * 0.95));
    return img;
}

QPainterPath HeartPath(QPointF centre, double size) {
    QPainterPath h;
    const double s = size / 2;
    // y grows downward, so the tip lies 0.9s below the centre. Two mirrored cubics rise to the
    // notch 0.45s above it and meet again at the tip.
    h.moveTo(centre + QPointF(0, s * 0.9));
    h.cubicTo(centre + QPointF(-s * 1.3, s * 0.05), centre + QPointF(-s * 0.9, -s * 1.05), centre + QPointF(0, -s * 0.45));
    h.cubicTo(centre + QPointF(s * 0.9, -s * 1.05), centre + QPointF(s * 1.3, s * 0.05), centre + QPointF(0, s * 0.9));
    return h;
}

QPainterPath StarPath(QPointF c, double outer, double inner, int points, double turn = -90) {
    QPainterPath s;
    // There are 2 x points vertices, alternating outer and inner radius, each 180/points degrees
    // apart. A turn of -90 puts the first tip straight up; 5 points give 10 vertices 36° apart.
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = qDegreesToRadians(turn + 180.0 * i / points);
        const QPointF q = c + QPointF(r * std::cos(a), r * std::sin(a));
        i == 0 ? s.moveTo(q) : s.lineTo(q);
    }
    s.closeSubpath();
    return s;
}

QPainterPath ArrowPath(double length, double shaft, double head) {
    // The arrow points along +x from the origin. The shaft is `shaft` thick up to length - head,
    // and the head is 1.4 x head wide with its tip at (length, 0). Callers place it by moving the
    // painter.
    QPainterPath a;
    a.moveTo(0, -shaft / 2);
    a.lineTo(length - head, -shaft / 2);
    a.lineTo(length - head, -head * 0.7);
    a.lineTo(length, 0);
    a.lineTo(length - head, head * 0.7);
    a.lineTo(length - head, shaft / 2);
    a.lineTo(0, shaft / 2);
    a.closeSubpath();
    return a;
}

void Shaded(QPainter& p, const QPainterPath& path, QColor light, QColor dark, QColor edge = QColor(255, 255, 255),
            double edgeWidth = 3) {
    const QRectF b = path.boundingRect();
    // The gradient runs along the path's bounding-box diagonal, light at the top-left and dark at
    // the bottom-right. The pen and brush stay set on the painter afterwards.
    QLinearGradient g(b.topLeft(), b.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(path);
}

QImage Icon(int size, const std::function<void(QPainter&)>& draw) {
    QImage img = Canvas(size, size);
    QPainter p(&img);
    Begin(p);
    // draw gets a painter already prepared by Begin, on a transparent size x size canvas.
    draw(p);
    return img;
}

// ---- GIF writing ------------------------------------------------------------------

// Index 0 is transparent; 1..252 a 6 x 7 x 6 colour cube.
int CubeIndex(QRgb c) {
    // Each channel is rounded to 6, 7 and 6 levels. For example, red 200 gives (1000 + 127) / 255
    // = 4. The result spans 1 (black) to 252 (white, 1 + 41 * 6 + 5), so index 0 stays free for
    // transparency.
    const int r = (qRed(c) * 5 + 127) / 255, g = (qGreen(c) * 6 + 127) / 255, b = (qBlue(c) * 5 + 127) / 255;
    return 1 + (r * 7 + g) * 6 + b;
}

bool SaveGif(const QString& category, const QString& name, const std::vector<QImage>& frames, int delayCs) {
    QDir().mkpath(g_root + category);
    const QString path = g_root + category + QLatin1Char('/') + name + QStringLiteral(".gif");
    // Frames must not be empty. Every frame is written at the first frame's w x h, so all frames
    // are expected to share that size.
    const int w = frames.front().width(), h = frames.front().height();
    // Entries start black. Index 0 only serves as the transparent colour, and 253 to 255 are never
    // produced.
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b) {
                auto& c = colours[static_cast<size_t>(1 + (r * 7 + g) * 6 + b)];
                // These fill the same slots that CubeIndex returns, with levels spread over 0 to
                // 255. Red level 4 gives 204, and green level 3 gives 127.
                c.Red = static_cast<GifByteType>(r * 255 / 5);
                c.Green = static_cast<GifByteType>(g * 255 / 6);
                c.Blue = static_cast<GifByteType>(b * 255 / 5);
            }
    int error = 0;
    // With false, giflib overwrites an existing file. If opening fails, this returns false without
    // any message.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif) return false;
    // This is the one global 256-entry table. Each image descriptor below passes nullptr, so every
    // frame uses it.
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // A GIF89 header is asked for, since the graphics control and application extensions below
    // belong to that version.
    EGifSetGifVersion(gif, true);
    // From here on each write runs only while ok holds. The first failure stops later writes, but
    // the map is still freed and the file still closed below.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    // Loop for ever.
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    // The application extension goes after the screen descriptor and before the first frame.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (const QImage& frame : frames) {
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        GraphicsControlBlock gcb{};
        // Each frame's area is cleared before the next one, so clear pixels do not show the frame
        // before. delayCs counts hundredths of a second.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.DelayTime = delayCs;
        // This matches the index 0 that CubeIndex never returns.
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        // The returned length is the number of bytes actually filled in ext.
        const size_t length = EGifGCBToExtension(&gcb, ext);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK;
        // Each frame covers the full screen from (0, 0), is not interlaced and has no local colour
        // table.
        ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            const auto* px = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x)
                row[static_cast<size_t>(x)] = static_cast<GifPixelType>(qAlpha(px[x]) < 128 ? 0 : CubeIndex(px[x]));
            ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // Closing runs even after a failure, and a failed close also fails the save. error then holds
    // giflib's code for the message.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s (giflib error %d)\n", qPrintable(path), error);
    return ok;
}

std::vector<QImage> Frames(int count, const std::function<QImage(int)>& frame) {
    std::vector<QImage> frames;
    // frame is called for 0 to count - 1, in order.
    for (int i = 0; i < count; ++i) frames.push_back(frame(i));
    return frames;
}

}  // namespace

bool MakeProtection();
bool MakeBusiness();
bool MakeLove();
bool MakeFestival();
bool MakeIcon();
bool MakeFeature();
bool MakeDigital();
bool MakeCute();
bool MakeLife();
bool MakeAnimated();

#include "stock_categories.inc"

int main(int argc, char** argv) {
    // This is set before QGuiApplication is made, so Qt picks the offscreen platform and needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication removes its own options from argc/argv, so the count is checked after it is
    // made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    if (!g_root.endsWith(QLatin1Char('/'))) g_root += QLatin1Char('/');
    // && stops at the first category that fails, and later categories are then not drawn.
    const bool ok = MakeProtection() && MakeBusiness() && MakeLove() && MakeFestival() && MakeIcon() &&
                    MakeFeature() && MakeDigital() && MakeCute() && MakeLife() && MakeAnimated();
    if (!ok) return 1;
    QFile stamp(g_root + QStringLiteral(".stamp"));
    // The empty stamp file is written only after every category succeeded, so its presence marks a
    // complete run.
    return stamp.open(QIODevice::WriteOnly) ? 0 : 1;
}
