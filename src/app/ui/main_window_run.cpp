// The run: opens the output window, where the conversion is set up and
// started.
#include "app/ui/main_window.h"
#include "app/ui/window_base.h"

namespace corvane {

void TForm1::RUN_ButtonClick() {
    if (!OutPut_form) return;
    CentreOnScreen(OutPut_form);
    OutPut_form->exec();
}

}  // namespace corvane
