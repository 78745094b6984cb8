/*
 * Drives the shape editor window with mouse and key events on its canvas and checks the sign
 * layers it writes into the shared Design. The fixture shows the editor on the 320 x 240 fixture
 * clip in SetUp. View turns frame pixels into canvas points, and Press, Drag and Placed build
 * clicks, drags and finished shapes from frame coordinates. Shapes are placed click by click after
 * Add, or drawn by one drag on empty canvas; a press on a shape selects it, and a drag on it moves
 * or reshapes it. Points are compared as fixed-point values from Px, and a new layer takes row 0.
 */
#include "editor_fixture.h"
#include "pointer_helpers.h"

#include "editors/canvas_math.h"
#include "editors/key_access.h"
#include "editors/ui/shape_editor.h"
#include "layers/colors.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace corvane::test {
namespace {

// Scales whole frame pixels into TFixedPoint units: Px(40, 30) holds 40 and 30 times kFixedOne.
TFixedPoint Px(int x, int y) { return {x * kFixedOne, y * kFixedOne}; }

// A shape editor on the 320 x 240 fixture clip.
class ShapeEditorTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    EditorState state;
    // Built from the members declared above it, which exist by then because members are
    // constructed in declaration order.
    TADD_SIGN_FORM editor{EditorContext{design, jobs, decoder, shell, state}};

    void SetUp() override {
        shell.DataFolder = scratch.path() + QLatin1Char('/');
        // The hint state is reached through static calls on TADD_SIGN_FORM and so outlives any one
        // editor; it is reset so that each test starts with the hint not yet shown.
        TADD_SIGN_FORM::ResetHintForTests();
        TList_item item;
        item.FileName = Fixture(QStringLiteral("h264_aac.mp4"));
        item.Duration = 2000000;
        jobs.JobList.push_back(item);
        jobs.CurrentJob = 0;
        // Showing decodes the first frame; Settle lets it finish before the size check.
        editor.show();
        Settle();
        ASSERT_EQ(state.FrameBitmap.size(), QSize(320, 240));
    }
    void TearDown() override { editor.hide(); }

    // The canvas point that shows frame pixel p.
    QPoint View(QPoint p) const {
        // This fit is taken from the frame size alone, the same for every call.
        const ViewFit fit = FitFrame(state.FrameBitmap.size());
        return QPoint(qRound(fit.target.left() + p.x() * fit.scale), qRound(fit.target.top() + p.y() * fit.scale));
    }
    void Press(QPoint frame, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The move comes first because hover decides what a press does.
        QTest::mouseMove(editor.display, View(frame));
        QTest::mousePress(editor.display, button, mods, View(frame));
        QTest::mouseRelease(editor.display, button, mods, View(frame));
    }
    void Drag(QPoint from, std::vector<QPoint> through, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseMove(editor.display, View(from));
        QTest::mousePress(editor.display, Qt::LeftButton, mods, View(from));
        for (QPoint p : through) MoveHeld(editor.display, View(p), mods);
        // With no through points, the release is at the press point, which makes a plain click.
        QTest::mouseRelease(editor.display, Qt::LeftButton, mods, View(through.empty() ? from : through.back()));
    }
    void Add(QRadioButton* kind) {
        kind->click();
        ClickWidget(editor.ADD_Sign_BUTTON);
    }
    TSignLayer* Shape(int index) {
        auto* s = dynamic_cast<TSignLayer*>(design.LayerList.at(static_cast<size_t>(index)).get());
        if (!s) throw std::logic_error("not a shape");
        return s;
    }
    // A finished shape with the given points, on top.
    TSignLayer* Placed(QRadioButton* kind, std::vector<QPoint> clicks) {
        Add(kind);
        for (QPoint p : clicks) Press(p);
        // Rectangles and ellipses finish on their second click; lines and curves stay in placing
        // until a right click at the last point ends them.
        if (editor.Placing()) Press(clicks.back(), Qt::RightButton);
        // The finished shape is the newest layer, in row 0.
        return Shape(0);
    }
};

TEST_F(ShapeEditorTest, PlacingEachKind) {
    enum class End { None, RightClick, Esc };
    struct Case {
        const char* name;
        QRadioButton* TADD_SIGN_FORM::*radio;
        std::vector<QPoint> clicks;
        End end;
        size_t layers;  // after placing
        std::vector<TFixedPoint> points;
    } cases[] = {
        {"rectangle: two corners, no right click", &TADD_SIGN_FORM::R_RADIO, {{40, 30}, {120, 90}}, End::None, 1,
         {Px(40, 30), Px(120, 90)}},
        {"ellipse: two corners", &TADD_SIGN_FORM::CIR_RADIO, {{10, 10}, {60, 40}}, End::None, 1, {Px(10, 10), Px(60, 40)}},
        {"line: three vertices then right click", &TADD_SIGN_FORM::line_radio, {{10, 10}, {100, 10}, {100, 100}},
         End::RightClick, 1, {Px(10, 10), Px(100, 10), Px(100, 100)}},
        {"line: one click then right click is discarded", &TADD_SIGN_FORM::line_radio, {{10, 10}}, End::RightClick, 0, {}},
        {"curve: two clicks then Esc is discarded", &TADD_SIGN_FORM::BZ_RADIO, {{10, 10}, {50, 60}}, End::Esc, 0, {}},
        {"curve: three clicks then Esc is kept", &TADD_SIGN_FORM::BZ_RADIO, {{10, 10}, {50, 60}, {90, 20}}, End::Esc, 1,
         {Px(10, 10), Px(50, 60), Px(90, 20)}},
    };
    for (const auto& c : cases) {
        design.Clear();
        // Brings the list rows in line with the emptied design before the next case.
        editor.layer_list->SyncRows(-1);
        Add(editor.*c.radio);
        // Add starts placing at once: a creating layer is already in row 0 and the pointer is
        // held.
        EXPECT_TRUE(editor.Placing()) << c.name;
        EXPECT_TRUE(editor.PointerHeld()) << c.name;
        // On X11 the server holds the pointer in the canvas's window.
        EXPECT_EQ(editor.PointerConfinedBySystem(), QGuiApplication::platformName() == QLatin1String("xcb")) << c.name;
        EXPECT_TRUE(Shape(0)->Creating) << c.name;
        for (QPoint p : c.clicks) {
            Press(p);
            // Between clicks the pointer moves 5 and 3 pixels on, yet each point lands where it
            // was clicked.
            QTest::mouseMove(editor.display, View(p + QPoint(5, 3)));  // the moving end follows
        }
        // The right click ends placing without adding a vertex, as the three-point line's expected
        // points show. A line with one point or a curve with two is discarded.
        if (c.end == End::RightClick) Press(c.clicks.back(), Qt::RightButton);
        // Esc reaches the window from whichever control has the focus.
        if (c.end == End::Esc) QTest::keyClick(editor.LINE_WIDTH, Qt::Key_Escape);
        EXPECT_FALSE(editor.Placing()) << c.name;
        EXPECT_FALSE(editor.PointerHeld()) << c.name;
        EXPECT_FALSE(editor.PointerConfinedBySystem()) << c.name;
        ASSERT_EQ(design.LayerList.size(), c.layers) << c.name;
        EXPECT_EQ(editor.layer_list->count(), static_cast<int>(c.layers)) << c.name;
        // A discarded shape leaves no layer and no current layer, -1.
        if (c.layers == 0) {
            EXPECT_EQ(design.CurrentLayer, -1) << c.name;
            continue;
        }
        EXPECT_FALSE(Shape(0)->Creating) << c.name;
        EXPECT_EQ(Shape(0)->State.Points, c.points) << c.name;
        EXPECT_TRUE(editor.isVisible()) << c.name;  // Esc never closes the editor
    }
}

TEST_F(ShapeEditorTest, DiscardingRemovesThePlacedShapeNotTheTopRow) {
    // The finished rectangle moves to row 1 once the line is added.
    TSignLayer* kept = Placed(editor.R_RADIO, {{10, 10}, {50, 50}});
    Add(editor.line_radio);
    Press({100, 100});
    // The user selects the other row meanwhile: the points still go to the new shape.
    editor.layer_list->setCurrentRow(1);
    Press({150, 120});
    Press({150, 120}, Qt::RightButton);
    ASSERT_EQ(design.LayerList.size(), 2u);
    EXPECT_EQ(Shape(0)->ShapeKind, kShapeLine);
    // The right click at (150, 120) added no third point.
    EXPECT_EQ(Shape(0)->State.Points, (std::vector<TFixedPoint>{Px(100, 100), Px(150, 120)}));
    EXPECT_EQ(Shape(1), kept);
    EXPECT_EQ(kept->State.Points, (std::vector<TFixedPoint>{Px(10, 10), Px(50, 50)}));

    // A shape with too few points is removed by identity, whichever row is selected.
    Add(editor.line_radio);
    // Row 2 is the rectangle. The right click still removes only the new line, which has no
    // points, and leaves the first line current at row 0.
    editor.layer_list->setCurrentRow(2);
    Press({20, 20}, Qt::RightButton);
    ASSERT_EQ(design.LayerList.size(), 2u);
    EXPECT_EQ(Shape(1), kept);
    EXPECT_EQ(design.CurrentLayer, 0);
    EXPECT_EQ(editor.layer_list->currentRow(), 0);
}

TEST_F(ShapeEditorTest, AFinishedLineTakesItsPositionFromItsPoints) {
    // The position takes the smallest x and the smallest y over the points, even when they come
    // from different points: 60 / 320 = 18.75 % and 20 / 240 = 8.33 %.
    Placed(editor.line_radio, {{60, 100}, {150, 20}});
    EXPECT_DOUBLE_EQ(editor.sign_x->value(), 18.75);  // 60 / 320
    EXPECT_NEAR(editor.sign_y->value(), 8.333333, 1e-6);  // 20 / 240
    EXPECT_DOUBLE_EQ(Shape(0)->State.PosX, 18.75);
}

TEST_F(ShapeEditorTest, PlacingEndsWhenTheWindowClosesHidesOrLosesFocus) {
    enum class Leave { Close, Hide, Focus };
    for (Leave leave : {Leave::Close, Leave::Hide, Leave::Focus}) {
        design.Clear();
        editor.layer_list->SyncRows(-1);
        // Close and Hide leave the editor hidden, so the next pass shows it again.
        if (!editor.isVisible()) {
            editor.show();
            Settle();
        }
        // The editor is made active so that activating another window later is a real loss of
        // focus.
        QApplication::setActiveWindow(&editor);
        Add(editor.line_radio);
        Press({10, 10});
        Press({80, 10});
        ASSERT_TRUE(editor.PointerHeld());
        // A plain window destroyed at the end of each pass; only the Focus case shows it.
        QWidget other;
        switch (leave) {
            case Leave::Close: editor.close(); break;
            case Leave::Hide: editor.hide(); break;
            case Leave::Focus:
                other.show();
                QApplication::setActiveWindow(&other);
                // Settle lets the change of active window reach the editor.
                Settle();
                break;
        }
        const int at = static_cast<int>(leave);
        EXPECT_FALSE(editor.Placing()) << at;
        EXPECT_FALSE(editor.PointerHeld()) << at;
        ASSERT_EQ(design.LayerList.size(), 1u);
        EXPECT_FALSE(Shape(0)->Creating);
        // In each case the two placed points are kept and the line is finished, not discarded.
        EXPECT_EQ(Shape(0)->State.Points, (std::vector<TFixedPoint>{Px(10, 10), Px(80, 10)})) << at;
        // Closing also hides every handle.
        if (leave == Leave::Close) {
            EXPECT_FALSE(Shape(0)->ShowHandles);
        }
    }
}

TEST_F(ShapeEditorTest, TheHintIsShownOnceAfterAdd) {
    Add(editor.line_radio);
    // The canvas image before the first move after Add, when the hint is drawn.
    const QImage before = editor.display->frame();
    QTest::mouseMove(editor.display, View({30, 30}));
    EXPECT_TRUE(TADD_SIGN_FORM::HintShown());
    EXPECT_NE(editor.display->frame(), before);  // written over the canvas
    EXPECT_EQ(state.FrameBitmap, before);        // not into the frame
    // The right click ends placing with no points, so the line is discarded, and the refresh
    // redraws the plain frame.
    Press({30, 30}, Qt::RightButton);
    EXPECT_EQ(editor.display->frame(), state.FrameBitmap);  // gone at the next refresh
}

TEST_F(ShapeEditorTest, PressingSelectsWithinFivePixelsOfAnOutline) {
    Placed(editor.R_RADIO, {{100, 100}, {200, 160}});
    struct Case {
        QPoint press;
        bool selected;
    } cases[] = {
        {{150, 100}, true}, {{150, 104}, true}, {{150, 120}, false}, {{96, 130}, true}, {{90, 130}, false},
    };
    // The top edge is at y 100 and the left edge at x 100. A press 4 pixels off (y 104, x 96)
    // selects; one 20 inside (y 120) or 10 outside (x 90) does not.
    for (const auto& c : cases) {
        Press(c.press);
        EXPECT_EQ(Shape(0)->ShowHandles, c.selected) << c.press.x() << "," << c.press.y();
    }
    // Filled or not: the inside does not select.
    editor.R_FILL->setChecked(true);
    Press({150, 100});
    // The fill is confirmed on the layer first, so the inside press that follows tests a filled
    // rectangle.
    ASSERT_TRUE(Shape(0)->State.Filled);
    Press({150, 130});
    EXPECT_FALSE(Shape(0)->ShowHandles);
}

TEST_F(ShapeEditorTest, MovingAndReshaping) {
    struct Case {
        const char* name;
        QPoint from;
        std::vector<QPoint> through;
        Qt::KeyboardModifiers mods;
        std::vector<TFixedPoint> after;
    } cases[] = {
        // Pressing the side moves the whole shape.
        {"move", {80, 50}, {{90, 55}}, Qt::NoModifier, {Px(60, 55), Px(120, 55), Px(120, 105)}},
        // The first shifted move is the axis origin (no distance yet: y);
        // then x, the axis the pointer has gone further along.
        {"move with shift, mostly right", {80, 50}, {{84, 51}, {95, 53}}, Qt::ShiftModifier,
         {Px(61, 51), Px(121, 51), Px(121, 101)}},
        // Pressing a point's handle drags that point alone.
        {"reshape", {110, 50}, {{120, 40}}, Qt::NoModifier, {Px(50, 50), Px(120, 40), Px(110, 100)}},
        {"reshape with shift, mostly down", {110, 50}, {{111, 55}, {112, 70}}, Qt::ShiftModifier,
         {Px(50, 50), Px(110, 70), Px(110, 100)}},
    };
    // A plain move from (80, 50) to (90, 55) shifts every point by (10, 5). With Shift, the first
    // move to (84, 51) has no distance yet, so it is held to y (+1) and becomes the axis origin.
    // The second move is 11 right and 2 down from it, so it runs along x and the points end 11
    // right and 1 down.
    for (const auto& c : cases) {
        design.Clear();
        editor.layer_list->SyncRows(-1);
        Placed(editor.line_radio, {{50, 50}, {110, 50}, {110, 100}});
        // The press on the middle of the first side selects the line, so its handles show.
        Press({80, 50});  // select: handles show
        ASSERT_TRUE(Shape(0)->ShowHandles) << c.name;
        QTest::mouseMove(editor.display, View(c.from));  // hover decides what the press does
        Drag(c.from, c.through, c.mods);
        EXPECT_EQ(Shape(0)->State.Points, c.after) << c.name;
    }
}

TEST_F(ShapeEditorTest, ATurnedShapeMovesButItsPointsStay) {
    Placed(editor.line_radio, {{50, 50}, {110, 50}});
    Press({80, 50});
    Shape(0)->State.Angle = 30;  // as the rotation knob leaves it
    Shape(0)->State.AppliedAngle = 30;
    const auto points = Shape(0)->State.Points;
    QTest::mouseMove(editor.display, View({110, 50}));
    // The drag starts on the second point's handle; with the layer turned, the test expects the
    // points unchanged.
    Drag({110, 50}, {{120, 60}});
    EXPECT_EQ(Shape(0)->State.Points, points);
}

TEST_F(ShapeEditorTest, MovingOnAKeyMovesTheKeysPoints) {
    Placed(editor.line_radio, {{50, 50}, {110, 50}});
    // ADD_KEY adds one key and makes it the current one, index 0.
    ClickWidget(editor.ADD_KEY);
    ASSERT_EQ(Shape(0)->KeyCount(), 1);
    ASSERT_EQ(Shape(0)->State.KeyIndex, 0);
    Press({80, 50});
    QTest::mouseMove(editor.display, View({80, 50}));
    // Dragging the side 10 down writes the moved points into key 0.
    Drag({80, 50}, {{80, 60}});
    EXPECT_EQ(Shape(0)->Keys[0]->Points, (std::vector<TFixedPoint>{Px(50, 60), Px(110, 60)}));
}

TEST_F(ShapeEditorTest, LineOptionsExcludeEachOtherOnTheLayer) {
    Placed(editor.line_radio, {{10, 10}, {90, 10}, {90, 90}});
    // With the arrow on, fill is disabled. Turning Close on clears the arrow on both the control
    // and the layer, enables fill and colour, and disables the arrow size.
    editor.line_arrow->setChecked(true);
    EXPECT_TRUE(Shape(0)->State.Arrow);
    EXPECT_FALSE(editor.line_fill->isEnabled());
    editor.line_close->setChecked(true);
    EXPECT_FALSE(editor.line_arrow->isChecked());
    EXPECT_FALSE(Shape(0)->State.Arrow);
    EXPECT_TRUE(Shape(0)->State.Closed);
    EXPECT_TRUE(editor.line_fill->isEnabled());
    EXPECT_TRUE(editor.line_color->isEnabled());
    EXPECT_FALSE(editor.line_arrow_size->isEnabled());
    editor.line_fill->setChecked(true);
    editor.LINE_WIDTH->setValue(9);
    EXPECT_TRUE(Shape(0)->State.Filled);
    EXPECT_EQ(Shape(0)->State.LineWidth, 9);

    // A radio changes what is enabled and the next kind, never the layer.
    editor.R_RADIO->click();
    EXPECT_FALSE(editor.line_close->isEnabled());
    EXPECT_TRUE(editor.R_FILL->isEnabled());
    EXPECT_EQ(Shape(0)->ShapeKind, kShapeLine);

    // The colour swatches write the pen or the fill.
    editor.PickColor = [](const QColor&) -> std::optional<QColor> { return QColor(0x12, 0x34, 0x56); };
    ClickWidget(editor.DRAW_COLOR);
    EXPECT_EQ(Shape(0)->State.Color, ColorFromRgb(0x123456));
    EXPECT_EQ(editor.DRAW_COLOR->color(), ColorFromRgb(0x123456));
}

TEST_F(ShapeEditorTest, ShowingAShapeFillsThePanel) {
    // The kind and fill are set before placing, so the rectangle comes out filled; the arrow is
    // set the same way before the line.
    editor.R_RADIO->click();
    editor.R_FILL->setChecked(true);
    TSignLayer* rect = Placed(editor.R_RADIO, {{10, 10}, {90, 60}});
    editor.line_radio->click();
    editor.line_arrow->setChecked(true);
    Placed(editor.line_radio, {{10, 100}, {90, 100}});
    ASSERT_TRUE(Shape(0)->State.Arrow);
    // Row 1 is the rectangle. Selecting it sets the kind radio and fill from that layer, shows its
    // handles and hides the line's.
    editor.layer_list->setCurrentRow(1);
    EXPECT_EQ(design.CurrentLayer, 1);
    EXPECT_TRUE(editor.R_RADIO->isChecked());
    EXPECT_TRUE(editor.R_FILL->isChecked());
    EXPECT_TRUE(rect->ShowHandles);
    EXPECT_FALSE(Shape(0)->ShowHandles);
    editor.layer_list->setCurrentRow(0);
    EXPECT_TRUE(editor.line_radio->isChecked());
    EXPECT_TRUE(editor.line_arrow->isChecked());
}

TEST_F(ShapeEditorTest, ControlsHaveRolesAndNames) {
    struct Case {
        QWidget* w;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {editor.line_radio, QAccessible::RadioButton, "Line segment"},
        {editor.BZ_RADIO, QAccessible::RadioButton, "Curve"},
        {editor.R_RADIO, QAccessible::RadioButton, "Rectangle"},
        {editor.CIR_RADIO, QAccessible::RadioButton, "Circle"},
        {editor.ADD_Sign_BUTTON, QAccessible::Button, "Add"},
        {editor.okButton, QAccessible::Button, "Ok"},
        {editor.Opacity_JD, QAccessible::Slider, "Opacity"},
        {editor.Rotate_JD, QAccessible::Slider, "Rotate"},
        {editor.line_close, QAccessible::CheckBox, "Close"},
        {editor.DRAW_COLOR, QAccessible::Button, "Pen color"},
        {editor.LINE_WIDTH, QAccessible::SpinBox, "Line width"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.w);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->role(), c.role) << c.name;
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.name));
    }
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace {

TEST_F(ShapeEditorTest, DraggingOnTheEmptyCanvasDrawsAShapeAtOnce) {
    struct Case {
        const char* name;
        QRadioButton* TADD_SIGN_FORM::*radio;
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        std::vector<TFixedPoint> points;  // none: nothing drawn
    } cases[] = {
        {"rectangle", &TADD_SIGN_FORM::R_RADIO, {40, 30}, {120, 90}, Qt::NoModifier, {Px(40, 30), Px(120, 90)}},
        {"Shift: a square", &TADD_SIGN_FORM::R_RADIO, {40, 30}, {120, 90}, Qt::ShiftModifier,
         {Px(40, 30), Px(120, 110)}},
        {"ellipse", &TADD_SIGN_FORM::CIR_RADIO, {200, 150}, {150, 130}, Qt::NoModifier, {Px(200, 150), Px(150, 130)}},
        {"Shift: a circle", &TADD_SIGN_FORM::CIR_RADIO, {200, 150}, {150, 130}, Qt::ShiftModifier,
         {Px(200, 150), Px(150, 100)}},
        {"line", &TADD_SIGN_FORM::line_radio, {20, 200}, {300, 180}, Qt::NoModifier, {Px(20, 200), Px(300, 180)}},
        {"Shift: a level line", &TADD_SIGN_FORM::line_radio, {20, 200}, {300, 180}, Qt::ShiftModifier,
         {Px(20, 200), Px(300, 200)}},
        {"past the frame's edge: held on it", &TADD_SIGN_FORM::R_RADIO, {280, 200}, {340, 260}, Qt::NoModifier,
         {Px(280, 200), Px(319, 239)}},
        {"a curve is placed by clicks", &TADD_SIGN_FORM::BZ_RADIO, {40, 30}, {120, 90}, Qt::NoModifier, {}},
        {"a click draws nothing", &TADD_SIGN_FORM::R_RADIO, {40, 30}, {40, 30}, Qt::NoModifier, {}},
    };
    // Shift makes the far corner equally distant on both axes, using the larger distance. From
    // (40, 30) to (120, 90) is 80 across and 60 down, so the corner ends at (120, 110); 50 left
    // and 20 up from (200, 150) gives (150, 100). A shifted line keeps the start's y, and a point
    // past the frame is held at (319, 239), the last pixel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        design.Clear();
        editor.layer_list->SyncRows(-1);
        (editor.*c.radio)->click();
        // The drag runs from the press through its midpoint to the end point.
        Drag(c.from, {c.from + (c.to - c.from) / 2, c.to}, c.mods);
        Settle();
        EXPECT_FALSE(editor.Placing());
        // Curves are placed by clicks, and a press with no movement draws nothing, so both leave
        // the design empty.
        if (c.points.empty()) {
            EXPECT_TRUE(design.LayerList.empty());
            continue;
        }
        ASSERT_EQ(design.LayerList.size(), 1u);
        EXPECT_FALSE(Shape(0)->Creating);
        EXPECT_EQ(Shape(0)->State.Points, c.points);
        EXPECT_EQ(editor.layer_list->currentRow(), 0);
        // One drag, one step: undo takes the whole shape away.
        editor.UndoClick();
        EXPECT_TRUE(design.LayerList.empty());
    }
}

TEST_F(ShapeEditorTest, ADragOnAShapeMovesItInsteadOfDrawingAndSnaps) {
    struct Case {
        const char* name;
        QPoint to;  // the press is on the left edge at (40, 60)
        Qt::KeyboardModifiers mods;
        std::vector<TFixedPoint> points;
    } cases[] = {
        {"Alt: where the pointer puts it", {80, 70}, Qt::AltModifier, {Px(80, 40), Px(160, 100)}},
        {"its middle 2 px short of the centre line: onto it", {118, 60}, Qt::NoModifier, {Px(120, 30), Px(200, 90)}},
        {"the same with Alt: not snapped", {118, 60}, Qt::AltModifier, {Px(118, 30), Px(198, 90)}},
    };
    // The rectangle spans x 40 to 120. With Alt, a drag to (80, 70) moves it by (40, 10). Without
    // Alt, 78 right puts its middle at 158, 2 short of the frame's centre line at 160, so it snaps
    // to span 120 to 200; with Alt the same drag stops at 118 to 198.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        design.Clear();
        editor.layer_list->SyncRows(-1);
        TSignLayer* rect = Placed(editor.R_RADIO, {{40, 30}, {120, 90}});
        Drag({40, 60}, {(QPoint(40, 60) + c.to) / 2, c.to}, c.mods);
        ASSERT_EQ(design.LayerList.size(), 1u);
        EXPECT_EQ(rect->State.Points, c.points);
    }
}

TEST_F(ShapeEditorTest, TheHintSaysWhichKindsAreDrawnByDragging) {
    ASSERT_NE(editor.drawHint, nullptr);
    EXPECT_TRUE(editor.drawHint->isVisible());
    EXPECT_TRUE(editor.drawHint->text().contains(QStringLiteral("Drag")));
    EXPECT_TRUE(editor.drawHint->text().contains(QStringLiteral("right-click")));
    // The accessible name repeats the whole visible text.
    EXPECT_EQ(editor.drawHint->accessibleName(), editor.drawHint->text());
    // The height the label needs at its own width fits in its height, so the wrapped text is not
    // cut off.
    EXPECT_LE(editor.drawHint->heightForWidth(editor.drawHint->width()), editor.drawHint->height());
}

}  // namespace
}  // namespace corvane::test
