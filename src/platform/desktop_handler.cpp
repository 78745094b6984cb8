#include "platform/desktop_handler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace corvane {

bool OpenWithDesktopHandler(const QString& target, int graceMs) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty() || target.isEmpty()) return false;
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({target});
    // Its complaints belong in the terminal, never in a box; nothing reads
    // its output, so a chatty handler in the foreground cannot fill a pipe.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (process->waitForFinished(graceMs)) {
        const bool taken = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return taken;
    }
    // The opened program runs in the foreground: it is the user's now.
    // Deleting the QProcess would kill it, so the object goes when it ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

}  // namespace corvane
