// corvane-cli: the watermarking engine without windows, for scripts,
// servers and batch schedulers.
#include "cli/commands.h"
#include "media/media_check.h"
#include "platform/qt_messages.h"
#include "platform/terminal_text.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringDecoder>

#include <cstdio>
#include <cstring>

namespace {

void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "Usage: corvane-cli COMMAND [OPTIONS] [FILE...]\n"
                 "       corvane-cli --help | --version\n"
                 "\n"
                 "Stamps watermark designs into video files without opening a window.\n"
                 "\n"
                 "Commands:\n");
    for (const corvane::cli::Command& c : corvane::cli::Commands()) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\nSee docs/cli.md for every command and its options.\n");
}

// Qt turns arguments into text as UTF-8; a name whose bytes are not UTF-8
// would come out changed and then name no file. Such a name is refused with
// its bytes shown, rather than reported later as an unreadable file.
bool IsUtf8(const char* bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString.
    const QString text = decoder.decode(QByteArrayView(bytes));
    return !decoder.hasError();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return 2;
    }
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        PrintHelp(stdout);
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        if (IsUtf8(argv[i])) continue;
        std::fprintf(stderr,
                     "corvane-cli: %s: the name is not valid UTF-8 and cannot be used; rename the file (or folder) "
                     "to a UTF-8 name\n",
                     corvane::TerminalSafe(QByteArrayView(argv[i])).constData());
        return 1;
    }
    // Rendering text needs fonts through QtGui, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Scripts read standard error for real trouble; Qt's start-up notices
    // (no XDG_RUNTIME_DIR under cron or on a cluster node) are not.
    corvane::SilenceQtStartupNoise();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-cli"));
    QCoreApplication::setApplicationVersion(corvane::ProgramVersion());

    if (std::strcmp(first, "--version") == 0) {
        std::printf("corvane-cli %s\n%s\n", qPrintable(corvane::ProgramVersion()), qPrintable(corvane::MediaVersionText()));
        return 0;
    }
    const QStringList args = QCoreApplication::arguments().mid(2);
    for (const corvane::cli::Command& c : corvane::cli::Commands())
        if (std::strcmp(c.name, first) == 0) return c.run(args);
    std::fprintf(stderr, "corvane-cli: unknown command '%s' (try --help)\n",
                 corvane::TerminalSafe(QByteArrayView(first)).constData());
    return 2;
}
