/*
 * Returns the version text the build defines; compiling stops when the build leaves it out.
 */
#include "platform/version.h"

#ifndef CORVANE_VERSION
#error "the build defines CORVANE_VERSION from the project version"
#endif

namespace corvane {

QString ProgramVersion() { return QStringLiteral(CORVANE_VERSION); }

}  // namespace corvane
