/*
 * GoogleTest cases that drive the text watermark editor window through the EditorTest fixture.
 * Each test opens a clip, works the widgets with clicks, key presses, drags or direct setters, and
 * then checks the design's layer list, the selected layer's TMyTEXT_LAYER record, the labels and
 * the rendered canvas. Text(i) reads the text layer at index i of design.LayerList, where index 0
 * is the top layer and the place a new Add goes. Open() comes before any control is used. Code
 * that inserts layers directly holds design.Mutex and then calls SyncRows so that the list widget
 * matches the design.
 */
#include "editor_fixture.h"

#include "editors/canvas_math.h"
#include "layers/compose.h"
#include "layers/text_layer.h"
#include "platform/ini_settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>

namespace corvane::test {
namespace {

// The test clip decodes to 320 by 240 and lasts two seconds. That size must reach the decoder
// output, the canvas bitmap and the display, and the timeline must be as wide as TimelineWidth
// gives for that duration at seconds zoom. Before playback only Play is shown.
TEST_F(EditorTest, OpeningShowsTheFirstFrameAndTheDuration) {
    Open();
    EXPECT_EQ(editor.DecodedFrame().size(), QSize(320, 240));
    EXPECT_EQ(state.FrameBitmap.size(), QSize(320, 240));
    EXPECT_EQ(editor.display->frame().size(), QSize(320, 240));
    EXPECT_EQ(editor.durationLabel->text(), QStringLiteral("00:00:02"));
    EXPECT_EQ(editor.positionLabel->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(state.CursorX, 10);
    EXPECT_EQ(editor.TimeLine->width(), TimelineWidth(state.VideoDuration, TimelineZoom::Seconds));
    EXPECT_TRUE(editor.Play_Button->isVisible());
    EXPECT_FALSE(editor.Pause_Button->isVisible());
    EXPECT_FALSE(editor.layer_list->isVisible());  // no layers yet
}

TEST_F(EditorTest, AFileThatCannotBeOpenedClosesTheWindowWithAMessage) {
    // Every clip in the list fails to open, and each must end the same way: the window closes
    // itself after one "Open File Error!" box titled "Tips", and no layer is made.
    for (const char* clip : {"truncated.mp4", "truncated.avi", "audio_only.mp4"}) {
        // Clearing the job list first keeps work from the previous clip out of the next round.
        jobs.JobList.clear();
        UseClip(clip, 2000000);
        BoxCatcher catcher;
        editor.show();
        Settle();
        // The window closes only once the failed open has run, so the check polls for up to three
        // seconds instead of testing once.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isVisible(), 3000);
        EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("Open File Error!")}) << clip;
        EXPECT_EQ(catcher.titles, QStringList{QStringLiteral("Tips")});
        EXPECT_TRUE(design.LayerList.empty());
    }
}

TEST_F(EditorTest, AddMakesIndependentLayersOnTopAndSelectsThem) {
    Open();
    // The first Add takes the box's default text. Setting the box afterwards rewrites the selected
    // layer 0 and makes no new layer.
    Click(editor.ADD_TEXT_BUTTON);
    editor.Memo1->setPlainText(QStringLiteral("second"));  // writes into layer 0
    // The second Add goes in at index 0 and is selected, which pushes the first layer to index 1.
    // It takes the box's current text, so both layers end up with "second".
    Click(editor.ADD_TEXT_BUTTON);
    ASSERT_EQ(design.LayerList.size(), 2u);
    EXPECT_EQ(design.CurrentLayer, 0);
    EXPECT_EQ(editor.layer_list->currentRow(), 0);
    EXPECT_TRUE(editor.layer_list->isVisible());
    // Placement may differ between layers but stays inside a fixed window of whole-number
    // positions. Both layers take the default style: Arial 18, opacity 255 and no keys.
    for (int i = 0; i < 2; ++i) {
        const TMyTEXT_LAYER& s = Text(i)->State;
        EXPECT_GE(s.PosX, 10);
        EXPECT_LE(s.PosX, 49);
        EXPECT_GE(s.PosY, 30);
        EXPECT_LE(s.PosY, 69);
        EXPECT_EQ(s.PosX, std::floor(s.PosX));
        EXPECT_EQ(s.FontName, QStringLiteral("Arial"));
        EXPECT_EQ(s.FontSize, 18);
        EXPECT_EQ(s.Opacity, 255);
        EXPECT_EQ(Text(i)->KeyCount(), 0);
    }
    EXPECT_EQ(Text(0)->Lines, QStringList{QStringLiteral("second")});
    EXPECT_EQ(Text(1)->Lines, QStringList{QStringLiteral("second")});
    // The new layer is drawn: the canvas differs from the bare frame.
    EXPECT_NE(state.FrameBitmap, editor.DecodedFrame());
    // The position boxes show the selected layer.
    EXPECT_EQ(editor.positionX->value(), Text(0)->State.PosX);
}

// "Recipient, tiled": the copy's recipient repeated over the whole frame,
// faint enough to leave the picture watchable.
TEST_F(EditorTest, TheRecipientTiledChoiceMarksTheWholeFrameFaintly) {
    design.Fields.Recipient = QStringLiteral("Ana Lima");
    Open();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor.addChoices)->text(QAccessible::Name),
              QStringLiteral("Add a ready layer"));
    // The menu behind the "Add a ready layer" button holds exactly this one choice.
    ASSERT_EQ(editor.addChoices->menu()->actions().size(), 1);
    EXPECT_EQ(editor.addChoices->menu()->actions().front()->text(), QStringLiteral("Recipient, tiled"));
    editor.addRecipientTiled->trigger();
    ASSERT_EQ(design.LayerList.size(), 1u);
    // The layer stores the "{recipient}" placeholder, not the name. The name comes in only when
    // ComposeFrame is given field values, as the draw helper below does.
    EXPECT_EQ(Text(0)->Lines, QStringList{QStringLiteral("{recipient}")});
    EXPECT_EQ(editor.layer_list->currentRow(), 0);

    // On black: every quarter of the frame is marked, none brightly.
    const auto draw = [this](const QString& recipient) {
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(Qt::black);
        FieldValues fields;
        fields.Recipient = recipient;
        ComposeFrame(design, frame, 0, {}, fields);
        return frame;
    };
    const QImage frame = draw(QStringLiteral("Ana Lima"));
    int brightest = 0;
    // Each 160 by 120 quarter must have more than 40 pixels brighter than gray 8, so the mark
    // covers the whole frame rather than one spot. The brightest pixel anywhere must stay between
    // 30 and 90, far below white at 255.
    for (const QRect quarter : {QRect(0, 0, 160, 120), QRect(160, 0, 160, 120), QRect(0, 120, 160, 120),
                                QRect(160, 120, 160, 120)}) {
        int marked = 0;
        for (int y = quarter.top(); y <= quarter.bottom(); ++y)
            for (int x = quarter.left(); x <= quarter.right(); ++x) {
                const int v = qGray(frame.pixel(x, y));
                marked += v > 8 ? 1 : 0;
                brightest = std::max(brightest, v);
            }
        EXPECT_GT(marked, 40) << quarter.x() << "," << quarter.y();
    }
    EXPECT_GT(brightest, 30);
    EXPECT_LT(brightest, 90);
    // Drawing with another name gives a different image, so the tiles depend on the field value.
    EXPECT_NE(draw(QStringLiteral("Bo")), frame) << "the mark is the recipient";
}

TEST_F(EditorTest, TextBoxEditsOnlyATextLayerAndNeverEmptiesIt) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // Typing "!" at the end of the default text appends to the layer's single line.
    editor.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.Memo1, QStringLiteral("!"));
    EXPECT_EQ(Text(0)->Lines, QStringList{QStringLiteral("NEW TEXT WATERMARK!")});
    // Clearing the box does not empty the layer; the last non-empty text stays.
    editor.Memo1->clear();
    EXPECT_EQ(Text(0)->Lines, QStringList{QStringLiteral("NEW TEXT WATERMARK!")});
    // With a shape selected, typing changes nothing.
    {
        // InsertLayer puts the rectangle above the text layer, which moves the text layer to index
        // 1. SyncRows then rebuilds the rows so that row 0 selects the shape.
        std::lock_guard lock(design.Mutex);
        design.InsertLayer(std::make_unique<TSignLayer>(kShapeRectangle));
    }
    editor.layer_list->SyncRows(-1);
    editor.layer_list->setCurrentRow(0);
    // With the shape selected, a change in the box must not reach the text layer.
    editor.Memo1->setPlainText(QStringLiteral("changed"));
    EXPECT_EQ(Text(1)->Lines, QStringList{QStringLiteral("NEW TEXT WATERMARK!")});
}

TEST_F(EditorTest, AnEmptyTextLayerAddsAndShowsAnEmptyRow) {
    // An empty box before Add is allowed and gives a layer with no lines. Its row falls back to
    // the accessible text "Text".
    Open();
    editor.Memo1->clear();
    Click(editor.ADD_TEXT_BUTTON);
    ASSERT_EQ(design.LayerList.size(), 1u);
    EXPECT_TRUE(Text(0)->Lines.isEmpty());
    EXPECT_EQ(editor.layer_list->item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Text"));
    editor.layer_list->grab();  // painting the row must cope with no lines
}

TEST_F(EditorTest, OpacityAndRotationKnobsAtTheirEnds) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // Each case drags one knob by dx pixels and expects the handle position that results. 711 is
    // the right end and 551 is the left, so the track is 160 pixels wide, and a drag past the end
    // is ignored.
    struct Case {
        TKnobSlider* knob;
        int dx;
        int left;
    } cases[] = {
        {editor.Opacity_JD, -400, 711},  // one move beyond the track is ignored
        {editor.Opacity_JD, -160, 551},
        {editor.Opacity_JD, 160, 711},
        {editor.Rotate_JD, 160, 711},
    };
    // ROTATE_X multiplies the knob angle. The full 360 read from the knob becomes an Angle of 360
    // × 3 = 1080, while BaseAngle and the label keep 360.
    editor.ROTATE_X->setValue(3);
    for (const auto& c : cases) {
        KnobDrag(c.knob, c.dx);
        EXPECT_EQ(c.knob->value(), c.left);
    }
    // After the drags, the opacity knob is back at the right end, which maps to 255 and a label of
    // "100".
    EXPECT_EQ(Text(0)->State.Opacity, 255);
    EXPECT_EQ(editor.opacityLabel->text(), QStringLiteral("100"));
    EXPECT_EQ(Text(0)->State.BaseAngle, 360);
    EXPECT_EQ(Text(0)->State.Angle, 1080);
    EXPECT_EQ(editor.rotateLabel->text(), QStringLiteral("360"));
    // Dragging the full 160 pixels left takes opacity to 0 and the label to "0".
    KnobDrag(editor.Opacity_JD, -160);
    EXPECT_EQ(Text(0)->State.Opacity, 0);
    EXPECT_EQ(editor.opacityLabel->text(), QStringLiteral("0"));
    // The keyboard moves a knob too.
    editor.Opacity_JD->setFocus();
    // End jumps the focused knob to its maximum, which gives opacity 255 again.
    QTest::keyClick(editor.Opacity_JD, Qt::Key_End);
    EXPECT_EQ(Text(0)->State.Opacity, 255);
}

TEST_F(EditorTest, KnobsWithoutLayersDoNotMove) {
    // With no layer to write, a drag leaves the handle at 711 and the label at its initial "0".
    Open();
    KnobDrag(editor.Opacity_JD, -80);
    EXPECT_EQ(editor.Opacity_JD->value(), 711);
    EXPECT_EQ(editor.opacityLabel->text(), QStringLiteral("0"));
}

TEST_F(EditorTest, AlignmentGridPlacesTheText) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // The record is copied before any alignment, so the expected positions use the size measured
    // for the text before it moved.
    const TMyTEXT_LAYER s = Text(0)->State;
    ASSERT_GT(s.TextWidth, 0);
    // The grid is three by three in row order, so index 4 is the middle cell, and the helpers take
    // 1 for the middle column and the middle row.
    Click(editor.alignButtons[4]);  // middle centre
    EXPECT_EQ(Text(0)->State.PosX, *AlignTextX(1, {320, 240}, s.FontSize, s.TextWidth));
    EXPECT_EQ(Text(0)->State.PosY, *AlignTextY(1, {320, 240}, s.FontSize, s.TextHeight, s.LineHeight));
    EXPECT_EQ(editor.positionX->value(), Text(0)->State.PosX);
    Click(editor.alignButtons[0]);  // top left
    EXPECT_EQ(Text(0)->State.PosX, 3);  // 18 / 320 * 50 = 2.8
    EXPECT_EQ(Text(0)->State.PosY, 8);  // 18 / 240 * 100 = 7.5 -> 8
}

TEST_F(EditorTest, ScrollNoticeShowsOncePerInstallation) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    BoxCatcher catcher;
    // Turning scrolling on, off and on again flips the layer's Scroll flag each time. The notice
    // box appears only on the first turn-on, and the Setup section then holds ScrollTip as "1".
    editor.scrollCheck->setChecked(true);
    EXPECT_TRUE(Text(0)->State.Scroll);
    editor.scrollCheck->setChecked(false);
    EXPECT_FALSE(Text(0)->State.Scroll);
    editor.scrollCheck->setChecked(true);
    EXPECT_EQ(catcher.texts.size(), 1);
    EXPECT_TRUE(catcher.texts.value(0).startsWith(QStringLiteral("After activated the \"Scrolling\" function")));
    EXPECT_EQ(shell.Setup().ReadString(QStringLiteral("Setup"), QStringLiteral("ScrollTip"), QString()), QStringLiteral("1"));
}

TEST_F(EditorTest, ScrollGroupWritesTheSelectedLayer) {
    // Marking the notice as already shown means turning scrolling on opens no box during this
    // test.
    shell.Setup().WriteString(QStringLiteral("Setup"), QStringLiteral("ScrollTip"), QStringLiteral("1"));
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // Each control of the scroll group writes straight into the selected layer's record, which is
    // read back below through a reference.
    editor.bandLengthBox->setValue(300);
    editor.scrollDirectionBox->setCurrentIndex(1);
    editor.scrollSpeedBox->setValue(70);
    editor.scrollLoopCheck->setChecked(true);
    editor.fadeInCheck->setChecked(true);
    editor.fadeOutCheck->setChecked(true);
    const TMyTEXT_LAYER& s = Text(0)->State;
    EXPECT_EQ(s.BandLength, 300);
    EXPECT_EQ(s.ScrollDirection, 1);
    EXPECT_EQ(s.ScrollSpeed, 70);
    EXPECT_TRUE(s.ScrollLoop && s.FadeIn && s.FadeOut);
    // A second layer shows its own values in the group.
    Click(editor.ADD_TEXT_BUTTON);
    EXPECT_EQ(editor.bandLengthBox->value(), 200);
    editor.layer_list->setCurrentRow(1);
    EXPECT_EQ(editor.bandLengthBox->value(), 300);
}

TEST_F(EditorTest, AutoSizeTakesTheRatiosOfTheShownVideo) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // Auto size stores the font size over the shown frame width, 18 / 320 = 0.05625, and 10 over
    // the frame height, 10 / 240.
    editor.AutoSizeCheck->setChecked(true);
    EXPECT_TRUE(Text(0)->State.AutoSize);
    EXPECT_DOUBLE_EQ(Text(0)->State.FontScale, 18.0 / 320);
    EXPECT_DOUBLE_EQ(Text(0)->State.SpacingScale, 10.0 / 240);
}

TEST_F(EditorTest, CanvasPicksTheTopLayerAndDragsIt) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    Click(editor.ADD_TEXT_BUTTON);
    // Put both layers at the same place so that they overlap.
    for (int i = 0; i < 2; ++i) {
        Text(i)->State.PosX = 20;
        Text(i)->State.PosY = 50;
    }
    // Row 1 is selected, so picking layer 0 shows that the press chose the top layer and not the
    // current one. RefreshCanvas then fills in Bounds.
    editor.layer_list->setCurrentRow(1);
    editor.RefreshCanvas();
    const TRect b = Text(0)->State.Bounds;
    const ViewFit fit = FitFrame({320, 240});
    const QPoint inside((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    // view maps a frame pixel to display widget coordinates using the fit's scale and target
    // offset.
    auto view = [&](QPoint frame) {
        return QPoint(static_cast<int>(fit.target.left() + frame.x() * fit.scale),
                      static_cast<int>(fit.target.top() + frame.y() * fit.scale));
    };
    QTest::mouseMove(editor.display, view(inside));
    QTest::mousePress(editor.display, Qt::LeftButton, Qt::NoModifier, view(inside));
    EXPECT_EQ(design.CurrentLayer, 0);  // the topmost
    EXPECT_EQ(editor.layer_list->currentRow(), 0);
    // A 32-pixel move in the 320-wide frame adds 32 / 320 × 100 = 10 to PosX, so 20 becomes about
    // 30. PosY and the other layer stay where they were.
    QTest::mouseMove(editor.display, view(inside + QPoint(32, 0)));
    QTest::mouseRelease(editor.display, Qt::LeftButton, Qt::NoModifier, view(inside + QPoint(32, 0)));
    EXPECT_NEAR(Text(0)->State.PosX, 30, 0.5);
    EXPECT_NEAR(Text(0)->State.PosY, 50, 0.5);
    EXPECT_EQ(Text(1)->State.PosX, 20);
    // The X box shows PosX rounded to two decimals.
    EXPECT_EQ(editor.positionX->value(), QString::number(Text(0)->State.PosX, 'f', 2).toDouble());

    // Shift: mostly to the right moves along x only.
    editor.RefreshCanvas();
    const TRect b2 = Text(0)->State.Bounds;
    const QPoint start((b2.Left + b2.Right) / 2, (b2.Top + b2.Bottom) / 2);
    const double y0 = Text(0)->State.PosY;
    QTest::mouseMove(editor.display, view(start));
    QTest::mousePress(editor.display, Qt::LeftButton, Qt::ShiftModifier, view(start));
    DragMove(editor.display, view(start), Qt::ShiftModifier);  // the first shifted move sets the axis origin
    // The move is 40 right and 12 down. Because x dominates, the shifted drag locks to x, so PosY
    // keeps y0 and PosX passes 35.
    DragMove(editor.display, view(start + QPoint(40, 12)), Qt::ShiftModifier);
    QTest::mouseRelease(editor.display, Qt::LeftButton, Qt::ShiftModifier, view(start + QPoint(40, 12)));
    EXPECT_EQ(Text(0)->State.PosY, y0);
    EXPECT_GT(Text(0)->State.PosX, 35);
}

TEST_F(EditorTest, FreezeOthersPicksOnlyTheSelectedLayer) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    Click(editor.ADD_TEXT_BUTTON);
    for (int i = 0; i < 2; ++i) {
        Text(i)->State.PosX = 20;
        Text(i)->State.PosY = 50;
    }
    // Row 1 is selected before freezing, so the freeze keeps it as the only layer the canvas will
    // pick.
    editor.layer_list->setCurrentRow(1);
    // lock_1 turns freezing on and is swapped for lock_2, which turns it off.
    Click(editor.lock_1);
    EXPECT_TRUE(editor.FreezeOthers());
    EXPECT_TRUE(editor.lock_2->isVisible());
    EXPECT_FALSE(editor.lock_1->isVisible());
    editor.RefreshCanvas();
    const TRect b = Text(0)->State.Bounds;
    const ViewFit fit = FitFrame({320, 240});
    // p lies 4 pixels inside the left edge of layer 0, halfway down, where both layers overlap.
    // While frozen, the click keeps layer 1; once unfrozen, it picks the top layer 0.
    const QPoint p(static_cast<int>(fit.target.left() + (b.Left + 4) * fit.scale),
                   static_cast<int>(fit.target.top() + (b.Top + b.Bottom) / 2 * fit.scale));
    QTest::mouseClick(editor.display, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(design.CurrentLayer, 1);
    Click(editor.lock_2);
    EXPECT_FALSE(editor.FreezeOthers());
    QTest::mouseClick(editor.display, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(design.CurrentLayer, 0);
}

TEST_F(EditorTest, EyeDeleteAndMoveRows) {
    Open();
    for (int i = 0; i < 3; ++i) Click(editor.ADD_TEXT_BUTTON);
    // top keeps the pointer to the first layer so that its moves can be followed by identity.
    TLayer* top = design.LayerList[0].get();
    // The eye icon of row 1 hides that layer.
    QTest::mouseClick(editor.layer_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 46 + 20));
    EXPECT_FALSE(design.LayerList[1]->Visible);
    EXPECT_TRUE(design.LayerList[0]->Visible);
    QTest::mouseClick(editor.layer_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 46 + 20));
    EXPECT_TRUE(design.LayerList[1]->Visible);

    editor.layer_list->setCurrentRow(0);
    // Moving up from row 0 or down from the last row changes nothing. Other moves swap the layer
    // with its neighbour, and the selection follows the moved layer.
    Click(editor.moveUpButton);  // row 0: nothing
    EXPECT_EQ(design.LayerList[0].get(), top);
    Click(editor.moveDownButton);
    EXPECT_EQ(design.LayerList[1].get(), top);
    EXPECT_EQ(design.CurrentLayer, 1);
    EXPECT_EQ(editor.layer_list->currentRow(), 1);
    Click(editor.moveDownButton);
    Click(editor.moveDownButton);  // the last row: nothing
    EXPECT_EQ(design.LayerList[2].get(), top);
    // Deleting the last of three rows selects the new last row, index 1. Deleting them all leaves
    // CurrentLayer at -1 and an empty list.
    Click(editor.deleteButton);
    EXPECT_EQ(design.LayerList.size(), 2u);
    EXPECT_EQ(design.CurrentLayer, 1);
    Click(editor.deleteButton);
    Click(editor.deleteButton);
    EXPECT_TRUE(design.LayerList.empty());
    EXPECT_EQ(design.CurrentLayer, -1);
    EXPECT_EQ(editor.layer_list->count(), 0);
}

TEST_F(EditorTest, EveryControlHasARoleAndAName) {
    Open();
    Click(editor.ADD_TEXT_BUTTON);
    // Play and the freeze button swap themselves for Pause and lock_2, so these calls put the
    // second button of each pair on show.
    editor.Play_ButtonClick();  // Pause shows
    Click(editor.lock_1);
    struct Case {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {editor.ADD_TEXT_BUTTON, QAccessible::Button, "Add"},
        {editor.okButton, QAccessible::Button, "Ok"},
        {editor.Font_Button, QAccessible::Button, "Font"},
        {editor.Play_Button, QAccessible::Button, "Play"},
        {editor.Pause_Button, QAccessible::Button, "Pause"},
        {editor.Stop_Button, QAccessible::Button, "Stop"},
        {editor.ADD_KEY, QAccessible::Button, "Add key"},
        {editor.DEL_KEY, QAccessible::Button, "Delete key"},
        {editor.PRV_KEY, QAccessible::Button, "Previous key"},
        {editor.NEXT_KEY, QAccessible::Button, "Next key"},
        {editor.Min_BUTTON, QAccessible::Button, "Minutes"},
        {editor.SEC_button, QAccessible::Button, "Seconds"},
        {editor.deleteButton, QAccessible::Button, "Delete"},
        {editor.moveUpButton, QAccessible::Button, "Move up"},
        {editor.moveDownButton, QAccessible::Button, "Move down"},
        {editor.lock_1, QAccessible::Button, "Freeze others"},
        {editor.lock_2, QAccessible::Button, "Freeze others"},
        {editor.Opacity_JD, QAccessible::Slider, "Opacity"},
        {editor.Rotate_JD, QAccessible::Slider, "Rotate"},
        {editor.TITLE_JD, QAccessible::Slider, "Tile gap"},
        {editor.JD_Button, QAccessible::Slider, "Seek"},
        {editor.TimeLine, QAccessible::Slider, "Timeline"},
        {editor.Memo1, QAccessible::EditableText, "Text"},
        {editor.scrollCheck, QAccessible::CheckBox, "Enable Scrolling"},
        {editor.AutoSizeCheck, QAccessible::CheckBox, "Auto text size to adapt each videos."},
        {editor.layer_list, QAccessible::List, "Layers"},
    };
    // Each control must expose an accessible interface with the expected role and exactly the
    // given name.
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->role(), c.role) << c.name;
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
    }
    // The press action works like a click.
    QAccessibleInterface* add = QAccessible::queryAccessibleInterface(editor.ADD_TEXT_BUTTON);
    QAccessibleActionInterface* actions = add ? add->actionInterface() : nullptr;
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(design.LayerList.size(), 2u);
}

}  // namespace
}  // namespace corvane::test
