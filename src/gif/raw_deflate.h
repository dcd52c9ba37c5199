#pragma once
// Packing of recorded pixels kept in memory: raw deflate streams at zlib's fastest level, without
// zlib's header and checksum (the bytes never leave the process). Frames are packed while the
// recording runs, and a movie's flat areas and still parts shrink well even so.
#include <cstdint>
#include <span>
#include <vector>

namespace fw {

// The bytes deflated; std::bad_alloc when zlib cannot (or the input passes 4 GiB).
std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> bytes);
// Whether `packed` inflates to exactly out.size() bytes, written into `out`.
bool InflateRaw(const std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& out);

}  // namespace fw
