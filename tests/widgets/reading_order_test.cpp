// The Tab order in reading order: parts first, then rows, then left to
// right, over a small window of buttons created in a scrambled order.
#include "widgets/reading_order.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace corvane {
namespace {

QStringList Names(const std::vector<QWidget*>& order) {
    QStringList names;
    for (QWidget* w : order) names << w->objectName();
    return names;
}

QWidget* Make(QWidget* parent, const char* name, QRect where, Qt::FocusPolicy policy = Qt::TabFocus) {
    auto* b = new QPushButton(QString::fromLatin1(name), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(where);
    b->setFocusPolicy(policy);
    return b;
}

TEST(ReadingOrder, PartsThenRowsThenLeftToRight) {
    QWidget window;
    window.resize(400, 300);
    // Made bottom first, right before left.
    Make(&window, "ok", QRect(300, 270, 60, 20));
    Make(&window, "cancel", QRect(220, 270, 60, 20));
    Make(&window, "panelBottom", QRect(220, 200, 60, 20));
    Make(&window, "panelRight", QRect(320, 12, 60, 20));
    Make(&window, "panelLeft", QRect(220, 10, 60, 20));  // two pixels higher: the same row
    Make(&window, "play", QRect(10, 200, 40, 20));
    Make(&window, "noTab", QRect(60, 200, 40, 20), Qt::NoFocus);
    Make(&window, "stop", QRect(60, 230, 40, 20));
    auto* spin = new QSpinBox(&window);  // its inner line is reached through it
    spin->setObjectName(QStringLiteral("spin"));
    spin->setGeometry(220, 100, 60, 20);
    const std::vector<QRect> parts{QRect(0, 0, 200, 260), QRect(200, 0, 200, 260), QRect(0, 260, 400, 40)};
    EXPECT_EQ(Names(ReadingOrder(&window, parts)),
              (QStringList{"play", "stop", "panelLeft", "panelRight", "spin", "panelBottom", "cancel", "ok"}));
    // Without parts the whole window is read by rows.
    EXPECT_EQ(Names(ReadingOrder(&window, {})),
              (QStringList{"panelLeft", "panelRight", "spin", "play", "panelBottom", "stop", "cancel", "ok"}));

    SetReadingTabOrder(&window, parts);
    QStringList chain;
    QWidget* w = window.findChild<QWidget*>(QStringLiteral("play"));
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) w = w->nextInFocusChain();
        chain << w->objectName();
    }
    EXPECT_EQ(chain, (QStringList{"play", "stop", "panelLeft", "panelRight", "spin", "panelBottom", "cancel", "ok"}));
}

TEST(ReadingOrder, AStripWiderThanItsViewBelongsWhereItShows) {
    QWidget window;
    window.resize(400, 300);
    Make(&window, "above", QRect(10, 10, 60, 20));
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 100, 400, 100);
    area->setFocusPolicy(Qt::NoFocus);
    auto* strip = Make(nullptr, "strip", QRect(0, 0, 5000, 80));
    area->setWidget(strip);
    Make(&window, "below", QRect(10, 250, 60, 20));
    EXPECT_EQ(Names(ReadingOrder(&window, {QRect(0, 0, 400, 100), QRect(0, 100, 400, 100), QRect(0, 200, 400, 100)})),
              (QStringList{"above", "strip", "below"}));
}

}  // namespace
}  // namespace corvane
