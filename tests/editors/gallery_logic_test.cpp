/*
 * Pins the gallery helpers with table-driven gtest cases: which suffixes count as pictures, how a
 * folder is listed and numbered, how the thumbnail strip maps x to cells, how selections and GIF
 * delays are clamped, and how the marker is blended through its mask. Tests that touch files build
 * them in a QTemporaryDir, which is removed at scope end, so each case starts from an empty
 * folder.
 */
#include "editors/gallery_logic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A failed ASSERT_TRUE returns only from Touch, but it still fails the running test.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(GalleryLogic, AcceptedTypesAreExactlyTheListedExtensions) {
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"a.png", true},  {"a.PNG", true},   {"a.gif", true},  {"a.jpeg", true}, {"a.targa", true},
        {"a.x3f", true},  {"a.wbmp", true},  {"a.jif", false}, {"a.pbm", false}, {"a.iev", false},
        {"a.txt", false}, {"png", false},    {"a.", false},    {"a.png.txt", false},
    };
    // Case is ignored (a.PNG) and only the last suffix counts, so a.png.txt, a bare png and a. are
    // refused.
    for (const auto& c : cases) EXPECT_EQ(AcceptedPictureType(QLatin1String(c.name)), c.accepted) << c.name;
    EXPECT_TRUE(AcceptedPictureFilter().startsWith(QStringLiteral("*.bay *.bmp")));
}

TEST(GalleryLogic, FilesAreListedByNameWithoutFolders) {
    QTemporaryDir dir;
    for (const char* n : {"b.png", "a.gif", "10.png", "02.jpg", "picture.txt"}) Touch(dir.filePath(QLatin1String(n)));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QStringList names;
    for (const QString& f : GalleryFilesIn(dir.path())) names << QFileInfo(f).fileName();
    // Plain files of any type are listed and the sub folder is not. They are ordered by name, so
    // 02 comes before 10 and digits come before letters. A missing folder gives an empty list.
    EXPECT_EQ(names, (QStringList{"02.jpg", "10.png", "a.gif", "b.png", "picture.txt"}));
    EXPECT_TRUE(GalleryFilesIn(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(GalleryLogic, LoadedPicturesTakeTheNextFreeNumber) {
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"empty", {}, "png", "01.png"},
        {"third", {"01.png", "02.jpg"}, "png", "03.png"},
        {"03 taken", {"01.png", "02.jpg", "03.png"}, "png", "04.png"},
        {"another type of 03", {"01.png", "03.gif"}, "png", "03.png"},
        {"two digits", {"01.png", "02.png", "03.png", "04.png", "05.png", "06.png", "07.png", "08.png", "09.png"},
         "bmp", "10.bmp"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const char* n : c.existing) Touch(dir.filePath(QLatin1String(n)));
        // The count is of pictures shown: the files whose types are accepted.
        int count = 0;
        for (const QString& f : GalleryFilesIn(dir.path())) count += AcceptedPictureType(f);
        // Each case expects count + 1 in two digits, so nine files give 10. The 03.gif file does
        // not keep 03.png from being chosen.
        EXPECT_EQ(QFileInfo(NextUserPictureName(dir.path(), count, QLatin1String(c.suffix))).fileName(),
                  QLatin1String(c.expected))
            << c.name;
    }
}

TEST(GalleryLogic, StripCells) {
    // The widths fit 18 + 73 × count: 18 + 219 = 237 and 18 + 730 = 748.
    EXPECT_EQ(StripWidth(3), 237);
    EXPECT_EQ(StripWidth(10), 748);
    EXPECT_EQ(StripWidth(0), 18);
    EXPECT_EQ(CellOrigin(2), QPoint(155, 4));
    struct Case {
        int x, count, cell;
    } cases[] = {{0, 3, 0}, {72, 3, 0}, {73, 3, 1}, {218, 3, 2}, {219, 3, -1}, {10, 0, -1}, {-1, 3, -1}};
    // Cells repeat every 73 pixels from x 0, so 72 is cell 0 and 73 is cell 1; 219 is past all
    // three cells.
    for (const auto& c : cases) EXPECT_EQ(CellAt(c.x, c.count), c.cell) << c.x;
}

TEST(GalleryLogic, SelectionIsClampedToThePictures) {
    struct Case {
        int selected, count, clamped;
    } cases[] = {{0, 0, -1}, {-1, 3, 0}, {5, 3, 2}, {1, 3, 1}, {4, 5, 4}};
    // An empty gallery gives -1; otherwise the index is held to 0 .. count - 1.
    for (const auto& c : cases) EXPECT_EQ(ClampSelection(c.selected, c.count), c.clamped);
}

TEST(GalleryLogic, GifDelays) {
    struct Case {
        int file, shown;
    } cases[] = {{0, 100}, {10, 100}, {19, 100}, {20, 20}, {70, 70}, {-5, 100}};
    // Delays under 20 ms, negative ones included, are shown as 100 ms.
    for (const auto& c : cases) EXPECT_EQ(GifFrameDelayMs(c.file), c.shown) << c.file;
}

TEST(GalleryLogic, MarkerBlendsByTheMaskBrightness) {
    const QImage frame = MarkerFrame();
    const QImage mask = MarkerMask();
    EXPECT_EQ(mask.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(4, 30), qRgb(76, 76, 76));
    EXPECT_EQ(mask.pixel(7, 30), qRgb(7, 7, 7));
    EXPECT_EQ(mask.pixel(30, 30), qRgb(0, 0, 0));
    QImage dest(100, 80, QImage::Format_RGB32);
    dest.fill(qRgb(200, 100, 50));
    // With the marker laid at (60, 4), destination (61, 10) takes frame pixel (1, 6) and (64, 34)
    // takes (4, 30).
    BlendMarker(dest, QPoint(60, 4), 100, frame, mask);
    EXPECT_EQ(dest.pixel(61, 10), frame.pixel(1, 6));      // white mask: the frame itself
    EXPECT_EQ(dest.pixel(90, 40), qRgb(200, 100, 50));     // black mask inside: untouched
    // Grey 76 at level 100: a = 76 / 255.
    const double a = 76.0 / 255;
    const QRgb f = frame.pixel(4, 30);
    EXPECT_EQ(qRed(dest.pixel(64, 34)), qRound(qRed(f) * a) + qRound((1 - a) * 200));
    EXPECT_EQ(qBlue(dest.pixel(64, 34)), qRound(qBlue(f) * a) + qRound((1 - a) * 50));
    // Cells past the right edge are cut, not wrapped.
    EXPECT_EQ(dest.pixel(0, 10), qRgb(200, 100, 50));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Cells start at 9 + 73 i and are 66 wide.
TEST(GalleryLogic, ACellIsInViewWhenAnyOfItShows) {
    struct Case {
        int index, scroll, view;
        bool in;
    } cases[] = {
        {0, 0, 650, true},       {8, 0, 650, true},    // 9 + 584 = 593 < 650
        {9, 0, 650, false},      {9, 20, 650, true},   // 666 starts past 650 until scrolled
        {0, 75, 650, false},     {0, 74, 650, true},   // the first cell ends at 75
        {-1, 0, 650, false},     {0, 0, 0, false},
    };
    // Cell 9 starts at 666, so with a view of 650 it shows only once scrolled past 16. A negative
    // index or a zero view gives false.
    for (const auto& c : cases)
        EXPECT_EQ(CellInView(c.index, c.scroll, c.view), c.in) << c.index << " at " << c.scroll;
}

}  // namespace
}  // namespace corvane
