#include "platform/qt_messages.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace corvane {
namespace {

QStringList received;
void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { received << message; }

// Only Qt's notice of a missing XDG_RUNTIME_DIR is dropped; every other
// message reaches the handler that was there before, in order.
TEST(QtMessagesTest, DropsTheRuntimeNoticeAndPassesEverythingElse) {
    received.clear();
    const QtMessageHandler saved = qInstallMessageHandler(Collect);
    SilenceQtStartupNoise();
    SilenceQtStartupNoise();  // twice must not loop or lose the first handler
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-ann'");
    qWarning("QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of 0700");
    qWarning("QFont::setPixelSize: Pixel size <= 0 (0)");
    qInfo("QStandardPaths: XDG_RUNTIME_DIR not set, said as information");
    qInstallMessageHandler(saved);
    EXPECT_EQ(received, (QStringList{
                            QStringLiteral("QStandardPaths: wrong permissions on runtime directory /run/user/1000, "
                                           "0755 instead of 0700"),
                            QStringLiteral("QFont::setPixelSize: Pixel size <= 0 (0)"),
                            QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, said as information"),
                        }));
}

}  // namespace
}  // namespace corvane
