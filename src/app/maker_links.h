#pragma once
// The maker's addresses that the Help menu and the about window hand to the
// desktop. They are settings (keys in section "Setup") so that a packager
// can point them at a real site; the defaults are placeholders.

#include "app/shell_state.h"

namespace corvane {

QString SupportMail(const ShellState& shell);        // key SupportMail
QString ProductPage(const ShellState& shell);        // key ProductPage
QString LatestVersionPage(const ShellState& shell);  // key LatestVersionPage

}  // namespace corvane
