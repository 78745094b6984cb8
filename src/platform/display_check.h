#pragma once
// Tells, before any window toolkit is started, whether a desktop display can
// be reached, so that a start without one ends with a clear message instead
// of the toolkit aborting the process.

#include <QString>

namespace corvane {

// Empty when a display is there (or a Qt platform was chosen explicitly
// through QT_QPA_PLATFORM); otherwise a sentence saying what is missing.
QString MissingDisplayReason();

}  // namespace corvane
