#pragma once
// The desktop's default handler for a file, a folder or an address: the
// xdg-open found on PATH, as Qt's desktop services would run it, but
// watched long enough to learn whether it refused.
//
// xdg-open answers quickly when it cannot open something (no program for
// the type, no desktop). When it can, it either hands the request to the
// desktop and ends with 0, or runs the chosen program in the foreground
// and stays until that program ends. So: ended with 0 = taken; ended
// otherwise, missing or not startable = refused; still running after the
// grace time = taken, and left to run on after this program ends.
//
// Threads: main thread. The blocking form waits at most graceMs; the other
// answers from the event loop, so that a window stays responsive while a
// handler that stays in the foreground is waited for.

#include <QString>

#include <functional>

namespace corvane {

inline constexpr int kDesktopHandlerGraceMs = 2000;

// target: a local path (given to the handler as it is) or an address.
bool OpenWithDesktopHandler(const QString& target, int graceMs = kDesktopHandlerGraceMs);
// The same without waiting: `taken` is called once, later (or at once when
// there is no handler to start).
void OpenWithDesktopHandlerAsync(const QString& target, std::function<void(bool taken)> taken,
                                 int graceMs = kDesktopHandlerGraceMs);

}  // namespace corvane
