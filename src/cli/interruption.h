#pragma once
// SIGINT and SIGTERM end a conversion cleanly. While frames are recorded the signal is only noted
// and the recording loop stops at the next frame, so every temporary is removed on the way out;
// while a file is being written (no loop to stop) the handler removes the temporaries itself and
// the signal then ends the process as it would have.

#include <stdexcept>

namespace fw::cli {

// The conversion was ended by a signal; Signal() is its number.
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signal);
    int Signal() const { return signal_; }

private:
    int signal_;
};

// Installs the handlers (once, at start).
void InstallInterruptionHandlers();

// Throws Interrupted when a signal came since the handlers were installed.
void ThrowIfInterrupted();

// Ends the process by the signal with its default action (after the cleanup).
[[noreturn]] void EndBySignal(int signal);

// While one lives, a signal removes every temporary of the process not yet in its target's place
// (RemoveOpenTemporaries), then ends the process. One at a time.
class SavingGuard {
public:
    SavingGuard();
    ~SavingGuard();
    SavingGuard(const SavingGuard&) = delete;
    SavingGuard& operator=(const SavingGuard&) = delete;
};

}  // namespace fw::cli
