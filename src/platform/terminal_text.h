#pragma once
// Text bound for a terminal. File names come from users and other programs,
// and a control character in one reaches a terminal as a command: ESC starts
// sequences that retitle the window, move the cursor or recolour what
// follows, CR and backspace overwrite what was printed. Such characters are
// shown as "\xHH" for each of their bytes instead, as bytes that are not
// UTF-8 are.
//
// Threads: pure functions, callable from any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace corvane {

enum class LineBreaks {
    Escape,  // a name: every control character is shown escaped, '\n' too
    Keep,    // text of several lines of our own: '\n' stays a line break
};

// Printable ASCII and well-formed UTF-8 of characters that are not controls
// pass unchanged; C0 controls (below 0x20), DEL, C1 controls (U+0080 to
// U+009F, which some terminals obey as ESC sequences) and bytes that are not
// well-formed UTF-8 become "\xHH" per byte ("\x1b", "\xc2\x9b", "\xff").
QByteArray TerminalSafe(QByteArrayView bytes, LineBreaks breaks = LineBreaks::Escape);
QString TerminalSafe(const QString& text, LineBreaks breaks = LineBreaks::Escape);

}  // namespace corvane
