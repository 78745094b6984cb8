#pragma once
// The picture gallery's rules as plain functions: which files it shows and
// in what order, the strip's cells, the name a loaded picture is copied
// under, the selection marker and the animation delay.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The categories, left to right: caption and folder below "Example".
struct GalleryCategory {
    const char* caption;
    const char* folder;
};
constexpr int kGalleryCategoryCount = 11;
const GalleryCategory& GalleryCategoryAt(int index);
// The index of the user's own category.
constexpr int kUserCategory = 10;

// Whether the gallery shows a file of this name: its lower-cased extension
// is one of the picture types the gallery reads.
bool AcceptedPictureType(const QString& path);
// The extensions accepted, for the open dialog's filter ("*.png *.gif ...").
QString AcceptedPictureFilter();

// The files of a folder (no folders), by file name; the caller drops those
// it cannot show.
QStringList GalleryFilesIn(const QString& folder);

// The path a picture with extension `suffix` (without the dot) is copied to
// in `folder` holding `count` pictures: count + 1 written with at least two
// digits, or the next number whose file does not exist yet.
QString NextUserPictureName(const QString& folder, int count, const QString& suffix);

// The strip: 73 pixels a cell plus 18, cells of 66 x 66 at (9 + 73 i, 4).
constexpr int kCellPitch = 73;
constexpr int kCellSize = 66;
constexpr int kStripHeight = 87;
int StripWidth(int count);
QPoint CellOrigin(int index);
// The cell under strip x, or -1 past the last picture.
int CellAt(int x, int count);

// Whether any of cell `index` shows in a strip scrolled to `scroll` whose
// view is `viewWidth` pixels wide.
bool CellInView(int index, int scroll, int viewWidth);

// A selection that names a picture, -1 when there is none.
int ClampSelection(int selected, int count);

// How long a GIF frame stays: frames that ask for less than 20 ms play at
// 100 ms, as browsers do; never 0.
int GifFrameDelayMs(int fileDelayMs);

// The selection marker: a 4-pixel orange border on black and its mask (a
// white 4-pixel border, then rings of grey 76, 46, 23 and 7, black inside).
QImage MarkerFrame();
QImage MarkerMask();
// Blends the marker into `dest` (RGB32) with its top-left at `at`: where the
// mask is not black, a = (mask grey - (255 - 2.55 level)) / 255, at least 0,
// and each channel becomes round(frame * a) + round((1 - a) * dest), at most 255.
void BlendMarker(QImage& dest, QPoint at, int level, const QImage& frame, const QImage& mask);

}  // namespace corvane
