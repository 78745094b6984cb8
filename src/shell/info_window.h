#pragma once
// TINFO_form: the read-only video information window of the selected job.
// Each time it is shown it opens the job's file with the main window's
// decoder and fills its twelve fields; closing it closes the decoder.

#include "app/job_list.h"
#include "widgets/picture_button.h"
#include "widgets/window_base.h"

#include <QLineEdit>

namespace corvane {

class FFDecoder;

class TINFO_form : public TSkinWindow {
    Q_OBJECT
public:
    TINFO_form(const Jobs& jobs, FFDecoder& decoder, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* edit5 = nullptr;
    QLineEdit* edit6 = nullptr;
    QLineEdit* edit7 = nullptr;
    QLineEdit* edit8 = nullptr;
    QLineEdit* edit9 = nullptr;
    QLineEdit* edit10 = nullptr;
    QLineEdit* edit11 = nullptr;
    QLineEdit* edit12 = nullptr;
    QLineEdit* edit13 = nullptr;
    TQuenButton* ok_BUTTON = nullptr;

    // Fills the fields from the current job; false (and the window closes)
    // when its file cannot be opened.
    bool FormActivate();
    void FormClose();
    void ok_BUTTONClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    const Jobs& jobs_;
    FFDecoder& decoder_;
};

}  // namespace corvane
