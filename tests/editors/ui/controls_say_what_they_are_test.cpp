// Controls that say what they are, in every editor and the style dialog:
// each control a user can reach has an accessible name, each box a caption
// or a tool tip saying the same, Tab goes through them in reading order,
// and numbers and list entries show whole.
#include "editor_fixture.h"

#include "fixtures/tab_walk.h"
#include "widgets/reading_order.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolTip>

namespace corvane::test {
namespace {

class ControlsTest : public AllEditorsTest {
protected:
    // What a user operates: buttons, boxes, lists, knobs, the strip; not
    // the inner parts of a control (a box's line, a list's scroll bars).
    static bool IsControl(QWidget* w) {
        if (qobject_cast<QScrollBar*>(w)) return false;
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                                            qobject_cast<QComboBox*>(w->parentWidget())))
            return false;
        return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
               qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
               qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w) ||
               qobject_cast<TQuenButton*>(w);
    }
    static bool IsBox(QWidget* w) {
        return qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
               (qobject_cast<QLineEdit*>(w) && IsControl(w));
    }
    static QString Plain(QString caption) { return caption.remove(QLatin1Char('&')).remove(QLatin1Char(':')); }

    std::vector<std::pair<const char*, QWidget*>> Windows() {
        return {{"text editor", &editor}, {"image editor", &imageEditor}, {"shape editor", &shapeEditor},
                {"style dialog", &dialog}};
    }
};

TEST_F(ControlsTest, EveryControlHasANameAndEveryBoxACaptionOrToolTipSayingIt) {
    UseClip("h264_aac.mp4");
    for (const auto& [window, w] : Windows()) {
        SCOPED_TRACE(window);
        w->show();
        Settle();
        // Captions that are labels with a buddy: the box they name.
        std::map<QWidget*, QString> captions;
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->buddy()) captions[label->buddy()] = Plain(label->text());
        int controls = 0;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // A list's popup is a window of its own.
            if (!IsControl(c) || c->window() != w) continue;
            ++controls;
            SCOPED_TRACE(c->objectName().toStdString() + " " + c->metaObject()->className());
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            ASSERT_NE(a, nullptr);
            // Qt reads a list by its current item; what it is is its name.
            const QString name = qobject_cast<QComboBox*>(c) ? c->accessibleName() : a->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty());
            if (!IsBox(c)) continue;
            const bool captioned = captions.count(c) && captions[c] == name;
            EXPECT_TRUE(captioned || c->toolTip().startsWith(name))
                << "name '" << name.toStdString() << "', tip '" << c->toolTip().toStdString() << "'";
        }
        EXPECT_GT(controls, 10);
        w->hide();
    }
}

TEST_F(ControlsTest, BoxesNamedAsTheIssueOfUnlabelledNumbersAsked) {
    // The boxes that show only a number or an item say what they are.
    const struct {
        QWidget* box;
        const char* says;
    } cases[] = {
        {editor.ROTATE_X, "Turns"},
        {editor.TITLE_box, "Layout"},
        {editor.bandLengthBox, "Scroll length"},
        {editor.scrollSpeedBox, "Scroll speed"},
        {editor.scrollDirectionBox, "Scroll direction"},
        {editor.positionX, "Position X"},
        {editor.scrollLoopCheck, "Loop"},
        {editor.fadeInCheck, "Fade in"},
        {editor.fadeOutCheck, "Fade out"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.box->toolTip(), QLatin1String(c.says));
        EXPECT_EQ(c.box->accessibleName(), QLatin1String(c.says));
    }
}

TEST_F(ControlsTest, TheStyleDialogsShortCaptionsSpellThemselvesOut) {
    const struct {
        QPoint at;
        const char* spelled;
    } cases[] = {
        {{120, 112}, "Character spacing"}, {{220, 112}, "Width scale"}, {{220, 140}, "Height scale"},
        {{100, 308}, "Arc radius X"},      {{100, 340}, "Arc radius Y"}, {{5, 5}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TTEXT_setup_Form::CaptionToolTip(c.at), QLatin1String(c.spelled)) << c.at.x();
    // The pointer over one shows it.
    dialog.show();
    Settle();
    QHelpEvent help(QEvent::ToolTip, QPoint(120, 112), dialog.mapToGlobal(QPoint(120, 112)));
    QApplication::sendEvent(&dialog, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Character spacing"));
    QToolTip::hideText();
}

// Tab from the first control reaches every enabled control once, in the
// order the eye reads the window.
TEST_F(ControlsTest, TabGoesThroughTheTextEditorInReadingOrder) {
    UseClip("h264_aac.mp4", 2000000);
    Open();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    Click(editor.ADD_TEXT_BUTTON);
    Settle();
    const QStringList visited = TabWalk(editor.JD_Button);
    const QStringList expected{
        "JD_Button",     "Play_Button",    "Stop_Button",   "speed_box",      "Font_Button",     "Memo1",
        "Opacity_JD",    "Rotate_JD",      "ROTATE_X",      "TITLE_box",      "TITLE_JD",        "text_x",
        "text_y",        "scrollCheck",    "bandLengthBox", "scrollDirectionBox", "scrollSpeedBox", "scrollLoopCheck",
        "fadeInCheck",   "fadeOutCheck",   "AutoSizeCheck", "ADD_TEXT_BUTTON", "addChoices",     "lock_1",         "layer_list",
        "deleteButton",  "moveUpButton",   "moveDownButton", "ADD_KEY",       "fitButton",       "SEC_button",
        "TimeLine",      "undoButton",     "cancelButton",  "okButton"};
    // The alignment grid sits among them row by row; what matters is the
    // order of the rest and that none is missed.
    QStringList withoutGrid = visited;
    withoutGrid.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("align")); });
    EXPECT_EQ(withoutGrid.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(visited.size() - withoutGrid.size(), 9);
}

// Every window's chain holds each of its controls once, every button is a
// stop, and the style dialog (read as one part) is chained in reading order.
TEST_F(ControlsTest, EveryWindowChainsItsControlsInReadingOrder) {
    UseClip("h264_aac.mp4");
    for (const auto& [window, w] : Windows()) {
        SCOPED_TRACE(window);
        const std::vector<QWidget*> order = ReadingOrder(w, {});
        ASSERT_GT(order.size(), 5u);
        std::vector<QWidget*> chain;
        QWidget* x = order.front();
        do {
            if ((x->focusPolicy() & Qt::TabFocus) && !x->focusProxy() && x->window() == w &&
                std::find(order.begin(), order.end(), x) != order.end())
                chain.push_back(x);
            x = x->nextInFocusChain();
        } while (x != order.front());
        EXPECT_EQ(std::set<QWidget*>(chain.begin(), chain.end()), std::set<QWidget*>(order.begin(), order.end()));
        EXPECT_EQ(chain.size(), order.size());
        if (w == &dialog) {
            EXPECT_TRUE(chain == order);
        }
        for (TQuenButton* b : w->findChildren<TQuenButton*>())
            EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->objectName().toStdString();
    }
}

TEST_F(ControlsTest, NumbersAndListEntriesShowWhole) {
    UseClip("h264_aac.mp4");
    const struct {
        const char* label;
        QLabel* shown;
        QWidget* knob;
        const char* widest;
    } numbers[] = {
        {"opacity", editor.opacityLabel, editor.Opacity_JD, "100"},
        {"rotation", editor.rotateLabel, editor.Rotate_JD, "360"},
        {"tile gap", editor.tileGapLabel, editor.TITLE_JD, "100"},
        {"image opacity", imageEditor.opacityLabel, imageEditor.Opacity_JD, "100"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.label);
        EXPECT_LE(n.shown->fontMetrics().horizontalAdvance(QLatin1String(n.widest)), n.shown->width());
        // Not under the knob at its furthest place.
        EXPECT_LT(n.knob->geometry().right(), n.shown->geometry().left());
        EXPECT_LE(n.shown->geometry().right(), editor.layer_list->geometry().left());
    }
    for (const auto& [window, w] : Windows()) {
        if (w == &dialog) continue;  // its typeface list names whatever fonts the machine has
        w->show();
        Settle();
        for (QComboBox* list : w->findChildren<QComboBox*>()) {
            SCOPED_TRACE(std::string(window) + " " + list->objectName().toStdString());
            EXPECT_GE(list->width(), list->sizeHint().width());
        }
        w->hide();
    }
}

}  // namespace
}  // namespace corvane::test
