/*
 * Notes SIGINT or SIGTERM in a flag the recording loop polls. While a SavingGuard lives, the
 * handler itself removes temporaries and ends the process.
 */
#include "cli/interruption.h"

#include "platform/atomic_output_file.h"

#include <csignal>
#include <string>
#include <unistd.h>

namespace fw::cli {

namespace {

// The handler shares only these sig_atomic_t flags; gSignal is the last signal's number, 0 for
// none.
volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gSaving = 0;

void OnSignal(int signal) {
    gSignal = signal;
    if (gSaving) {
        RemoveOpenTemporaries();
        EndBySignal(signal);
    }
}

}  // namespace

Interrupted::Interrupted(int signal)
    : std::runtime_error(std::string("interrupted by ") +
                         (signal == SIGINT ? "SIGINT" : "SIGTERM") + "; nothing was written"),
      signal_(signal) {}

void InstallInterruptionHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ThrowIfInterrupted() {
    if (gSignal) throw Interrupted(gSignal);
}

void EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // Reached only if the default action returns; 128 plus the number is the usual shell status,
    // 130 for SIGINT.
    _exit(128 + signal);
}

SavingGuard::SavingGuard() {
    gSaving = 1;
    // A signal that came just before is acted on now.
    if (gSignal) {
        RemoveOpenTemporaries();
        EndBySignal(gSignal);
    }
}

SavingGuard::~SavingGuard() {
    gSaving = 0;
}

}  // namespace fw::cli
