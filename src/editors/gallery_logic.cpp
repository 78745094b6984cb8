/*
 * The picture gallery's fixed data and plain rules: the category table, the accepted extensions,
 * listing a folder, numbering a user picture's copy, the strip's cell geometry and the selection
 * marker. The cell functions share kCellPitch and kCellSize, so StripWidth, CellOrigin, CellAt and
 * CellInView agree on one layout. MarkerFrame and MarkerMask build the orange border and its
 * graded mask. BlendMarker mixes them into an image, with a level that raises or lowers how much
 * of the mask shows.
 */
#include "editors/gallery_logic.h"

#include "layers/numeric.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace corvane {

namespace {

// The array's size is kGalleryCategoryCount, so this list and that constant change together. The
// entries' order is the order their indices name.
constexpr std::array<GalleryCategory, kGalleryCategoryCount> kCategories{{
    {"Protection", "Protection"},
    {"Business", "Business"},
    {"Love", "Love"},
    {"Festival", "Festival"},
    {"Icon", "Icon"},
    {"Feature", "Feature"},
    {"Digital", "Digital"},
    {"Cute", "Cute"},
    {"Life", "Life"},
    {"Animated GIF", "Animated"},
    {"User-defined", "User"},
}};

// The picture types the gallery lists; other files in a folder are left out.
constexpr std::array<const char*, 45> kAccepted{
    "bay", "bmp", "cr2", "crw",  "cur", "dcm", "dcr",  "dcx", "dib", "dic", "emf", "fax", "g3f", "g3n", "gif",
    "icb", "ico", "j2k", "jp2",  "jpc", "jpe", "jpeg", "jpg", "mrw", "nef", "orf", "pcx", "pef", "pgm", "png",
    "ppm", "psd", "pxm", "raf",  "raw", "srf", "targa", "tga", "tif", "tiff", "vda", "vst", "wbmp", "wmf", "x3f"};

}  // namespace

const GalleryCategory& GalleryCategoryAt(int index) {
    // An index out of range is clamped: -3 gives the first category and 20 gives the last.
    return kCategories[static_cast<size_t>(std::clamp(index, 0, kGalleryCategoryCount - 1))];
}

bool AcceptedPictureType(const QString& path) {
    // Lower-casing makes the match ignore case, so "PHOTO.JPG" passes.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A name with no extension is rejected.
    if (suffix.isEmpty()) return false;
    return std::any_of(kAccepted.begin(), kAccepted.end(),
                       [&](const char* e) { return suffix == QLatin1String(e); });
}

QString AcceptedPictureFilter() {
    QStringList patterns;
    for (const char* e : kAccepted) patterns << QStringLiteral("*.") + QLatin1String(e);
    return patterns.join(QLatin1Char(' '));
}

QStringList GalleryFilesIn(const QString& folder) {
    QDir dir(folder);
    QStringList files;
    // Hidden files are included and folders are left out; the list is sorted by name.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        files << info.absoluteFilePath();
    return files;
}

QString NextUserPictureName(const QString& folder, int count, const QString& suffix) {
    QDir dir(folder);
    const QString dotted = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    // Starting at count + 1 and counting up skips names already taken. Example: count 3 with
    // "04.png" present gives "05.png". The number is padded to two digits, so 7 → "07", while 123
    // stays "123".
    for (int n = std::max(count, 0) + 1;; ++n) {
        const QString name = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + dotted;
        if (!QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
    }
}

// Example: 3 cells → 3 * 73 + 18 = 237 pixels.
int StripWidth(int count) { return std::max(count, 0) * kCellPitch + 18; }

QPoint CellOrigin(int index) { return {9 + kCellPitch * index, 4}; }

int CellAt(int x, int count) {
    if (x < 0) return -1;
    // The division uses the pitch alone, without the 9-pixel offset. Example: x 150 gives cell 2
    // when count is above 2.
    const int i = x / kCellPitch;
    return i < count ? i : -1;
}

bool CellInView(int index, int scroll, int viewWidth) {
    if (index < 0 || viewWidth <= 0) return false;
    const int left = CellOrigin(index).x();
    // The cell covers [left, left + 66). It shows when that range overlaps [scroll, scroll +
    // viewWidth).
    return left < scroll + viewWidth && left + kCellSize > scroll;
}

int ClampSelection(int selected, int count) {
    if (count <= 0) return -1;
    return std::clamp(selected, 0, count - 1);
}

// Example: 10 → 100, 0 → 100, and 20 stays 20.
int GifFrameDelayMs(int fileDelayMs) { return fileDelayMs < 20 ? 100 : fileDelayMs; }

QImage MarkerFrame() {
    QImage frame(kCellSize, kCellSize, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const QRgb orange = qRgb(255, 140, 0);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x) {
            // edge is the pixel's distance to the nearest border, so edge < 4 gives the 4-pixel
            // band.
            const int edge = std::min({x, y, kCellSize - 1 - x, kCellSize - 1 - y});
            if (edge < 4) frame.setPixel(x, y, orange);
        }
    return frame;
}

QImage MarkerMask() {
    QImage mask(kCellSize, kCellSize, QImage::Format_RGB32);
    static constexpr int rings[] = {76, 46, 23, 7};
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x) {
            const int edge = std::min({x, y, kCellSize - 1 - x, kCellSize - 1 - y});
            int grey = 0;
            if (edge < 4)
                grey = 255;
            else if (edge < 8)
                grey = rings[edge - 4];
            mask.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return mask;
}

void BlendMarker(QImage& dest, QPoint at, int level, const QImage& frame, const QImage& mask) {
    // Images in any other format are converted first, so the per-pixel reads and writes below see
    // 32-bit pixels.
    if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_RGB32);
    // Example: level 100 gives threshold 0, so a = grey / 255. Level 50 gives 127.5, so the white
    // border blends at 0.5 and the rings drop to 0. Level 0 leaves every a at 0.
    const Real threshold = 255 - Real(2.55L) * level;
    for (int r = 0; r < frame.height() && r < mask.height(); ++r) {
        const int y = at.y() + r;
        if (y < 0 || y >= dest.height()) continue;
        for (int c = 0; c < frame.width() && c < mask.width(); ++c) {
            const int x = at.x() + c;
            if (x < 0 || x >= dest.width()) continue;
            const QRgb m = mask.pixel(c, r);
            const int sum = qRed(m) + qGreen(m) + qBlue(m);
            // Black mask pixels leave dest untouched.
            if (sum == 0) continue;
            const Real a = std::max<Real>(0, (Real(sum) / 3 - threshold) / 255);
            const QRgb f = frame.pixel(c, r);
            const QRgb d = dest.pixel(x, y);
            auto mix = [a](int fc, int dc) {
                // The cap at 255 catches the two roundings summing past a channel's range.
                return static_cast<int>(std::min<int64_t>(255, RoundEven(fc * a) + RoundEven((1 - a) * dc)));
            };
            dest.setPixel(x, y, qRgb(mix(qRed(f), qRed(d)), mix(qGreen(f), qGreen(d)), mix(qBlue(f), qBlue(d))));
        }
    }
}

}  // namespace corvane
