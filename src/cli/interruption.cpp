#include "cli/interruption.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace fw::cli {

namespace {

volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gSaving = 0;
// The work file being written: folder and name, kept in fixed buffers for the handler.
char gFolder[4096];
char gName[256];

// Async-signal-safe: only system calls and plain loops.
void RemoveWorkFiles() {
    const int dir = ::open(gFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::unlinkat(dir, gName, 0);
    const size_t nameLength = std::strlen(gName);
    alignas(8) char buffer[4096];
    while (true) {
        const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long offset = 0; offset < got;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            unsigned short length = 0;
            std::memcpy(&length, buffer + offset + 16, sizeof length);
            const char* entry = buffer + offset + 19;
            if (entry[0] == '.' && std::strncmp(entry + 1, gName, nameLength) == 0 &&
                entry[1 + nameLength] == '.')
                ::unlinkat(dir, entry, 0);
            offset += length;
        }
    }
    ::close(dir);
}

void OnSignal(int signal) {
    gSignal = signal;
    if (gSaving) {
        RemoveWorkFiles();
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
    _exit(128 + signal);
}

SavingGuard::SavingGuard(const std::filesystem::path& work) {
    const std::string folder =
        work.has_parent_path() ? work.parent_path().string() : std::string(".");
    const std::string name = work.filename().string();
    if (folder.size() >= sizeof gFolder || name.size() >= sizeof gName) return;
    std::memcpy(gFolder, folder.c_str(), folder.size() + 1);
    std::memcpy(gName, name.c_str(), name.size() + 1);
    gSaving = 1;
    // A signal that came just before is acted on now.
    if (gSignal) {
        RemoveWorkFiles();
        EndBySignal(gSignal);
    }
}

SavingGuard::~SavingGuard() {
    gSaving = 0;
}

}  // namespace fw::cli
