// giflib as an independent reader of our LZW image data: the data is wrapped into a minimal
// one-frame GIF file and read back with giflib's decoder.
#pragma once
#include <cstdint>
#include <vector>

namespace fw::test {

// A complete GIF file holding one frame with `lzwData` as its image data and a global table
// of 2^tableBits gray entries.
std::vector<std::uint8_t> WrapAsGif(const std::vector<std::uint8_t>& lzwData, int width, int height,
                                    int tableBits);

struct GiflibFrame {
    bool ok = false;
    std::vector<std::uint8_t> pixels;  // top-down, one byte per pixel
};

// The frame's pixels as giflib's DGifSlurp decodes them.
GiflibFrame GiflibDecode(const std::vector<std::uint8_t>& lzwData, int width, int height,
                         int tableBits);

// The raw code sequence as giflib reads it (DGifGetLZCodes), clear codes included, the
// end-of-information code excluded.
std::vector<int> GiflibCodes(const std::vector<std::uint8_t>& lzwData, int width, int height,
                             int tableBits);

}  // namespace fw::test
