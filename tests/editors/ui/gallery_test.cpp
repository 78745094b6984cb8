/*
 * Tests the picture gallery dialog, Twatermark_browse, over a temporary tree with stock categories
 * under program/Example and the user's own pictures under data/Example/User. Each test writes its
 * pictures with the gallery_fixture helpers, opens the dialog and waits for the thumbnail pass
 * before reading GalleryFiles, Cells or SelectedIndex. ShowTip, Confirm and PickFile are replaced
 * by lambdas, so messages are collected in tips, confirmations answer yes unless a test swaps
 * them, and no file dialog opens. The cases cover file order and filtering, scrolling, selection,
 * OK and Cancel, GIF playback, loading and deleting user pictures, and accessibility.
 */
#include "gallery_fixture.h"
#include "pointer_helpers.h"

#include "editors/gallery_logic.h"
#include "widgets/picture_button.h"
#include "editors/ui/gallery.h"
#include "layers/image_layer.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTemporaryDir>

namespace corvane::test {
namespace {

// Members are built in declaration order, so root exists before folders is built from it, and
// chosen and folders exist before gallery receives them; the tests read chosen afterwards to see
// what the gallery wrote into it.
class GalleryTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Starts as a path no test creates, so an unchanged value proves the gallery left the choice
    // alone.
    QString chosen = QStringLiteral("/earlier/choice.png");
    // Stock folder first, user folder second; Stock() and User() build paths under these same two
    // roots.
    GalleryFolders folders{root.filePath(QStringLiteral("program/Example")), root.filePath(QStringLiteral("data/Example/User"))};
    Twatermark_browse gallery{chosen, folders};
    QStringList tips;

    void SetUp() override {
        // Tips are collected rather than shown, so a test can count them; Confirm says yes unless
        // a test replaces it.
        gallery.ShowTip = [this](const QString& text) { tips << text; };
        gallery.Confirm = [](const QString&) { return true; };
    }
    void TearDown() override { gallery.hide(); }

    // For example, Stock("Protection", "b.png") gives <root>/program/Example/Protection/b.png, a
    // file in the stock category folder.
    QString Stock(const char* category, const char* name) const {
        return root.filePath(QStringLiteral("program/Example/%1/%2").arg(QLatin1String(category), QLatin1String(name)));
    }
    QString User(const char* name) const {
        return root.filePath(QStringLiteral("data/Example/User/%1").arg(QLatin1String(name)));
    }
    // Opens the gallery and lets the thumbnail pass finish.
    void Open() {
        gallery.show();
        Settle();
        // Polls while processing events until ThumbnailsDone() is true and fails after 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
    }
    QStringList Names() const {
        QStringList names;
        for (const QString& f : gallery.GalleryFiles()) names << QFileInfo(f).fileName();
        return names;
    }
    void ClickCell(int i) {
        // The cell's origin is in content coordinates; subtracting the scroll offset gives
        // viewport coordinates, so a cell at x 600 with the bar at 100 is clicked at x 530.
        const int x = CellOrigin(i).x() + 30 - gallery.ScrollBox1->horizontalScrollBar()->value();
        QTest::mouseClick(gallery.ScrollBox1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
    }
};

// Files are written out of name order and include a non-picture PNG, unlisted extensions and a
// folder with a picture extension; only the three readable pictures must be listed, sorted by
// name.
TEST_F(GalleryTest, OpensOnTheFirstCategoryInNameOrderWithoutUnreadableFiles) {
    WritePicture(Stock("Protection", "b.png"), {40, 40}, 0xFF0000);
    WriteAnimatedGif(Stock("Protection", "a.gif"));
    WritePicture(Stock("Protection", "c.bmp"), {200, 100}, 0x0000FF);
    WriteBytes(Stock("Protection", "broken.png"), "not a picture");
    WriteBytes(Stock("Protection", "picture.jif"), "x");
    WriteBytes(Stock("Protection", "picture.txt"), "x");
    QDir().mkpath(Stock("Protection", "folder.png"));
    Open();
    EXPECT_EQ(gallery.Category(), 0);
    EXPECT_EQ(gallery.categoryButtons[0]->accessibleDescription(), QStringLiteral("Selected"));
    EXPECT_TRUE(gallery.categoryButtons[1]->accessibleDescription().isEmpty());
    // Since the list is a.gif, b.png, c.bmp, Cells()[2] below is the 200 x 100 blue picture.
    EXPECT_EQ(Names(), (QStringList{"a.gif", "b.png", "c.bmp"}));
    EXPECT_EQ(gallery.SelectedIndex(), 0);
    // Three pictures: a white area as wide as the view, nothing to scroll.
    EXPECT_EQ(gallery.ScrollBox1->contentWidth(), 656);
    EXPECT_EQ(gallery.ScrollBox1->horizontalScrollBar()->maximum(), 0);
    // A 200 x 100 picture is a 66 x 33 thumbnail, 16 pixels down in its cell.
    const QImage& cell = gallery.Cells()[2];
    EXPECT_EQ(cell.pixel(33, 10), qRgb(255, 255, 255));
    EXPECT_EQ(cell.pixel(33, 32), qRgb(0, 0, 255));
    EXPECT_EQ(cell.pixel(33, 52), qRgb(255, 255, 255));
}

TEST_F(GalleryTest, TenPicturesScroll) {
    // The test relies on Business being category 1, the button clicked below; ten 8 x 8 pictures
    // are more than the view holds.
    for (int i = 0; i < 10; ++i)
        WriteFlat(Stock("Business", QStringLiteral("%1.png").arg(i).toLatin1().constData()), {8, 8}, 0x808080);
    Open();
    ClickWidget(gallery.categoryButtons[1]);
    QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
    EXPECT_EQ(gallery.ScrollBox1->contentWidth(), 748);
    // A horizontal scroll bar's maximum is the content width less the visible width, so any
    // positive viewport width leaves something to scroll.
    EXPECT_EQ(gallery.ScrollBox1->horizontalScrollBar()->maximum(), 748 - gallery.ScrollBox1->viewport()->width());
}

// Nothing is written, so the first category is empty and nothing is selected.
TEST_F(GalleryTest, AnEmptyCategoryHasNoSelectionAndOkDoesNothing) {
    Open();
    EXPECT_TRUE(gallery.GalleryFiles().isEmpty());
    EXPECT_EQ(gallery.SelectedIndex(), -1);
    ClickWidget(gallery.ok_BUTTON);
    EXPECT_TRUE(gallery.isVisible());
    EXPECT_EQ(chosen, QStringLiteral("/earlier/choice.png"));
    // The double-click handler is called directly; with no selection it must not close the dialog
    // either.
    gallery.paintbox1DblClick(10);
    EXPECT_TRUE(gallery.isVisible());
}

TEST_F(GalleryTest, OkChoosesTheSelectedPictureAndCancelChangesNothing) {
    WritePicture(Stock("Protection", "01.png"), {40, 40}, 0xFF0000);
    WritePicture(Stock("Protection", "02.png"), {40, 40}, 0x00FF00);
    struct Case {
        const char* name;
        int cell;
        QString chosen;
        int result;
    } cases[] = {
        {"cancel", 1, QStringLiteral("/earlier/choice.png"), QDialog::Rejected},
        {"ok", 1, Stock("Protection", "02.png"), QDialog::Accepted},
        {"double click", 0, Stock("Protection", "01.png"), QDialog::Accepted},
    };
    // Every path closes the dialog, so each case resets chosen and reopens the gallery.
    for (const auto& c : cases) {
        chosen = QStringLiteral("/earlier/choice.png");
        Open();
        if (std::string(c.name) == "cancel") {
            ClickCell(c.cell);
            ClickWidget(gallery.cancel_button);
        } else if (std::string(c.name) == "ok") {
            ClickCell(c.cell);
            ClickWidget(gallery.ok_BUTTON);
        } else {
            // No scroll offset is subtracted: two cells fit in the view, as the three-picture test
            // shows nothing to scroll.
            const int x = CellOrigin(c.cell).x() + 30;
            QTest::mouseDClick(gallery.ScrollBox1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 30));
        }
        EXPECT_EQ(chosen, c.chosen) << c.name;
        EXPECT_EQ(gallery.result(), c.result) << c.name;
        EXPECT_FALSE(gallery.isVisible()) << c.name;
    }
}

// Both pictures are the same flat grey, so any other colour at the cell's left edge can only come
// from the marker.
TEST_F(GalleryTest, TheSelectedCellCarriesTheMarker) {
    WriteFlat(Stock("Protection", "01.png"), {40, 40}, qRgb(40, 40, 40));
    WriteFlat(Stock("Protection", "02.png"), {40, 40}, qRgb(40, 40, 40));
    Open();
    ClickCell(1);
    EXPECT_EQ(gallery.SelectedIndex(), 1);
    const QImage shown = gallery.ScrollBox1->viewport()->grab().toImage();
    const QPoint second = CellOrigin(1);
    // Compared with MarkerFrame() itself rather than a fixed colour, so the check follows the
    // marker's drawing.
    EXPECT_EQ(shown.pixel(second + QPoint(1, 30)), MarkerFrame().pixel(1, 30));  // the orange border
    EXPECT_EQ(shown.pixel(CellOrigin(0) + QPoint(1, 30)), qRgb(40, 40, 40));   // no marker on the other
}

// The active category reads as chosen: pressed in, still enabled, and
// named so to screen readers; the others look as usual.
TEST_F(GalleryTest, TheActiveCategoryIsDrawnSelectedNotDisabled) {
    // Normal faces are taken while each button is inactive: buttons 1 onward while category 0 is
    // active, then button 0 after switching to category 1.
    Open();
    // Category 0 is active at first; the others show their normal face.
    std::vector<QImage> normal(kGalleryCategoryCount);
    for (int j = 1; j < kGalleryCategoryCount; ++j) normal[static_cast<size_t>(j)] = gallery.categoryButtons[static_cast<size_t>(j)]->face();
    gallery.CategoryClick(1);
    normal[0] = gallery.categoryButtons[0]->face();
    // Visits a middle category, the user category and then category 0 again, so switching back
    // restores every other face.
    for (int active : {3, kUserCategory, 0}) {
        SCOPED_TRACE(active);
        gallery.CategoryClick(active);
        for (int j = 0; j < kGalleryCategoryCount; ++j) {
            const TQuenButton* b = gallery.categoryButtons[static_cast<size_t>(j)];
            EXPECT_TRUE(b->isEnabled()) << j;
            EXPECT_EQ(b->face() != normal[static_cast<size_t>(j)], j == active) << j;
            EXPECT_EQ(b->accessibleDescription() == QStringLiteral("Selected"), j == active) << j;
        }
    }
}

// Every animated GIF in view plays, whichever picture is selected; one
// scrolled out of view or in a hidden gallery does not.
TEST_F(GalleryTest, AnimatedGifsPlayWhileInView) {
    // Cell 0 and cell 10 are the two GIFs; nine stills between them push the last one out of view.
    WriteAnimatedGif(Stock("Protection", "00.gif"), 1);  // 10 ms asked: played at 100 ms
    for (const char* still : {"01.png", "02.png", "03.png", "04.png", "05.png", "06.png", "07.png", "08.png", "09.png"})
        WritePicture(Stock("Protection", still), {40, 40}, 0xFF0000);
    WriteAnimatedGif(Stock("Protection", "10.gif"), 7);
    Open();
    ASSERT_EQ(gallery.GalleryFiles().size(), 11);
    // Reads a point in the middle of a cell's thumbnail, where the GIF frame colour shows.
    const auto colour = [this](int cell) { return gallery.Cells()[static_cast<size_t>(cell)].pixel(33, 33); };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    ClickCell(1);  // a still picture selected: the GIF in view plays on
    EXPECT_TRUE(gallery.Animating());
    QTRY_VERIFY_WITH_TIMEOUT(colour(0) == green, 2000);
    // The last cell is out of view: it keeps its first frame.
    QTest::qWait(300);
    EXPECT_EQ(colour(10), red);

    // Scrolling to the end brings cell 10 into view and takes cell 0 out of it.
    gallery.ScrollBox1->horizontalScrollBar()->setValue(gallery.ScrollBox1->horizontalScrollBar()->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(colour(10) == green, 2000);
    const QRgb left = colour(0);
    QTest::qWait(300);
    EXPECT_EQ(colour(0), left);  // scrolled away: stopped where it was

    // Hiding must stop the animation timer; the frame of cell 10 then stays put.
    gallery.hide();
    EXPECT_FALSE(gallery.Animating());
    const QRgb last = colour(10);
    QTest::qWait(250);
    EXPECT_EQ(colour(10), last);
}

// The existing 01.png and 02.jpg take numbers 1 and 2 whatever their extension, so the copy of
// Logo.PNG becomes 03.png; the second case adds 04.png, so the next copy becomes 05.png.
TEST_F(GalleryTest, LoadWatermarkCopiesUnderTheNextFreeNumber) {
    const QString picked = WritePicture(root.filePath(QStringLiteral("mine/Logo.PNG")), {30, 30}, 0x00FF00);
    WritePicture(User("01.png"), {30, 30}, 0xFF0000);
    WriteFlat(User("02.jpg"), {30, 30}, 0xFF0000);
    struct Case {
        const char* existingExtra;  // made before loading, or null
        const char* expected;
    } cases[] = {{nullptr, "03.png"}, {"04.png", "05.png"}};
    // Counts user pictures before each load: 2, then 3 after the first copy, then 4 once 04.png is
    // added, so the list must hold 3 and then 5.
    int before = 2;
    for (const auto& c : cases) {
        if (c.existingExtra) {
            WritePicture(User(c.existingExtra), {30, 30}, 0xFF0000);
            ++before;
        }
        Open();
        gallery.PickFile = [&] { return picked; };
        ClickWidget(gallery.browse_button);
        EXPECT_EQ(gallery.Category(), kUserCategory);
        EXPECT_TRUE(QFileInfo::exists(User(c.expected))) << c.expected;
        QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
        EXPECT_EQ(gallery.GalleryFiles().size(), before + 1);
        EXPECT_EQ(QFileInfo(gallery.GalleryFiles().at(gallery.SelectedIndex())).fileName(), QLatin1String(c.expected));
        ++before;
        gallery.hide();
    }
    EXPECT_TRUE(tips.isEmpty());
}

// A text file, an unlisted extension and an unreadable PNG each give one tip and copy nothing; an
// empty path, as from a cancelled file dialog, gives no tip.
TEST_F(GalleryTest, LoadWatermarkRefusesWhatTheGalleryCannotShow) {
    const QString text = root.filePath(QStringLiteral("mine/notes.txt"));
    WriteBytes(text, "hello");
    const QString jif = root.filePath(QStringLiteral("mine/picture.jif"));
    WriteBytes(jif, "x");
    const QString broken = root.filePath(QStringLiteral("mine/broken.png"));
    WriteBytes(broken, "not a png");
    for (const QString& picked : {text, jif, broken, QString()}) {
        tips.clear();
        Open();
        gallery.PickFile = [&] { return picked; };
        ClickWidget(gallery.browse_button);
        EXPECT_EQ(tips.size(), picked.isEmpty() ? 0 : 1) << picked.toStdString();
        EXPECT_TRUE(GalleryFilesIn(folders.user).isEmpty()) << picked.toStdString();
        gallery.hide();
    }
}

// Starts on the stock category, where the disabled Delete button and a direct call of its handler
// must both leave the file in place.
TEST_F(GalleryTest, DeleteWorksOnlyOnTheUsersOwnPictures) {
    const QString stock = WritePicture(Stock("Protection", "01.png"), {30, 30}, 0xFF0000);
    WritePicture(User("01.png"), {30, 30}, 0xFF0000);
    WritePicture(User("02.png"), {30, 30}, 0x00FF00);
    Open();
    EXPECT_FALSE(gallery.del_button->isEnabled());
    gallery.del_buttonClick();
    EXPECT_TRUE(QFileInfo::exists(stock));

    ClickWidget(gallery.categoryButtons[kUserCategory]);
    QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
    EXPECT_TRUE(gallery.del_button->isEnabled());
    ClickCell(1);
    QStringList asked;
    bool answer = false;
    gallery.Confirm = [&](const QString& q) {
        asked << q;
        return answer;
    };
    // Confirm answers no first, so the question is asked once and the file stays.
    ClickWidget(gallery.del_button);  // No
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure delete the image watermark?")});
    EXPECT_TRUE(QFileInfo::exists(User("02.png")));
    answer = true;
    ClickWidget(gallery.del_button);  // Yes
    EXPECT_FALSE(QFileInfo::exists(User("02.png")));
    QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
    EXPECT_EQ(Names(), QStringList{"01.png"});
    // After 02.png goes, the selection falls back to the one remaining picture.
    EXPECT_EQ(gallery.SelectedIndex(), 0);

    // A file that went away meanwhile: the failure is reported.
    QFile::remove(User("01.png"));
    ClickWidget(gallery.del_button);
    EXPECT_EQ(tips, QStringList{QStringLiteral("Can not delete the image watermark!")});
}

// Not on the fixture: the folders must point into a tree where a plain file named data stands in
// the way, so the user folder cannot be created.
TEST(GalleryCopy, AFailedCopyIsReported) {
    QTemporaryDir root;
    // The user's folder cannot be made: a file stands where its parent should be.
    WriteBytes(root.filePath(QStringLiteral("data")), "a file, not a folder");
    QString chosen;
    Twatermark_browse gallery{chosen, GalleryFolders{root.filePath(QStringLiteral("program/Example")),
                                                     root.filePath(QStringLiteral("data/Example/User"))}};
    QStringList tips;
    gallery.ShowTip = [&](const QString& t) { tips << t; };
    const QString picked = WritePicture(root.filePath(QStringLiteral("mine/logo.png")), {30, 30}, 0x00FF00);
    gallery.PickFile = [&] { return picked; };
    gallery.show();
    Settle();
    ClickWidget(gallery.browse_button);
    EXPECT_EQ(tips, QStringList{QStringLiteral("Can not copy the picture!")});
    EXPECT_TRUE(gallery.GalleryFiles().isEmpty());
    gallery.hide();
}

// The layer reads its picture before the file is deleted; afterwards both its stored image and its
// drawing must be unchanged.
TEST_F(GalleryTest, DeletingAPictureALayerUsesLeavesTheLayerItsPicture) {
    const QString used = WritePicture(User("01.png"), {30, 30}, 0xFF0000);
    TImageLayer layer(QImage(), QImage(), used);
    ASSERT_TRUE(layer.PictureFromFile());
    const QImage picture = layer.Picture;
    Open();
    ClickWidget(gallery.categoryButtons[kUserCategory]);
    QTRY_VERIFY_WITH_TIMEOUT(gallery.ThumbnailsDone(), 5000);
    ClickWidget(gallery.del_button);
    EXPECT_FALSE(QFileInfo::exists(used));
    QImage frame(100, 100, QImage::Format_RGB32);
    frame.fill(Qt::black);
    // A fresh state at full size and full opacity, so the drawn colour comes straight from the
    // picture.
    layer.State = TMyImage_LAYER{};
    layer.State.ScaleW = layer.State.ScaleH = 100;
    layer.State.Opacity = 255;
    layer.Draw(frame, true, 0);
    EXPECT_EQ(layer.Picture, picture);
    // The picture is still drawn (red, within the blend's rounding).
    EXPECT_GE(qRed(frame.pixel(15, 15)), 250);
    EXPECT_LE(qGreen(frame.pixel(15, 15)), 5);
}

// Checks the first two, the tenth and the eleventh category buttons along with the four action
// buttons.
TEST_F(GalleryTest, ControlsHaveRolesAndNames) {
    Open();
    std::vector<std::pair<QWidget*, QString>> cases{
        {gallery.browse_button, "Load Watermark"}, {gallery.del_button, "Delete"},
        {gallery.ok_BUTTON, "Ok"},                 {gallery.cancel_button, "Cancel"},
        {gallery.categoryButtons[0], "Protection"}, {gallery.categoryButtons[9], "Animated GIF"},
        {gallery.categoryButtons[10], "User-defined"},
    };
    for (const auto& [w, name] : cases) {
        // Each control must expose a button role and its caption as its accessible name.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << name.toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), name);
    }
    // No widget as wide as the strip: the view paints the cells in sight.
    EXPECT_LE(gallery.ScrollBox1->viewport()->width(), 656);
}

}  // namespace
}  // namespace corvane::test
