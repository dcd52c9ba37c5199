// Codes arbitrary pixels with LzwEncode and decodes them with LzwDecode: the pixels must come
// back unchanged. Byte 0 picks the width - 1 (1..256) and byte 1 the depth (1, 4 or 8 bits);
// the rest are the pixel rows, as many whole rows as there are bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static constexpr unsigned kBits[] = {1, 4, 8, 8};
    const unsigned bits = kBits[data[1] & 3];
    fw::BITMAPINFOHEADER header;
    header.biWidth = data[0] + 1;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * bits + 31) / 32 * 4;
    const std::size_t rows = (size - 2) / stride;
    if (rows == 0) {
        return 0;
    }
    header.biHeight = static_cast<std::int32_t>(rows);
    std::vector<std::uint8_t> pixels(data + 2, data + 2 + rows * stride);

    fw::TMemoryStream coded;
    fw::LzwEncode(coded, header, pixels, nullptr);
    coded.SetPosition(0);
    std::vector<std::uint8_t> decoded(pixels.size(), 0);
    bool damaged = false;
    fw::LzwDecode(coded, header, nullptr, damaged, decoded, static_cast<int>(bits), false);
    if (damaged) {
        std::abort();
    }
    // Compare the pixels of each row, not the filler bits behind them.
    const std::size_t usedBits = static_cast<std::size_t>(header.biWidth) * bits;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* a = pixels.data() + r * stride;
        const std::uint8_t* b = decoded.data() + r * stride;
        if (std::memcmp(a, b, usedBits / 8) != 0) {
            std::abort();
        }
        if (usedBits % 8 != 0) {
            const auto mask = static_cast<std::uint8_t>(0xFF00 >> (usedBits % 8));
            if ((a[usedBits / 8] & mask) != (b[usedBits / 8] & mask)) {
                std::abort();
            }
        }
    }
    return 0;
}
