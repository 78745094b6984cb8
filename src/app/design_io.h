#pragma once
// Opening a saved watermark design into the live one. The live design is
// replaced only when the whole file loaded: a file that does not parse, or
// that names a picture that cannot be read, leaves it untouched.

#include "layers/design.h"

#include <QString>

namespace corvane {

// Loads `path` and, on success, swaps its layers and effect values into
// `live` under live.Mutex (CurrentLayer becomes -1); the old layers are
// destroyed after the lock is let go. On failure returns false with the
// reason in *error (a syntax error names its line and column, a wrong
// value its place in the document).
bool OpenDesignInto(const QString& path, Design& live, QString* error);

}  // namespace corvane
