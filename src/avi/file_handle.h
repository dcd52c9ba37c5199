#pragma once
// A POSIX file descriptor owned by value, and the few whole-buffer I/O operations the AVI
// writer needs. Failures are std::system_error carrying errno, so callers can tell a full disk
// from a missing permission.
#include <cstddef>
#include <cstdint>
#include <span>

namespace fw {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) noexcept : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Release() noexcept;
    // Closes and reports a failed close (a delayed write error on some file systems).
    void Close();

private:
    int fd_ = -1;
};

// Writes every byte at the current position; retries short writes and EINTR.
void WriteAll(int fd, std::span<const std::uint8_t> data);
// Writes every byte of several buffers at the current position (one system call when it can).
void WriteAllV(int fd, std::span<const std::span<const std::uint8_t>> parts);
// Writes every byte at an absolute offset without moving the file position.
void PWriteAll(int fd, std::span<const std::uint8_t> data, std::uint64_t offset);
// Reads up to data.size() bytes at an absolute offset; returns how many there were before the
// end of the file.
std::size_t PReadUpTo(int fd, std::span<std::uint8_t> data, std::uint64_t offset);
// Size of an open file.
std::uint64_t FileSizeOf(int fd);

}  // namespace fw
