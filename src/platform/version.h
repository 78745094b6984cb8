#pragma once
// The program's version. The build sets it once, from the project version,
// for both programs, the About window and the update check alike.

#include <QString>

namespace corvane {

// "5.3": the version as the update check compares it (a decimal number).
QString ProgramVersion();

}  // namespace corvane
