#pragma once
// Ctrl+C and SIGTERM for the commands that write files: while an
// InterruptGuard lives, the two signals only set a flag, which the command
// polls to stop between two units of work and remove what it had not
// finished. Made before the first output name is claimed, so that no signal
// leaves a claimed or half-written file behind.

#include <atomic>
#include <csignal>

namespace corvane::cli {

class InterruptGuard {
public:
    InterruptGuard() {
        Flag().store(false);
        struct sigaction action {};
        action.sa_handler = &InterruptGuard::OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool Interrupted() { return Flag().load(); }

private:
    static std::atomic<bool>& Flag() {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static void OnSignal(int) { Flag().store(true); }

    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

}  // namespace corvane::cli
