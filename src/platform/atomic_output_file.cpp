/*
 * Creates a uniquely named private temporary beside the target and lets callers fill it through a
 * descriptor, a TStream or per-member writes. Commit flushes it, sets its mode, renames it over
 * the target and syncs the folder. Each open temporary that fits is also recorded in a fixed slot
 * table, so a signal handler can remove it without allocating; Commit and Discard free the slot.
 * RemoveStaleTemporaries uses the same name pattern to find temporaries whose creating process is
 * gone.
 */
#include "platform/atomic_output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

namespace {

// Errors are reported against the path the caller sees, never against the temporary's name.
[[noreturn]] void Fail(int error, const fs::path& target) {
    throw std::system_error(error, std::generic_category(),
                            "Cannot write \"" + target.string() + "\"");
}

fs::path FolderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// For target "a.gif" the prefix is ".a.gif."; the constructor appends "<pid>-" and eight hex
// digits, and RemoveStaleTemporaries matches the same prefix.
std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

constexpr const char* TemporarySuffix = ".part";

// The permissions a new file (0666) or folder (0777) gets less the umask, read without changing
// it (umask() would change it for every thread for a moment).
mode_t NewMode(mode_t full) {
    // The Umask line holds an octal value, hence base 8: with 0022, 0666 gives 0644. If no such
    // line is read, 0755 masks instead, so 0666 gives 0644 and 0777 gives 0755.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return full & ~std::stoul(line.substr(6), nullptr, 8);
    return full & 0755;
}

// The temporaries a signal handler removes: a fixed table it can read without locks or memory
// management. A temporary that does not fit (a path longer than a slot, more than the slots at
// once) is only removed by its owner.
struct OpenTemporary {
    enum : int { Free, Filling, Open };
    // Free to Filling claims a slot for one writer; Open is published only after path and folder
    // are filled, so the handler never reads a half-written entry.
    std::atomic<int> state{Free};
    bool folder = false;
    char path[4096];
};
OpenTemporary gOpen[32];

int Enter(const fs::path& path, bool folder) {
    const std::string& text = path.native();
    // A path that cannot fit together with its terminating zero gets no slot (-1); the object
    // still works, but without signal cleanup.
    if (text.size() >= sizeof gOpen[0].path) return -1;
    for (int i = 0; i < static_cast<int>(std::size(gOpen)); ++i) {
        int expected = OpenTemporary::Free;
        // The compare-exchange lets concurrent callers each claim a different free slot without a
        // lock.
        if (!gOpen[i].state.compare_exchange_strong(expected, OpenTemporary::Filling)) continue;
        std::memcpy(gOpen[i].path, text.c_str(), text.size() + 1);
        gOpen[i].folder = folder;
        // Release ordering pairs with the acquire load in RemoveOpenTemporaries, so path and
        // folder are visible before the state reads Open.
        gOpen[i].state.store(OpenTemporary::Open, std::memory_order_release);
        return i;
    }
    return -1;
}

void Leave(int& slot) {
    // Resetting slot to -1 makes a second Leave, as in Discard after Commit, do nothing.
    if (slot >= 0) gOpen[slot].state.store(OpenTemporary::Free, std::memory_order_release);
    slot = -1;
}

// Empties a folder of plain files and removes it, with system calls only (async-signal-safe).
void RemoveFolderNow(const char* path) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            // Zero means the end of the folder and a negative value means an error; either one
            // ends the listing.
            if (got <= 0) break;
            for (long offset = 0; offset < got;) {
                // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
                unsigned short length = 0;
                std::memcpy(&length, buffer + offset + 16, sizeof length);
                const char* name = buffer + offset + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    ::unlinkat(dir, name, 0);
                // Each record's length leads to the next record within the bytes returned.
                offset += length;
            }
        }
        ::close(dir);
    }
    ::rmdir(path);
}

// Called from Discard and RemoveStaleTemporaries, never from the signal path; errors are ignored
// because the caller is only cleaning up.
void RemoveNow(const fs::path& path, bool folder) noexcept {
    if (!folder) {
        ::unlink(path.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

}  // namespace

// Adapts the temporary's descriptor to TStream and turns each failing system call into the
// std::system_error naming the target. It keeps a reference to the owner's target_, so it must not
// outlive its AtomicOutputFile.
class AtomicOutputFile::FileStream : public TStream {
public:
    FileStream(int fd, const fs::path& target) : fd_(fd), target_(target) {}

    int64_t Read(void* buffer, int64_t count) override {
        for (;;) {
            // Calls interrupted by a signal are retried; 0 is returned at end of file.
            const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(count));
            if (got >= 0) return got;
            if (errno != EINTR) Fail(errno, target_);
        }
    }
    int64_t Write(const void* buffer, int64_t count) override {
        const auto* bytes = static_cast<const char*>(buffer);
        int64_t done = 0;
        while (done < count) {
            // write may store fewer bytes than asked, so the loop resumes at done until all count
            // bytes are out; a zero-byte write would loop forever, hence EIO.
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

AtomicOutputFile::AtomicOutputFile(fs::path target, OutputShape shape)
    : target_(std::move(target)), shape_(shape) {
    const bool folder = shape_ == OutputShape::Folder;
    // "frames/" names the folder "frames".
    if (folder && !target_.has_filename() && target_.has_parent_path())
        target_ = target_.parent_path();
    struct stat st {};
    // A root path like "/" has an empty file name and so no place for a temporary beside it; it is
    // refused before anything is created.
    if (target_.filename().empty()) Fail(EISDIR, target_);
    // Only an existing target is checked; a missing one is fine, because the rename in Commit
    // creates it.
    if (::stat(target_.c_str(), &st) == 0) {
        if (!folder && S_ISDIR(st.st_mode)) Fail(EISDIR, target_);
        if (folder && !S_ISDIR(st.st_mode)) Fail(ENOTDIR, target_);
        // A file the user made read-only stays as it is, as writing it in place would.
        if (!folder && ::access(target_.c_str(), W_OK) != 0 && errno == EACCES)
            Fail(EACCES, target_);
    }
    const fs::path parent = FolderOf(target_);
    // The pid lets RemoveStaleTemporaries tell whether the writer is still alive.
    const std::string prefix = TemporaryPrefix(target_) + std::to_string(::getpid()) + "-";
    std::random_device random;
    // Each of up to 16 attempts draws a fresh random name. An EEXIST collision tries again, any
    // other error throws at once, and 16 collisions end in EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", random());
        const fs::path name = parent / (prefix + suffix + TemporarySuffix);
        if (folder) {
            // mkdir creates the folder exclusively; it is then opened so members can be created
            // relative to it with openat.
            if (::mkdir(name.c_str(), 0700) == 0) {
                fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd_ < 0) {
                    // errno is saved before rmdir can overwrite it.
                    const int error = errno;
                    ::rmdir(name.c_str());
                    Fail(error, target_);
                }
            }
        } else {
            // O_EXCL with O_NOFOLLOW never opens an existing file or follows a planted link; mode
            // 0600 keeps partial data private until Commit sets the final mode.
            fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (fd_ >= 0) {
            temporary_ = name;
            slot_ = Enter(temporary_, folder);
            return;
        }
        // After a failed mkdir or open, errno still holds that call's error here.
        if (errno != EEXIST) Fail(errno, target_);
    }
    Fail(EEXIST, target_);
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

TStream& AtomicOutputFile::Stream() {
    // After Commit or Discard the descriptor is gone, hence EBADF.
    if (fd_ < 0) Fail(EBADF, target_);
    if (shape_ == OutputShape::Folder) Fail(EISDIR, target_);
    // The stream is built once and reused; Commit and Discard destroy it before fd_ is closed.
    if (!stream_) stream_ = std::make_unique<FileStream>(fd_, target_);
    return *stream_;
}

void AtomicOutputFile::WriteMember(const std::string& name, const void* bytes, std::size_t size) {
    // Errors name the member as it will be called after Commit: target "frames" and name "f1.png"
    // report "frames/f1.png".
    const fs::path shownAs = target_ / name;
    if (fd_ < 0) Fail(EBADF, shownAs);
    if (shape_ != OutputShape::Folder) Fail(ENOTDIR, shownAs);
    // openat on the temporary folder's descriptor puts the member inside it; O_EXCL makes a
    // repeated name fail with EEXIST instead of overwriting.
    const int fd =
        ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) Fail(errno, shownAs);
    const auto* data = static_cast<const char*>(bytes);
    std::size_t done = 0;
    int error = 0;
    // Short writes resume where they stopped; the first real error stops the loop, but the
    // descriptor is still closed below.
    while (done < size && error == 0) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
            error = put < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(put);
    }
    // Members are created 0600 and widened to an ordinary new file's mode only after their data is
    // written.
    if (error == 0 && ::fchmod(fd, NewMode(0666)) != 0) error = errno;
    // A failed close can be a write error the file system reported late.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) Fail(error, shownAs);
    // Counted only after success; Commit returns this sum for a folder.
    memberBytes_ += size;
}

std::uint64_t AtomicOutputFile::Commit() {
    // Refuses a second Commit and a Commit after Discard.
    if (fd_ < 0) Fail(EBADF, target_);
    try {
        const bool folder = shape_ == OutputShape::Folder;
        struct stat written {
        }, older{};
        // A folder's files reach the disk with one flush of its file system rather than one
        // each.
        if ((folder && ::syncfs(fd_) != 0) || ::fsync(fd_) != 0 || ::fstat(fd_, &written) != 0)
            Fail(errno, target_);
        // Only an older entry of the same kind lends its mode; otherwise the umask decides, e.g.
        // 0644 for a file with umask 022.
        const bool replaces = ::stat(target_.c_str(), &older) == 0 &&
                              (folder ? S_ISDIR(older.st_mode) : S_ISREG(older.st_mode));
        const mode_t mode = replaces ? older.st_mode & 07777 : NewMode(folder ? 0777 : 0666);
        if (::fchmod(fd_, mode) != 0) Fail(errno, target_);
        // The stream refers to fd_, so it is dropped and fd_ is set to -1 before closing; a later
        // Discard then cannot close the descriptor twice.
        stream_.reset();
        const int fd = fd_;
        fd_ = -1;
        // A failed close can be a write error the file system reported late.
        if (::close(fd) != 0) Fail(errno, target_);
        // A folder replaces only an empty one (ENOTEMPTY otherwise).
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno, target_);
        // The temporary name no longer exists, so clearing it and its slot keeps a later Discard
        // or the signal handler from acting on it.
        committed_ = true;
        Leave(slot_);
        temporary_.clear();
        // The rename itself reaches the disk with the folder.
        const int parent = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A failed folder sync is ignored, because the rename has already happened.
        if (parent >= 0) {
            ::fsync(parent);
            ::close(parent);
        }
        // For a file, the size fstat saw after fsync; for a folder, the bytes passed to
        // WriteMember.
        return folder ? memberBytes_ : static_cast<std::uint64_t>(written.st_size);
    } catch (...) {
        // Removes the temporary and frees its slot before the error passes on; every throwing step
        // comes before the rename or is the rename, so the target is untouched.
        Discard();
        throw;
    }
}

void AtomicOutputFile::Discard() noexcept {
    // The stream goes first because it refers to fd_.
    stream_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        // This also runs from the destructor, so without Commit the temporary does not outlive the
        // object.
        RemoveNow(temporary_, shape_ == OutputShape::Folder);
        temporary_.clear();
    }
    Leave(slot_);
}

std::uint64_t WriteFileAtomically(const fs::path& target,
                                  const std::function<void(TStream&)>& write) {
    // If write throws, the destructor of file calls Discard during unwinding.
    AtomicOutputFile file(target);
    write(file.Stream());
    return file.Commit();
}

std::vector<fs::path> RemoveStaleTemporaries(const fs::path& target) {
    const std::string prefix = TemporaryPrefix(target);
    const std::string suffix = TemporarySuffix;
    const fs::path folder = FolderOf(target);
    std::vector<fs::path> removed;
    DIR* dir = ::opendir(folder.c_str());
    // An unreadable folder yields an empty list, not an error.
    if (dir == nullptr) return removed;
    std::vector<std::pair<fs::path, bool>> stale;
    // Matches are collected first and removed only after closedir, so the folder is not changed
    // while it is being listed.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "<pid>-<8 hex digits>" between prefix and suffix.
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::size_t dash = middle.find('-');
        // For "1234-0a1b2c3d" the dash is at 4 and 13 - 4 is 9: one to nine decimal digits, a
        // dash, then exactly eight lowercase hex digits.
        if (dash == 0 || dash > 9 || dash == std::string::npos || middle.size() - dash != 9 ||
            middle.find_first_not_of("0123456789") != dash ||
            middle.find_first_not_of("0123456789abcdef", dash + 1) != std::string::npos)
            continue;
        const long pid = std::stol(middle.substr(0, dash));
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only probes: success or EPERM means a process with that pid exists, so only
        // ESRCH marks the entry stale.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const fs::path path = folder / name;
        struct stat st {};
        // lstat does not follow links; only this user's plain files and folders are removed.
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid() ||
            !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        stale.emplace_back(path, S_ISDIR(st.st_mode));
    }
    ::closedir(dir);
    for (const auto& [path, isFolder] : stale) {
        RemoveNow(path, isFolder);
        // A path is reported only if it is really gone after removal.
        if (::access(path.c_str(), F_OK) != 0) removed.push_back(path);
    }
    return removed;
}

void RemoveOpenTemporaries() noexcept {
    // Meant for a signal handler, so it uses only atomic loads on the fixed table and direct
    // system calls.
    for (OpenTemporary& open : gOpen) {
        if (open.state.load(std::memory_order_acquire) != OpenTemporary::Open) continue;
        if (open.folder)
            RemoveFolderNow(open.path);
        else
            ::unlink(open.path);
    }
}

}  // namespace fw
