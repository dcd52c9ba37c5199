#pragma once
// Random-access input for the readers: a file or, for tests and fuzzing, bytes in memory.
#include <cstddef>
#include <cstdint>
#include <span>

namespace fw {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies up to out.size() bytes from offset; fewer only at the end of the input.
    // Throws std::system_error when the input cannot be read.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Reads an open file descriptor (not owned); its size is taken once, at construction.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(int fd);
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace fw
