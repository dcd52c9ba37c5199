/*
 * Wraps POSIX descriptors in move-only ownership and adds whole-buffer I/O. The write helpers loop
 * until every byte is written, retry on EINTR, and turn other errors, or a write that returns
 * zero, into std::system_error. Reads return fewer bytes only at end of file. Positioned reads and
 * writes leave the descriptor's own offset unchanged, so several of them can share one descriptor.
 */
#include "avi/file_handle.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <vector>

namespace fw {

namespace {
// Reads errno when it throws, so it must be called straight after the call that failed.
[[noreturn]] void ThrowErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}
}  // namespace

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The held descriptor is closed before the other's is taken; a move onto itself does
        // nothing.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

int FileHandle::Release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileHandle::Close() {
    int fd = Release();
    // The handle is emptied first, so it stays empty even if close fails; an EINTR from close is
    // not raised.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) ThrowErrno("close");
}

void WriteAll(int fd, std::span<const std::uint8_t> data) {
    const std::span<const std::uint8_t> parts[] = {data};
    WriteAllV(fd, parts);
}

void WriteAllV(int fd, std::span<const std::span<const std::uint8_t>> parts) {
    std::vector<iovec> iov;
    iov.reserve(parts.size());
    for (auto p : parts) {
        // Empty parts are dropped, so a zero result from writev can only mean no progress.
        if (!p.empty()) iov.push_back({const_cast<std::uint8_t*>(p.data()), p.size()});
    }
    std::size_t first = 0;
    while (first < iov.size()) {
        // Passes at most IOV_MAX entries per call; the rest go in later rounds.
        const int count = static_cast<int>(std::min<std::size_t>(iov.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, iov.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write");
        }
        if (n == 0) throw std::system_error(EIO, std::generic_category(), "write");
        auto done = static_cast<std::size_t>(n);
        // Skips the parts fully written and trims the part written only in part: with parts of 5
        // and 7 bytes and 8 written, 4 bytes of the second remain.
        while (first < iov.size() && done >= iov[first].iov_len) {
            done -= iov[first].iov_len;
            ++first;
        }
        if (first < iov.size()) {
            iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + done;
            iov[first].iov_len -= done;
        }
    }
}

void PWriteAll(int fd, std::span<const std::uint8_t> data, std::uint64_t offset) {
    while (!data.empty()) {
        ssize_t n = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write");
        }
        if (n == 0) throw std::system_error(EIO, std::generic_category(), "write");
        data = data.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
}

std::size_t PReadUpTo(int fd, std::span<std::uint8_t> data, std::uint64_t offset) {
    std::size_t total = 0;
    while (total < data.size()) {
        ssize_t n = ::pread(fd, data.data() + total, data.size() - total,
                            static_cast<off_t>(offset + total));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read");
        }
        // End of file: the short count is returned, not an error.
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

std::uint64_t FileSizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowErrno("stat");
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace fw
