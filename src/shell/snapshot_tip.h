#pragma once
// TForm15: the small tip that follows a snapshot, telling where the picture
// went, with a check box to stop showing it.

#include "app/shell_state.h"
#include "widgets/window_base.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace corvane {

class TForm15 : public TSkinWindow {
    Q_OBJECT
public:
    // The check box writes SnapTips into shell's settings file.
    explicit TForm15(ShellState& shell, QWidget* parent = nullptr);

    void CheckBox1Click();
    void Button1Click();

    QLabel* successLabel = nullptr;
    QLabel* hintLabel = nullptr;
    QLabel* hintFolderLabel = nullptr;
    QCheckBox* showAgainCheck = nullptr;
    QPushButton* okButton = nullptr;

private:
    ShellState& shell_;
};

}  // namespace corvane
