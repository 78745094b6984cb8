/*
 * Each function reads one address from the Setup section through the shell's settings and passes
 * ReadString a built-in default; the three share no state and may be called in any order.
 */
#include "app/maker_links.h"

namespace corvane {

QString SupportMail(const ShellState& shell) {
    return shell.Setup().ReadString(kSetupSection, QStringLiteral("SupportMail"),
                                    QStringLiteral("support@corvane.example"));
}

QString ProductPage(const ShellState& shell) {
    return shell.Setup().ReadString(kSetupSection, QStringLiteral("ProductPage"),
                                    QStringLiteral("https://corvane.example/"));
}

QString LatestVersionPage(const ShellState& shell) {
    return shell.Setup().ReadString(kSetupSection, QStringLiteral("LatestVersionPage"),
                                    QStringLiteral("https://corvane.example/download/"));
}

}  // namespace corvane
