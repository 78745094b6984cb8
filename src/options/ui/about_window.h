#pragma once
// TABOUT_Form: the product's title, its version (which the update check
// reads as the local version), the maker's support address and home page as
// links, and the rights notice.

#include "app/shell_state.h"
#include "widgets/picture_button.h"
#include "widgets/window_base.h"

#include <QLabel>

namespace corvane {

class TABOUT_Form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TABOUT_Form(const ShellState& shell, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // "Version: "
    QLabel* ver = nullptr;     // the version text
    QLabel* Label2 = nullptr;  // "Support:"
    QLabel* Label5 = nullptr;  // support mail address, a link
    QLabel* Label3 = nullptr;  // "HomePage:"
    QLabel* Label4 = nullptr;  // home page address, a link
    QLabel* Label6 = nullptr;  // rights notice
    QLabel* Edition = nullptr;
    TQuenButton* ok_BUTTON = nullptr;

    void ok_BUTTONClick();
    void Label5Click();
    void Label4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvane
