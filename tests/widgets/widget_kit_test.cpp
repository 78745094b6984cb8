// The shared widgets on their own: the picture button made from the skin,
// the knob slider's style and its requests, the frame view's fit, and the
// message boxes' answers.
#include "widgets/frame_view.h"
#include "widgets/knob_slider.h"
#include "widgets/message_boxes.h"
#include "widgets/picture_button.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace corvane {
namespace {

// The skin constructor takes a name, geometry, caption, glyph, tone and accessible name. Each cell
// is 40 x 20, so the picture is four of them, 160 x 20. The cases show that the accessible name
// falls back to the caption, while the tooltip comes only from an accessible name given
// explicitly.
TEST(PictureButton, TheSkinConstructorNamesPlacesAndPressesIt) {
    const struct {
        const char* what;
        QString caption;
        QString accessibleName;
        QString expectedName;
        QString expectedTip;
    } cases[] = {
        {"captioned, no own name", QStringLiteral("Add Video"), {}, QStringLiteral("Add Video"), {}},
        {"icon with a name", {}, QStringLiteral("Play"), QStringLiteral("Play"), QStringLiteral("Play")},
        {"caption and a longer name", QStringLiteral("Up"), QStringLiteral("Move up"), QStringLiteral("Move up"),
         QStringLiteral("Move up")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* b = new TQuenButton(&window, "button", QRect(12, 34, 40, 20), c.caption, skin::Glyph::Play,
                                  skin::Tone::Stage, c.accessibleName);
        EXPECT_EQ(b->objectName(), QStringLiteral("button"));
        EXPECT_EQ(b->geometry(), QRect(12, 34, 40, 20));
        EXPECT_EQ(b->Picture().size(), QSize(160, 20));  // four cells
        EXPECT_EQ(b->toolTip(), c.expectedTip);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), c.expectedName);

        // Pressing through accessibility clicks only a shown, enabled button.
        QSignalSpy clicks(b, &TQuenButton::clicked);
        // The window is not shown yet, so the button is hidden and the press action emits nothing.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks.count(), 0) << "hidden";
        window.show();
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks.count(), 1);
        b->setEnabled(false);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(clicks.count(), 1) << "disabled";
    }
}

// What one knob tells its window: presses, requested left edges, releases.
struct KnobLog {
    // The three signals are folded into one vector: -1 for a press, -2 for a release, and
    // otherwise the requested left edge. The edges requested here are track positions of 100 and
    // up, so they never collide with the markers.
    explicit KnobLog(TKnobSlider* knob) {
        QObject::connect(knob, &TKnobSlider::knobPressed, [this] { events.push_back(-1); });
        QObject::connect(knob, &TKnobSlider::moveRequested, [this](int left) { events.push_back(left); });
        QObject::connect(knob, &TKnobSlider::knobReleased, [this] { events.push_back(-2); });
    }
    std::vector<int> events;
};

TEST(KnobSlider, TheStyleSetsWhereTheKnobMayRestAndTheWidgetSpan) {
    QWidget window;
    const KnobTrack track{100, 200};
    TKnobSlider resting(&window, "resting", QStringLiteral("Seek"), track, 50,
                        KnobStyle{.restBeforeTrack = true, .filledToKnob = true});
    TKnobSlider plain(&window, "plain", QStringLiteral("Value"), track, 50, KnobStyle{.pageStep = 25});
    // restBeforeTrack lets the knob rest one step before the track, so its minimum is 99 rather
    // than 100; the maximum stays at the track's end either way.
    EXPECT_EQ(resting.minimum(), 99);
    EXPECT_EQ(plain.minimum(), 100);
    EXPECT_EQ(resting.maximum(), 200);
    // Both span the track plus the knob, from their least value.
    EXPECT_EQ(resting.geometry(), QRect(99, 50, 101 + 13, 14));
    EXPECT_EQ(plain.geometry(), QRect(100, 50, 101 + 13, 14));
    EXPECT_EQ(plain.pageStep(), 25);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Value"));
}

// With the default style a plain step is 1 and a page is 10 (150 page up asks for 160). Page down
// from 104 would be 94, so it is held at the track's start, 100. Each key still reports a press
// and a release, even when it asks for no move.
TEST(KnobSlider, KeysAskForOneStepWithinTheTrackAndNeverMoveTheKnobThemselves) {
    QWidget window;
    TKnobSlider knob(&window, "knob", QStringLiteral("Value"), KnobTrack{100, 200}, 0, KnobStyle{});
    const struct {
        const char* what;
        int from;
        Qt::Key key;
        std::vector<int> events;  // -1 press, -2 release, else a requested left edge
    } cases[] = {
        {"right", 150, Qt::Key_Right, {-1, 151, -2}},
        {"down", 150, Qt::Key_Down, {-1, 149, -2}},
        {"page up", 150, Qt::Key_PageUp, {-1, 160, -2}},
        {"page down near the start stops at it", 104, Qt::Key_PageDown, {-1, 100, -2}},
        {"home", 150, Qt::Key_Home, {-1, 100, -2}},
        {"end", 150, Qt::Key_End, {-1, 200, -2}},
        {"right at the end asks for nothing", 200, Qt::Key_Right, {-1, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        knob.setValue(c.from);
        KnobLog log(&knob);
        QTest::keyClick(&knob, c.key);
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(knob.value(), c.from);  // the window answers with setValue
        // disconnect drops every connection from the knob, the log's included. That way each
        // case's log, which dies at the end of the loop body, records only its own key.
        knob.disconnect();
    }
}

TEST(KnobSlider, ADragAsksOnlyForPlacesOnTheTrack) {
    QWidget window;
    window.resize(400, 100);
    TKnobSlider knob(&window, "knob", QStringLiteral("Value"), KnobTrack{100, 200}, 0, KnobStyle{});
    window.show();
    knob.setValue(190);
    KnobLog log(&knob);
    // x = 190 - 100 + 6 = 96 puts the press on the knob's centre. The first move, 10 pixels right,
    // asks for 200.
    const QPoint at(knob.value() - knob.minimum() + 6, 7);
    QTest::mousePress(&knob, Qt::LeftButton, {}, at);
    QTest::mouseMove(&knob, at + QPoint(10, 0));  // 200: the end, taken
    knob.setValue(200);
    QTest::mouseMove(&knob, at + QPoint(15, 0));  // 205: past the end, ignored
    QTest::mouseMove(&knob, at + QPoint(5, 0));   // 190 again
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, at + QPoint(5, 0));
    EXPECT_EQ(log.events, (std::vector<int>{-1, 200, 190, -2}));
    EXPECT_FALSE(knob.dragging());
}

// Groove presses centre the knob under the pointer: requested left = x - 6 + 100, held within
// 100..200. For example, x 86 gives 180, x 26 gives 120, x 2 gives 96 (held at 100) and x 112
// gives 206 (held at 200). At value 150 the knob covers x 50..62, so a press at 55 is on the knob
// and asks for nothing.
TEST(KnobSlider, APressOnTheGrooveAsksForTheKnobThereAndDragsOn) {
    QWidget window;
    window.resize(400, 100);
    // Track 100..200, the knob 13 wide: widget x = left - 100, centre + 6.
    TKnobSlider knob(&window, "knob", QStringLiteral("Value"), KnobTrack{100, 200}, 0, KnobStyle{});
    window.show();
    const struct {
        const char* what;
        int value;
        int x;  // the press, in the knob's pixels
        std::vector<int> events;
    } cases[] = {
        {"right of the knob", 120, 86, {-1, 180, -2}},
        {"left of the knob", 150, 26, {-1, 120, -2}},
        {"near the start: the track's end", 150, 2, {-1, 100, -2}},
        {"near the end: the track's end", 110, 112, {-1, 200, -2}},
        {"on the knob: only a drag", 150, 55, {-1, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        knob.setValue(c.value);
        KnobLog log(&knob);
        QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(c.x, 7));
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(c.x, 7));
        EXPECT_EQ(log.events, c.events);
        knob.disconnect();
    }
    // The press keeps dragging from the place it asked for.
    knob.setValue(120);
    KnobLog log(&knob);
    // The press at 86 asks for 180, and the window answers with setValue(180). Moving 4 pixels on
    // then asks for 184.
    QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(86, 7));
    knob.setValue(180);
    QTest::mouseMove(&knob, QPoint(90, 7));
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(90, 7));
    EXPECT_EQ(log.events, (std::vector<int>{-1, 180, 184, -2}));
}

QImage Flat(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The 100 x 100 view scales a 200 x 100 frame to 100 x 50, centred, which leaves black bands at y
// 0..24 and 75..99. A 10 x 5 frame scales up to the same 100 x 50, so y 20 is black and y 30 is
// red.
TEST(FrameView, AFrameIsFittedWithBlackAroundIt) {
    const struct {
        const char* what;
        QSize frame;
        QPoint inside, outside;
    } cases[] = {
        {"wide frame: bands above and below", {200, 100}, {50, 50}, {50, 10}},
        {"tall frame: bands left and right", {100, 200}, {50, 50}, {10, 50}},
        {"small frame grows to fit", {10, 5}, {50, 30}, {50, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFrameView view(nullptr, "view", QStringLiteral("Preview"));
        view.resize(100, 100);
        view.setFrame(Flat(c.frame, Qt::red));
        const QImage shown = view.grab().toImage();
        EXPECT_EQ(shown.pixel(c.inside), qRgb(255, 0, 0));
        EXPECT_EQ(shown.pixel(c.outside), qRgb(0, 0, 0));
    }
    // With no frame set, the view paints black.
    TFrameView empty(nullptr, "empty", QStringLiteral("Preview"));
    empty.resize(40, 30);
    EXPECT_EQ(empty.grab().toImage().pixel(20, 15), qRgb(0, 0, 0));
}

TEST(FrameView, AFramePresentedFromAnotherThreadIsShownByTheMainThread) {
    TFrameView view(nullptr, "view", QStringLiteral("Preview"));
    view.resize(100, 100);
    // Present is called 20 times from a thread that is not the GUI thread, and frame() then holds
    // only the last one. The painted view shows it only after the main thread has run its pending
    // events.
    std::thread player([&] {
        for (int i = 0; i < 20; ++i) view.Present(Flat({64, 64}, i < 19 ? Qt::blue : Qt::green));
    });
    player.join();
    EXPECT_EQ(view.frame().pixel(0, 0), qRgb(0, 255, 0));  // only the newest is kept
    QCoreApplication::processEvents();
    EXPECT_EQ(view.grab().toImage().pixel(50, 50), qRgb(0, 255, 0));
}

// Answers the next message box with the given button and records it.
struct BoxAnswer {
    // Filled in by the armed timer from whichever box it answers; the test reads them after the
    // box has closed.
    QMessageBox::StandardButton button;
    QString title, objectName;
    QMessageBox::StandardButtons offered;
    Qt::TextFormat format = Qt::AutoText;
    void Arm() {
        // A zero-delay single shot runs once the event loop turns, which happens while the message
        // box waits for its answer. It takes the first visible QMessageBox among the top-level
        // widgets, records it and clicks the chosen button.
        QTimer::singleShot(0, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                title = box->windowTitle();
                objectName = box->objectName();
                offered = box->standardButtons();
                format = box->textFormat();
                box->button(button)->click();
                return;
            }
        });
    }
};

TEST(MessageBoxes, TipsQuestionsOfferTheirPairAndSayWhichWasChosen) {
    const struct {
        const char* what;
        TipsAnswers answers;
        QMessageBox::StandardButton click;
        bool result;
        QMessageBox::StandardButtons offered;
    } cases[] = {
        {"Ok", TipsAnswers::OkCancel, QMessageBox::Ok, true, QMessageBox::Ok | QMessageBox::Cancel},
        {"Cancel", TipsAnswers::OkCancel, QMessageBox::Cancel, false, QMessageBox::Ok | QMessageBox::Cancel},
        {"Yes", TipsAnswers::YesNo, QMessageBox::Yes, true, QMessageBox::Yes | QMessageBox::No},
        {"No", TipsAnswers::YesNo, QMessageBox::No, false, QMessageBox::Yes | QMessageBox::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three empty fields are left for the timer to fill, and format keeps its AutoText
        // default until a box is found.
        BoxAnswer answer{c.click, {}, {}, {}};
        answer.Arm();
        // Ok and Yes give true, and Cancel and No give false. The title is always "Tips", and the
        // given name becomes the box's object name.
        EXPECT_EQ(AskTips(nullptr, QStringLiteral("Go on?"), c.answers, "GoOnQuestion"), c.result);
        EXPECT_EQ(answer.title, QStringLiteral("Tips"));
        EXPECT_EQ(answer.objectName, QStringLiteral("GoOnQuestion"));
        EXPECT_EQ(answer.offered, c.offered);
    }
    BoxAnswer note{QMessageBox::Ok, {}, {}, {}};
    note.Arm();
    ShowTips(nullptr, QStringLiteral("<b>not markup</b>"));
    EXPECT_EQ(note.objectName, QStringLiteral("TipsBox"));
    EXPECT_EQ(note.offered, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(note.format, Qt::PlainText);  // some texts come from outside
}

}  // namespace
}  // namespace corvane
