// The main window from the keyboard: menu mnemonics, the shortcuts shown in
// the menus and in tool tips, Space for the player, and Tab in reading
// order (the job side top to bottom, then the preview side).
#include "shell/main_window.h"

#include "app/list_geometry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>

namespace corvane {

namespace {

QString KeyText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

bool TextFieldHasFocus() {
    const QWidget* w = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

}  // namespace

void TForm1::SetUpKeyboard() {
    // Mnemonics in the titles; a screen reader reads the plain words.
    for (QMenu* menu : {fileMenu, editMenu, toolsMenu, helpMenu}) {
        const QString plain = menu->title();
        menu->setTitle(QLatin1Char('&') + plain);
        menu->setAccessibleName(plain);
    }

    const std::pair<QAction*, QKeySequence> shortcuts[] = {
        {addFilesAction, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {AddFolder1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {Remove1, QKeySequence(Qt::Key_Delete)},
        {openDesignAction, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {saveDesignAction, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {StartWatermarking1, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {HelpContent1, QKeySequence(Qt::Key_F1)},
        {Close2, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& [action, keys] : shortcuts) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The window holds them too, so that they work with every menu shut.
        addAction(action);
    }

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setObjectName(QStringLiteral("playPauseShortcut"));
    connect(space, &QShortcut::activated, this, [this] { PlayPauseKey(); });

    // Tool tips: the name, and the key where there is one.
    const auto tip = [](QWidget* w, const QString& name, const QKeySequence& keys = {}) {
        w->setToolTip(keys.isEmpty() ? name : name + QStringLiteral(" (") + KeyText(keys) + QLatin1Char(')'));
    };
    tip(ADD_Button, QStringLiteral("Add Video"), addFilesAction->shortcut());
    tip(DELETE_Button, QStringLiteral("Remove"), Remove1->shortcut());
    tip(clear_button, QStringLiteral("Clear"));
    tip(RUN_Button, QStringLiteral("RUN"), StartWatermarking1->shortcut());
    tip(Play_Button, QStringLiteral("Play"), space->key());
    tip(Pause_Button, QStringLiteral("Pause"), space->key());
    tip(Stop_Button, QStringLiteral("Stop"));
    tip(snap_button, QStringLiteral("Snapshot"));
    tip(snot_button, QStringLiteral("Snapshot menu"));
    tip(EFFECT_BUTTON, QStringLiteral("Effects"));
    tip(SOUND_button, QStringLiteral("Sound"));
    tip(Mute_button, QStringLiteral("Mute"));

    // The mute button lies under the sound button until sound is turned
    // off; a Tab stop there would show the focus on nothing.
    if (SOUND_button->isVisibleTo(this) || !Mute_button->isVisibleTo(this)) Mute_button->setFocusPolicy(Qt::NoFocus);

    // Reading order: the job side top to bottom, then the preview side.
    const QWidget* order[] = {ADD_Button,      DELETE_Button,   clear_button,     jobListView,
                              openOutputFolderButton, latestVersionButton, settingButton, Play_Button,
                              Pause_Button,    Stop_Button,     snap_button,      snot_button,
                              EFFECT_BUTTON,   SOUND_button,    Mute_button,      ADD_TEXT_BUTTON,
                              ADD_IMAGE_BUTTON, ADD_SIGN_BUTTON, RUN_Button};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));

    connect(jobListView, &TJobListView::stepped, this, [this](int delta) {
        const int n = static_cast<int>(jobs_.JobList.size());
        if (n == 0) return;
        const int row = std::clamp(jobs_.CurrentJob + delta, 0, n - 1);
        SelectRow(row);
        // Keep the row in sight.
        const int top = row * list_view::kRowPitch, bottom = top + list_view::kRowPitch;
        if (top < jobListScrollBar->value()) jobListScrollBar->setValue(top);
        else if (bottom > jobListScrollBar->value() + jobListView->height())
            jobListScrollBar->setValue(bottom - jobListView->height());
    });
}

void TForm1::PlayPauseKey() {
    // Space belongs to a text field that has the focus.
    if (TextFieldHasFocus()) return;
    if (Play_Button->isVisible() && Play_Button->isEnabled()) Play_Button->AccessiblePress();
    else if (Pause_Button->isVisible() && Pause_Button->isEnabled()) Pause_Button->AccessiblePress();
}

}  // namespace corvane
