/*
 * Serves reads from a span in memory, or from a file descriptor by positioned reads.
 */
#include "avi/byte_source.h"

#include <algorithm>
#include <cstring>

#include "avi/file_handle.h"

namespace fw {

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // An offset at or past the end yields 0; otherwise the copy is clipped, so 10 bytes read from
    // offset 8 with 4 wanted gives 2.
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

FileByteSource::FileByteSource(int fd) : fd_(fd), size_(FileSizeOf(fd)) {}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    return PReadUpTo(fd_, out, offset);
}

}  // namespace fw
