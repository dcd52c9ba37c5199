#include "cli/output_file.h"

#include "cli/work_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::cli {

namespace fs = std::filesystem;

namespace {
std::runtime_error Failure(const std::string& what, const fs::path& path, int error) {
    return std::runtime_error(what + " \"" + path.string() + "\": " + std::strerror(error));
}
// Flushes the file at `path` to the disk; throws naming `shownAs` when the disk refuses it.
void SyncPath(const fs::path& path, const fs::path& shownAs) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot write", shownAs, errno);
    const bool synced = ::fsync(fd) == 0;
    const int reason = errno;
    ::close(fd);
    if (!synced) throw Failure("cannot write", shownAs, reason);
}
}  // namespace

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
    std::string pattern = WorkPattern(target_);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw Failure("cannot write beside", target_, errno);
    // mkstemp makes the file private; the result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    work_ = pattern;
}

OutputFile::~OutputFile() {
    if (!work_.empty()) {
        std::error_code ignored;
        fs::remove(work_, ignored);
    }
}

void OutputFile::Write(const std::vector<std::uint8_t>& bytes) {
    WriteWholeFile(work_, bytes.data(), bytes.size(), target_);
}

std::uintmax_t OutputFile::Commit() {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(work_, error);
    if (error) throw Failure("cannot write", target_, error.value());
    // On the disk before it takes the older file's name, so that a crash of the machine leaves
    // the one or the other whole.
    SyncPath(work_, target_);
    if (::rename(work_.c_str(), target_.c_str()) != 0)
        throw Failure("cannot put in place", target_, errno);
    work_.clear();
    // The rename itself is kept by syncing the folder; a folder that cannot be synced (some file
    // systems refuse) leaves the file written all the same.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return size;
}

void WriteWholeFile(const fs::path& path, const std::uint8_t* bytes, std::size_t size,
                    const fs::path& shownAs) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) throw Failure("cannot write", shownAs, errno);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int reason = wrote < 0 ? errno : ENOSPC;
            ::close(fd);
            throw Failure("cannot write", shownAs, reason);
        }
        done += static_cast<std::size_t>(wrote);
    }
    // Space a file system only finds short at the end is reported here.
    if (::close(fd) != 0) throw Failure("cannot write", shownAs, errno);
}

}  // namespace fw::cli
