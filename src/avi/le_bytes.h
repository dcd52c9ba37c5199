/*
 * Builds file headers by appending fields in little-endian order to a growing vector through
 * chainable calls, and reads or patches 32-bit and 16-bit little-endian values in buffers that
 * already exist. A header is assembled by chaining the appenders in field order, then taken out
 * with Get or Span; a Span stops being valid once a later append makes the vector reallocate.
 */
#pragma once
// Little-endian byte building for file headers.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace fw {

class LeBytes {
public:
    // Copies exactly four bytes from fourcc, so it must point at four readable characters; a
    // terminating null is not copied.
    LeBytes& Id(const char* fourcc) {
        bytes_.insert(bytes_.end(), fourcc, fourcc + 4);
        return *this;
    }
    LeBytes& U8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    LeBytes& U16(std::uint16_t v) {
        // Byte i holds bits 8i to 8i+7, so 0x1234 appends 0x34 and then 0x12.
        for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    LeBytes& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    LeBytes& U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    LeBytes& Bytes(std::span<const std::uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    LeBytes& Zeros(std::size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Get() const { return bytes_; }
    std::span<const std::uint8_t> Span() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t GetLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace fw
