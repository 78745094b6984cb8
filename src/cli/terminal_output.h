#pragma once
// What every corvane-cli command writes to the terminal. Names in the text
// (sources, outputs, reasons that quote them) may hold control characters,
// so Write and Complain show them escaped; only WriteRaw sends the cursor
// codes of a live progress display as they are. Main thread only.

#include <QString>

namespace corvane::cli {

// "<command>: <text>" on standard error, escaped; line breaks stay.
void Complain(const char* command, const QString& text);
// Text of our own on standard output, escaped; line breaks stay. Flushed.
void Write(const QString& text);
// Bytes for the terminal itself (cursor movement): nothing is escaped.
void WriteRaw(const QString& text);

}  // namespace corvane::cli
