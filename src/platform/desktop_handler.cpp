#include "platform/desktop_handler.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <utility>

namespace corvane {

namespace {

// xdg-open started on the target; null when there is none or it did not
// start.
QProcess* StartHandler(const QString& target) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty() || target.isEmpty()) return nullptr;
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
        return nullptr;
    }
    return process;
}

bool Took(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The opened program runs in the foreground: it is the user's now. Deleting
// the QProcess would kill it, so the object goes when it ends.
void LetRun(QProcess* process) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

}  // namespace

bool OpenWithDesktopHandler(const QString& target, int graceMs) {
    QProcess* process = StartHandler(target);
    if (!process) return false;
    if (process->waitForFinished(graceMs)) {
        const bool taken = Took(*process);
        delete process;
        return taken;
    }
    LetRun(process);
    return true;
}

void OpenWithDesktopHandlerAsync(const QString& target, std::function<void(bool)> taken, int graceMs) {
    QProcess* process = StartHandler(target);
    if (!process) {
        taken(false);
        return;
    }
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(taken));
    QObject::connect(process, &QProcess::finished, process, [process, answer] {
        if (*answer) std::exchange(*answer, nullptr)(Took(*process));
        process->deleteLater();
    });
    QTimer::singleShot(graceMs, process, [answer] {
        if (*answer) std::exchange(*answer, nullptr)(true);
    });
}

}  // namespace corvane
