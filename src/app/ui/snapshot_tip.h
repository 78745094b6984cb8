#pragma once
// TForm15: the small tip that follows a snapshot, telling where the picture
// went, with a check box to stop showing it.

#include "app/ui/window_base.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace corvane {

class TForm15 : public TSkinWindow {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace corvane
