/*
 * Builds the About window's labels at fixed places and an OK button that closes it. The support
 * address and home page labels are made into links by installing the window as their event filter,
 * which turns a mouse release on either into opening a mail or a web address through the desktop.
 * The version label shows ProgramVersion().
 */
#include "options/ui/about_window.h"

#include "app/maker_links.h"
#include "platform/version.h"
#include "widgets/skin.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace corvane {

namespace {
// Each label gets an object name, a fixed geometry, a Liberation Sans font of the given pixel size
// and its colour through the WindowText role.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int px,
                  const QColor& color, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}
}  // namespace

TABOUT_Form::TABOUT_Form(const ShellState& shell, QWidget* parent)
    : TSkinWindow(QStringLiteral("ABOUT_Form"), QStringLiteral("About"), QSize(408, 233), parent) {
    setBackground(skin::DialogBackground(size(), QStringLiteral("Corvane")));
    const QColor text = skin::palette::kText;
    const QColor muted = skin::palette::kMutedText;
    // The colour of the two link labels.
    const QColor teal(0x00, 0x80, 0x80);
    Edition = MakeLabel(this, "Edition", QStringLiteral("Professional"), {290, 18, 104, 20}, 12, skin::palette::kAccent,
                        true);
    Edition->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Version: "), {24, 74, 80, 20}, 13, muted);
    ver = MakeLabel(this, "ver", ProgramVersion(), {110, 74, 200, 20}, 13, text, true);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Support:"), {24, 100, 80, 20}, 13, muted);
    Label5 = MakeLabel(this, "Label5", SupportMail(shell), {110, 100, 280, 20}, 13, teal);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("HomePage:"), {24, 126, 80, 20}, 13, muted);
    Label4 = MakeLabel(this, "Label4", ProductPage(shell), {110, 126, 280, 20}, 13, teal);
    // Only these two labels act as links.
    for (QLabel* link : {Label5, Label4}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Copyright \u00A9 2026 Corvane developers. All rights reserved."),
                       {24, 160, 360, 20}, 11, muted);
    ok_BUTTON = new TQuenButton(this);
    ok_BUTTON->setObjectName(QStringLiteral("ok_BUTTON"));
    ok_BUTTON->setPicture(skin::ButtonStrip({{80, 28}, QStringLiteral("Ok"), skin::Glyph::None, skin::Tone::Dialog}));
    ok_BUTTON->move(312, 193);
    connect(ok_BUTTON, &TQuenButton::clicked, this, &TABOUT_Form::ok_BUTTONClick);
}

void TABOUT_Form::ok_BUTTONClick() { close(); }

// The label's text is used as the address after "mailto:".
void TABOUT_Form::Label5Click() { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + Label5->text())); }

// fromUserInput lets an address without a scheme still open as a web page.
void TABOUT_Form::Label4Click() { QDesktopServices::openUrl(QUrl::fromUserInput(Label4->text())); }

// Acts on release, and still hands the event to the base filter rather than consuming it.
bool TABOUT_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label5) Label5Click();
        if (watched == Label4) Label4Click();
    }
    return TSkinWindow::eventFilter(watched, event);
}

}  // namespace corvane
