/*
 * Drives the image-watermark editor window through Qt test events and checks the layers it writes
 * into the shared Design. The fixture queues one job on the 320 x 240 fixture clip and points the
 * data folder at a scratch directory. Only then does it build the editor and its gallery, because
 * the editor reads the remembered picture from the settings when it is made; Open shows the editor
 * and waits for the decoded frame. Tests press buttons and drag knobs, then read the layer's
 * State, the controls and the settings to see where each action landed. Gallery choices go through
 * Browse, which queues its work before the click that opens the gallery.
 */
#include "editor_fixture.h"
#include "gallery_fixture.h"
#include "pointer_helpers.h"

#include "editors/canvas_handles.h"
#include "editors/canvas_math.h"
#include "editors/gallery_logic.h"
#include "editors/image_editor_logic.h"
#include "editors/image_editor_pictures.h"
#include "editors/ui/gallery.h"
#include "editors/ui/image_editor.h"
#include "layers/image_layer.h"
#include "platform/ini_settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolButton>

#include <memory>

namespace corvane::test {
namespace {

// An image editor on the 320 x 240 fixture clip, made after the data folder
// is set (it reads the remembered picture when it is made).
class ImageEditorTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    EditorState state;
    QString galleryRoot;
    // Owned here so a test can reset it and have Open build a fresh one; Make is the only place
    // that creates it.
    std::unique_ptr<TADD_IMAGE_FORM> editor;
    // Built with a reference to the editor's ChosenWatermarkFile, so Make builds a new gallery
    // with every new editor.
    std::unique_ptr<Twatermark_browse> gallery;

    void SetUp() override {
        // The trailing slash matters: Make appends "Example/User/" straight onto this string.
        shell.DataFolder = scratch.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(shell.DataFolder);
        // Tests write gallery pictures into subfolders of this root; the scratch directory removes
        // them afterwards.
        galleryRoot = scratch.filePath(QStringLiteral("program/Example/"));
        TList_item item;
        item.FileName = Fixture(QStringLiteral("h264_aac.mp4"));
        item.Duration = 2000000;
        jobs.JobList.push_back(item);
        // Selects the only queued job, the clip whose frame the editor decodes when shown.
        jobs.CurrentJob = 0;
    }
    void TearDown() override {
        if (editor) editor->hide();
    }
    void Make() {
        editor = std::make_unique<TADD_IMAGE_FORM>(EditorContext{design, jobs, decoder, shell, state});
        // The gallery gets two folders: the program root, and a user folder under the data folder.
        gallery = std::make_unique<Twatermark_browse>(editor->ChosenWatermarkFile,
                                                      GalleryFolders{galleryRoot, shell.DataFolder + "Example/User/"});
        // The browse button opens this gallery through a non-owning pointer; the fixture keeps the
        // gallery alive.
        editor->watermark_browse = gallery.get();
    }
    void Open() {
        // Makes the editor only if none exists, so a test that writes settings before Open still
        // gets an editor built after that write.
        if (!editor) Make();
        editor->show();
        // Showing starts the first frame's decode; Settle lets it run before the frame size is
        // checked.
        Settle();
        ASSERT_EQ(state.FrameBitmap.size(), QSize(320, 240));
    }
    TImageLayer* Image(int i) {
        // at() throws on a bad index and the cast gives null for a non-image layer, so a wrong
        // layer fails the test instead of being dereferenced.
        auto* l = dynamic_cast<TImageLayer*>(design.LayerList.at(static_cast<size_t>(i)).get());
        if (!l) throw std::logic_error("not an image layer");
        return l;
    }
    // Clicks the editor's Add button; the new layer takes row 0 and becomes current, as the
    // blend-mode test shows.
    void Add() { ClickWidget(editor->ADD_TEXT_BUTTON); }
    // Browse; while the gallery is open, `inGallery` acts on it.
    void Browse(std::function<void()> inGallery) {
        // Queued before the click because an open gallery keeps the click from returning. The
        // zero-delay timer fires from inside the open gallery and waits up to five seconds for it
        // to show and finish its thumbnails. It then runs inGallery and rejects the gallery if it
        // is still open, so the click can return.
        QTimer::singleShot(0, gallery.get(), [this, inGallery] {
            QTRY_VERIFY_WITH_TIMEOUT(gallery->isVisible() && gallery->ThumbnailsDone(), 5000);
            inGallery();
            if (gallery->isVisible()) gallery->reject();
        });
        ClickWidget(editor->browseButton);
    }
    void ChooseInGallery(int category, int cell) {
        Browse([this, category, cell] {
            gallery->CategoryClick(category);
            QTRY_VERIFY_WITH_TIMEOUT(gallery->ThumbnailsDone(), 5000);
            // The press is 5 pixels inside the cell's left edge, so it lands within that cell.
            gallery->paintbox1MouseDown(CellOrigin(cell).x() + 5);
            // OK hands the selected file to the editor and closes the gallery, so the reject in
            // Browse is skipped.
            gallery->ok_BUTTONClick();
        });
    }
    static void KnobDrag(TKnobSlider* knob, int dx) {
        // The press x grows by one pixel per step above the minimum, so the press follows the
        // knob's value. Moving by dx then moves the knob dx steps, as the 690 + 10 = 700 drags
        // below show.
        const QPoint at(knob->value() - knob->minimum() + 6, 7);
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(knob, at + QPoint(dx, 0));
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, at + QPoint(dx, 0));
    }
};

// With no remembered picture the editor offers its built-in 159 x 158 badge and no chosen file,
// and keeps KEEPLOOP disabled for a still picture.
TEST_F(ImageEditorTest, FirstStartAddsTheBuiltInBadge) {
    Open();
    EXPECT_EQ(editor->PreviewPicture().size(), QSize(159, 158));
    EXPECT_TRUE(editor->ChosenWatermarkFile.isEmpty());
    EXPECT_FALSE(editor->KEEPLOOP->isEnabled());
    // The first layer takes the badge from memory rather than a file. Its mask keeps the disc and
    // clears the corners, and it starts at full scale and opacity, looping.
    Add();
    ASSERT_EQ(design.LayerList.size(), 1u);
    TImageLayer* layer = Image(0);
    EXPECT_FALSE(layer->PictureFromFile());
    EXPECT_EQ(layer->Picture.size(), QSize(159, 158));
    EXPECT_EQ(layer->Mask.pixelColor(79, 79).value(), 255);  // the disc is opaque
    EXPECT_EQ(layer->Mask.pixelColor(2, 2).value(), 0);      // the corners are not
    const TMyImage_LAYER& s = layer->State;
    // PosX is only bounded here, 40 to 59, not pinned to one value.
    EXPECT_GE(s.PosX, 40);
    EXPECT_LE(s.PosX, 59);
    EXPECT_EQ(s.ScaleW, 100);
    EXPECT_EQ(s.Opacity, 255);
    EXPECT_TRUE(layer->Loop);
    EXPECT_EQ(design.CurrentLayer, 0);
    // The shown frame differs from the decoded one only once the layer is drawn over it.
    EXPECT_NE(state.FrameBitmap, editor->DecodedFrame());  // drawn
}

TEST_F(ImageEditorTest, ThePreviewBoxFitsThePictureOnWhite) {
    const QString wide = WriteFlat(scratch.filePath(QStringLiteral("wide.png")), {300, 100}, qRgb(200, 0, 0));
    Open();
    ASSERT_TRUE(editor->LoadPicture(wide));
    // The 300 x 100 picture fits the box at scale 0.4, as 120 x 40. A top of 40 leaves 40 white
    // rows above and 40 below in a 120-pixel box, so rows 20 and 100 are white and row 60 is red.
    EXPECT_EQ(editor->PaintBox1->pictureRect(), QRect(0, 40, 120, 40));
    const QImage shown = editor->PaintBox1->grab().toImage();
    EXPECT_EQ(shown.pixel(60, 20), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(60, 60), qRgb(200, 0, 0));
    EXPECT_EQ(shown.pixel(60, 100), qRgb(255, 255, 255));
    // The picture is remembered for the next start.
    EXPECT_EQ(shell.Setup().ReadString(kSetupSection, QStringLiteral("logo"), QString()), wide);
    // A file that cannot be read changes nothing.
    const QString broken = scratch.filePath(QStringLiteral("broken.png"));
    // Four bytes of text that no image reader accepts: LoadPicture fails, the preview stays 300 x
    // 100 and the setting keeps the wide picture.
    WriteBytes(broken, "nope");
    EXPECT_FALSE(editor->LoadPicture(broken));
    EXPECT_EQ(editor->PreviewPicture().size(), QSize(300, 100));
    EXPECT_EQ(shell.Setup().ReadString(kSetupSection, QStringLiteral("logo"), QString()), wide);
}

TEST_F(ImageEditorTest, TheRememberedPictureIsOfferedAtTheNextStart) {
    const QString logo = WritePicture(scratch.filePath(QStringLiteral("logo.png")), {64, 32}, 0x00FF00);
    // Written before Open because the editor reads the setting when Make builds it; a write after
    // Open would not reach this editor.
    shell.Setup().WriteString(kSetupSection, QStringLiteral("logo"), logo);
    Open();
    EXPECT_EQ(editor->ChosenWatermarkFile, logo);
    EXPECT_EQ(editor->PreviewPicture().size(), QSize(64, 32));
    Add();
    // Add takes the remembered file, so the layer is file-based with that name.
    EXPECT_TRUE(Image(0)->PictureFromFile());
    EXPECT_EQ(Image(0)->FileName, logo);
}

TEST_F(ImageEditorTest, SizeKnobsWithTheLock) {
    struct Case {
        const char* name;
        bool locked;
        int widthLeft, heightLeft;
        int scaleW, scaleH;
    } cases[] = {
        {"lock down: both move", true, 700, 710, 148, 195},
        {"lock up: only width", false, 700, 700, 148, 148},
    };
    for (const auto& c : cases) {
        // Clearing the design and resetting the editor makes Open build a new editor, so every
        // case starts with default knobs and lock.
        design.Clear();
        editor.reset();
        Open();
        Add();
        // The height knob first to 700, alone.
        editor->SIZE_LOCK->setChecked(false);
        // From its start of 690 the height knob moves 10 steps to 700, which reads as 148 %.
        KnobDrag(editor->HEIGHT_JD, 10);
        ASSERT_EQ(editor->HEIGHT_JD->value(), 700);
        ASSERT_EQ(Image(0)->State.ScaleH, 148);
        editor->SIZE_LOCK->setChecked(c.locked);
        // With the lock set, the width drag of 10 also moves the height knob 10 steps, 700 to 710,
        // read as 195. With the lock clear, the height stays at 700 and 148.
        KnobDrag(editor->WIDTH_JD, 10);
        EXPECT_EQ(editor->WIDTH_JD->value(), c.widthLeft) << c.name;
        EXPECT_EQ(editor->HEIGHT_JD->value(), c.heightLeft) << c.name;
        EXPECT_EQ(Image(0)->State.ScaleW, c.scaleW) << c.name;
        EXPECT_EQ(Image(0)->State.ScaleH, c.scaleH) << c.name;
        // The labels show the scales, not the knob positions.
        EXPECT_EQ(editor->widthLabel->text(), QString::number(c.scaleW)) << c.name;
        EXPECT_EQ(editor->heightLabel->text(), QString::number(c.scaleH)) << c.name;
    }
}

TEST_F(ImageEditorTest, SizeKnobEnds) {
    Open();
    Add();
    editor->SIZE_LOCK->setChecked(false);
    // The test expects the knob to end at 711, read as 200 %, after this overlong drag and a
    // further 21.
    KnobDrag(editor->WIDTH_JD, 40);  // past the right end: stops where the track allows
    KnobDrag(editor->WIDTH_JD, 21);
    EXPECT_EQ(editor->WIDTH_JD->value(), 711);
    EXPECT_EQ(Image(0)->State.ScaleW, 200);
    EXPECT_EQ(editor->widthLabel->text(), QStringLiteral("200"));
}

TEST_F(ImageEditorTest, AutoSizeTakesTheFractionAndLocksTheHeightKnob) {
    Open();
    Add();
    ASSERT_EQ(Image(0)->State.DrawnWidth, 159);
    // Turning auto size on stores the drawn width as a fraction of the 320-pixel frame, 159 / 320
    // = 0.496875, and disables the height knob.
    editor->AutoSizeCheck->setChecked(true);
    EXPECT_FALSE(editor->HEIGHT_JD->isEnabled());
    EXPECT_TRUE(Image(0)->State.AutoSize);
    EXPECT_DOUBLE_EQ(Image(0)->State.WidthFraction, 159.0 / 320);
    // The height knob takes no drag, but the locked width drag moves it.
    KnobDrag(editor->HEIGHT_JD, 10);
    // The drag on the disabled knob leaves it at 690, its starting value.
    EXPECT_EQ(editor->HEIGHT_JD->value(), 690);
    editor->SIZE_LOCK->setChecked(true);
    KnobDrag(editor->WIDTH_JD, -21);  // 50 %
    // The locked width drag moves the disabled height knob the same 21 steps, 690 to 669, while
    // ScaleH reads 0 under auto size.
    EXPECT_EQ(editor->HEIGHT_JD->value(), 669);
    EXPECT_EQ(Image(0)->State.ScaleH, 0);
    EXPECT_TRUE(Image(0)->State.AutoSize);
    // The width at the knob scale (50 % of 159) became the fraction.
    EXPECT_DOUBLE_EQ(Image(0)->State.WidthFraction, static_cast<double>(Image(0)->State.DrawnWidth) / 320);
    EXPECT_LT(Image(0)->State.DrawnWidth, 159);
    editor->AutoSizeCheck->setChecked(false);
    // Turning auto size off gives the height knob back.
    EXPECT_TRUE(editor->HEIGHT_JD->isEnabled());
}

TEST_F(ImageEditorTest, AlignmentGrid) {
    Open();
    Add();
    ASSERT_EQ(Image(0)->State.DrawnWidth, 159);
    ASSERT_EQ(Image(0)->State.DrawnHeight, 158);
    struct Case {
        int button;
        double x, y;
    } cases[] = {
        {0, 5, 5},
        {4, 25, 17},  // round(161 / 2 / 320 * 100), round((120 - 79) / 240 * 100)
        {8, 50, 34},  // round(161 / 320 * 100), round(82 / 240 * 100)
    };
    // Three of the nine alignment buttons are clicked; each sets both spin boxes and the layer's
    // position, in percent of the frame, for the 159 x 158 badge.
    for (const auto& c : cases) {
        ClickWidget(editor->alignButtons[static_cast<size_t>(c.button)]);
        // The spin boxes and the layer hold doubles, compared here with whole percents.
        EXPECT_EQ(editor->positionX->value(), c.x) << c.button;
        EXPECT_EQ(editor->positionY->value(), c.y) << c.button;
        EXPECT_EQ(Image(0)->State.PosX, c.x) << c.button;
        EXPECT_EQ(Image(0)->State.PosY, c.y) << c.button;
    }
}

TEST_F(ImageEditorTest, BlendModeAndLoopWriteTheLayer) {
    Open();
    Add();
    editor->Effect_box->setCurrentIndex(3);
    // The list index is stored unchanged as the current layer's BlendMode.
    EXPECT_EQ(Image(0)->State.BlendMode, 3);
    // KEEPLOOP starts disabled for the still badge, so the test enables it by hand before
    // unchecking it.
    editor->KEEPLOOP->setEnabled(true);
    editor->KEEPLOOP->setChecked(false);
    EXPECT_FALSE(Image(0)->Loop);
    // Another layer shows its own values.
    Add();
    // The new layer at row 0 shows its own defaults: blend index 0 and looping.
    EXPECT_EQ(editor->Effect_box->currentIndex(), 0);
    EXPECT_TRUE(editor->KEEPLOOP->isChecked());
    // Row 1 is now the first layer; selecting it loads its blend mode and loop back into the
    // controls.
    editor->layer_list->setCurrentRow(1);
    EXPECT_EQ(editor->Effect_box->currentIndex(), 3);
    EXPECT_FALSE(editor->KEEPLOOP->isChecked());
}

TEST_F(ImageEditorTest, BrowseAppliesTheChosenPictureAndSetsKeepLooping) {
    // The gallery lists pictures from subfolders of galleryRoot; each case pairs a category index
    // with the file written for it.
    const QString gif = WriteAnimatedGif(galleryRoot + "Animated/01.gif");
    const QString still = WritePicture(galleryRoot + "Protection/01.png", {40, 20}, 0xFF0000);
    Open();
    Add();
    struct Case {
        int category;
        QString file;
        bool animated;
    } cases[] = {{9, gif, true}, {0, still, false}};
    // The animated file goes first, then the still one, both onto layer 0. Each choice sets the
    // chosen file and the layer's file and animation flag, and KEEPLOOP is enabled only for the
    // animation. The layer is redrawn at the preview's width.
    for (const auto& c : cases) {
        ChooseInGallery(c.category, 0);
        EXPECT_EQ(editor->ChosenWatermarkFile, c.file);
        EXPECT_EQ(editor->PictureIsAnimated(), c.animated);
        EXPECT_EQ(editor->KEEPLOOP->isEnabled(), c.animated);
        EXPECT_EQ(Image(0)->FileName, c.file);
        EXPECT_EQ(Image(0)->Animated, c.animated);
        EXPECT_EQ(Image(0)->State.DrawnWidth, editor->PreviewPicture().width());
    }
    // "Add" takes the chosen file, not the picture of a layer shown meanwhile.
    Add();
    EXPECT_EQ(Image(0)->FileName, still);
}

TEST_F(ImageEditorTest, CancellingTheGalleryLeavesTheLayerAsItWas) {
    const QString first = WritePicture(galleryRoot + "Protection/01.png", {40, 20}, 0xFF0000);
    WritePicture(galleryRoot + "Protection/02.png", {20, 40}, 0x0000FF);
    Open();
    Add();
    ChooseInGallery(0, 0);
    ASSERT_EQ(Image(0)->FileName, first);
    // Another layer with the built-in picture, then a cancelled gallery.
    editor->ChosenWatermarkFile.clear();
    Add();
    // Set back so the check after the cancel can tell that cancelling left the chosen file alone.
    editor->ChosenWatermarkFile = first;
    const QImage before = Image(0)->Picture;
    Browse([this] {
        // Cell 1 is selected and then cancelled, so neither the chosen file nor layer 0's picture
        // may change.
        gallery->paintbox1MouseDown(CellOrigin(1).x() + 5);
        gallery->cancel_buttonClick();
    });
    EXPECT_EQ(editor->ChosenWatermarkFile, first);
    EXPECT_TRUE(Image(0)->FileName.isEmpty());
    EXPECT_EQ(Image(0)->Picture, before);
}

TEST_F(ImageEditorTest, ControlsHaveRolesAndNames) {
    Open();
    struct Case {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {editor->browseButton, QAccessible::Button, "Browse"},
        {editor->ADD_TEXT_BUTTON, QAccessible::Button, "Add"},
        {editor->okButton, QAccessible::Button, "Ok"},
        {editor->WIDTH_JD, QAccessible::Slider, "Width"},
        {editor->HEIGHT_JD, QAccessible::Slider, "Height"},
        {editor->Opacity_JD, QAccessible::Slider, "Opacity"},
        {editor->Rotate_JD, QAccessible::Slider, "Rotate"},
        {editor->KEEPLOOP, QAccessible::CheckBox, "Keep looping."},
        {editor->SIZE_LOCK, QAccessible::CheckBox, "Lock size"},  // a toggle
    };
    for (const auto& c : cases) {
        // Each control is looked up through Qt's accessibility interface, and its role and name
        // are compared.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.w);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->role(), c.role) << c.name;
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
    }
}

TEST_F(ImageEditorTest, ListsSayWhatTheyAreBesideTheirCurrentItem) {
    Open();
    // Qt reads a list by its current item ("Normal", "General"); the
    // description is where a screen reader learns which list it is.
    struct Case {
        QWidget* w;
        const char* current;
        const char* description;
    } cases[] = {
        {editor->Effect_box, "Normal", "Blend mode"},
        {editor->speed_box, "30 fps/s", "Preview Speed"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.w);
        ASSERT_NE(a, nullptr) << c.description;
        EXPECT_EQ(a->role(), QAccessible::ComboBox) << c.description;
        // Value is the current item's text; Description carries the list's own label.
        EXPECT_EQ(a->text(QAccessible::Value), QLatin1String(c.current)) << c.description;
        EXPECT_EQ(a->text(QAccessible::Description), QLatin1String(c.description));
    }
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

// A corner handle sizes the picture: width and height each on their own,
// or with Shift together; one undo step each.
TEST_F(ImageEditorTest, ACornerHandleSetsTheScalesShiftKeepingTheRatio) {
    Open();
    Add();
    // A second Settle lets the redraw after Add finish before the layer is read.
    Settle();
    ASSERT_EQ(design.LayerList.size(), 1u);
    // State.Bounds is read only after RefreshCanvas, here and after each change, so it describes
    // the layer as last drawn.
    editor->RefreshCanvas();
    const TMyImage_LAYER opened = Image(0)->State;
    const TRect b = Image(0)->State.Bounds;
    // Maps frame pixels to display points with the fit for the display's current size, so presses
    // land on the drawn corner.
    const ViewFit fit = FitFrame(state.FrameBitmap.size(), editor->display->size());
    const auto view = [&](QPointF p) {
        return QPoint(qRound(fit.target.left() + p.x() * fit.scale), qRound(fit.target.top() + p.y() * fit.scale));
    };
    struct Case {
        Qt::KeyboardModifiers mods;
        bool sameScales;
    } cases[] = {{Qt::NoModifier, false}, {Qt::ShiftModifier, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sameScales);
        // The top-left corner a quarter of the width inwards.
        const QPoint from = view(QPointF(b.Left, b.Top));
        // A quarter of the width inwards from the left. Without Shift the width scale drops from
        // 100 to about 75 and the height stays 100; with Shift both scales match, near 88.
        const QPoint to = view(QPointF(b.Left + (b.Right - b.Left) / 4.0, b.Top));
        // The move before the press lets the hover pick the corner handle.
        QTest::mouseMove(editor->display, from);
        QTest::mousePress(editor->display, Qt::LeftButton, c.mods, from);
        // The drag passes the midpoint, so the handle sees two held moves before the release.
        MoveHeld(editor->display, (from + to) / 2, c.mods);
        MoveHeld(editor->display, to, c.mods);
        QTest::mouseRelease(editor->display, Qt::LeftButton, c.mods, to);
        Settle();
        const TMyImage_LAYER& s = Image(0)->State;
        EXPECT_NEAR(s.ScaleW, c.sameScales ? 88 : 75, 2);
        EXPECT_EQ(s.ScaleH, c.sameScales ? s.ScaleW : 100);
        // The opposite corner stays.
        editor->RefreshCanvas();
        // Sizing from the top-left keeps the right and bottom edges within 2 pixels.
        EXPECT_NEAR(s.Bounds.Right, b.Right, 2);
        EXPECT_NEAR(s.Bounds.Bottom, b.Bottom, 2);
        // One step: undo puts the sizes and the place back.
        editor->UndoClick();
        const TMyImage_LAYER& back = Image(0)->State;
        EXPECT_EQ(back.ScaleW, opened.ScaleW);
        EXPECT_EQ(back.ScaleH, opened.ScaleH);
        EXPECT_EQ(back.PosX, opened.PosX);
        EXPECT_EQ(back.PosY, opened.PosY);
        // The built-in badge has no file to read again: the restored layer
        // still shows it, at its old place and size.
        EXPECT_EQ(Image(0)->Picture.size(), QSize(159, 158));
        editor->RefreshCanvas();
        const TRect restored = Image(0)->State.Bounds;
        // The restored bounds must match exactly, with no tolerance.
        EXPECT_EQ(restored.Left, b.Left);
        EXPECT_EQ(restored.Top, b.Top);
        EXPECT_EQ(restored.Right, b.Right);
        EXPECT_EQ(restored.Bottom, b.Bottom);
    }
}

}  // namespace
}  // namespace corvane::test
