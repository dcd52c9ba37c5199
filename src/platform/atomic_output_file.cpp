#include "platform/atomic_output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(int error, const fs::path& target) {
    throw std::system_error(error, std::generic_category(),
                            "Cannot write \"" + target.string() + "\"");
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

constexpr const char* TemporarySuffix = ".part";

// The permissions a new file gets: 0666 less the umask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return 0666 & ~std::stoul(line.substr(6), nullptr, 8);
    return 0644;
}

}  // namespace

class AtomicOutputFile::FileStream : public TStream {
public:
    FileStream(int fd, const fs::path& target) : fd_(fd), target_(target) {}

    int64_t Read(void* buffer, int64_t count) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(count));
            if (got >= 0) return got;
            if (errno != EINTR) Fail(errno, target_);
        }
    }
    int64_t Write(const void* buffer, int64_t count) override {
        const auto* bytes = static_cast<const char*>(buffer);
        int64_t done = 0;
        while (done < count) {
            const ssize_t put = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                Fail(errno, target_);
            }
            if (put == 0) Fail(EIO, target_);
            done += put;
        }
        return done;
    }
    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        const int whence = origin == SeekOrigin::Beginning ? SEEK_SET
                           : origin == SeekOrigin::Current ? SEEK_CUR
                                                           : SEEK_END;
        const off_t position = ::lseek(fd_, offset, whence);
        if (position < 0) Fail(errno, target_);
        return position;
    }
    void SetSize(int64_t size) override {
        if (::ftruncate(fd_, size) != 0) Fail(errno, target_);
    }

private:
    int fd_;
    const fs::path& target_;
};

AtomicOutputFile::AtomicOutputFile(fs::path target) : target_(std::move(target)) {
    struct stat st {};
    if (target_.filename().empty()) Fail(EISDIR, target_);
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) Fail(EISDIR, target_);
        // A file the user made read-only stays as it is, as writing it in place would.
        if (::access(target_.c_str(), W_OK) != 0 && errno == EACCES) Fail(EACCES, target_);
    }
    const fs::path folder = FolderOf(target_);
    const std::string prefix = TemporaryPrefix(target_) + std::to_string(::getpid()) + "-";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", random());
        const fs::path name = folder / (prefix + suffix + TemporarySuffix);
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            temporary_ = name;
            return;
        }
        if (errno != EEXIST) Fail(errno, target_);
    }
    Fail(EEXIST, target_);
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

TStream& AtomicOutputFile::Stream() {
    if (fd_ < 0) Fail(EBADF, target_);
    if (!stream_) stream_ = std::make_unique<FileStream>(fd_, target_);
    return *stream_;
}

std::uint64_t AtomicOutputFile::Commit() {
    if (fd_ < 0) Fail(EBADF, target_);
    try {
        struct stat written {
        }, older{};
        if (::fsync(fd_) != 0 || ::fstat(fd_, &written) != 0) Fail(errno, target_);
        const mode_t mode = ::stat(target_.c_str(), &older) == 0 && S_ISREG(older.st_mode)
                                ? older.st_mode & 07777
                                : NewFileMode();
        if (::fchmod(fd_, mode) != 0) Fail(errno, target_);
        stream_.reset();
        const int fd = fd_;
        fd_ = -1;
        // A failed close can be a write error the file system reported late.
        if (::close(fd) != 0) Fail(errno, target_);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno, target_);
        committed_ = true;
        temporary_.clear();
        // The rename itself reaches the disk with the folder.
        const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return static_cast<std::uint64_t>(written.st_size);
    } catch (...) {
        Discard();
        throw;
    }
}

void AtomicOutputFile::Discard() noexcept {
    stream_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::uint64_t WriteFileAtomically(const fs::path& target,
                                  const std::function<void(TStream&)>& write) {
    AtomicOutputFile file(target);
    write(file.Stream());
    return file.Commit();
}

int RemoveStaleTemporaries(const fs::path& target) noexcept {
    const std::string prefix = TemporaryPrefix(target);
    const std::string suffix = TemporarySuffix;
    const fs::path folder = FolderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "<pid>-<8 hex digits>" between prefix and suffix.
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::size_t dash = middle.find('-');
        if (dash == 0 || dash > 9 || dash == std::string::npos || middle.size() - dash != 9 ||
            middle.find_first_not_of("0123456789") != dash ||
            middle.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos)
            continue;
        const long pid = std::stol(middle.substr(0, dash));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const fs::path path = folder / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace fw
