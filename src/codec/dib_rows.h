// Row geometry of the device-independent bitmaps the coder reads and writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fw::dib {

// Bytes in one row of `width` pixels at `bits` per pixel, padded to whole 32-bit words.
constexpr std::size_t RowStride(std::int32_t width, unsigned bits) {
    const std::uint64_t w = width < 0 ? 0 : static_cast<std::uint64_t>(width);
    return static_cast<std::size_t>((w * bits + 31) / 32 * 4);
}

constexpr std::size_t RowCount(std::int32_t height) {
    return height < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(height))
                      : static_cast<std::size_t>(height);
}

}  // namespace fw::dib
