#pragma once
// Qt's own notices that mean nothing to a user of the command line. Under
// cron, in containers and on cluster nodes XDG_RUNTIME_DIR is unset, and Qt
// says so on every start ("QStandardPaths: XDG_RUNTIME_DIR not set,
// defaulting to ..."), burying the warnings that matter. Every other message,
// Qt's real warnings included, goes on to standard error as before.

#include <QString>
#include <QtGlobal>

namespace corvane {

// True for a message that is such a notice.
bool IsQtStartupNoise(QtMsgType type, const QString& message);

// Installs a message handler that drops the notices and hands every other
// message to the handler that was installed before. Call it before the
// application object is made (Qt speaks while it starts).
void SilenceQtStartupNoise();

}  // namespace corvane
