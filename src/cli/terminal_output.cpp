/*
 * Prints command text and complaints through TerminalSafe with line breaks kept. WriteRaw sends
 * text unfiltered; both writers flush stdout immediately.
 */
#include "cli/terminal_output.h"

#include "platform/terminal_text.h"

#include <cstdio>

namespace corvane::cli {

void Complain(const char* command, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", command, TerminalSafe(QByteArrayView(text.toUtf8()), LineBreaks::Keep).constData());
}

// Flushing keeps stdout in step with complaints written to stderr.
void WriteRaw(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Write(const QString& text) { WriteRaw(TerminalSafe(text, LineBreaks::Keep)); }

}  // namespace corvane::cli
