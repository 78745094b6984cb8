#include "platform/qt_messages.h"

namespace corvane {

namespace {

QtMessageHandler previousHandler = nullptr;

void FilteringHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (IsQtStartupNoise(type, message)) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

bool IsQtStartupNoise(QtMsgType type, const QString& message) {
    // Only the notice that Qt chose a fallback folder by itself; a runtime
    // folder with wrong owner or permissions is a real warning and stays.
    return type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void SilenceQtStartupNoise() {
    const QtMessageHandler previous = qInstallMessageHandler(FilteringHandler);
    // A second call must not make the filter its own successor.
    if (previous != FilteringHandler) previousHandler = previous;
}

}  // namespace corvane
