// Feeds arbitrary image data to LzwDecode. The first three bytes choose the frame:
//   byte 0: width - 1 (1..256), byte 1: height - 1 (1..256),
//   byte 2: bits 0-1 pick 1, 4 or 8 bits per pixel, bits 2-4 the table bits - 1, bit 7 accepts damage.
// The rest is the image data from the minimum code size byte on. The decoder may raise its
// graphic or stream errors; anything else, or a sanitizer report, is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/lzw_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static constexpr unsigned kBits[] = {1, 4, 8, 8};
    fw::BITMAPINFOHEADER header;
    header.biWidth = data[0] + 1;
    header.biHeight = data[1] + 1;
    header.biBitCount = static_cast<std::uint16_t>(kBits[data[2] & 3]);
    const int tableBits = ((data[2] >> 2) & 7) + 1;
    const bool acceptDamaged = (data[2] & 0x80) != 0;

    fw::TMemoryStream stream;
    if (size > 3) {
        stream.WriteBuffer(data + 3, static_cast<std::int64_t>(size - 3));
    }
    stream.SetPosition(0);

    const std::size_t stride =
        (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> area(stride * static_cast<std::size_t>(header.biHeight), 0);
    bool damaged = false;
    try {
        fw::LzwDecode(stream, header, nullptr, damaged, area, tableBits, acceptDamaged);
    } catch (const fw::EInvalidGraphicOperation&) {
    } catch (const fw::EReadError&) {}
    return 0;
}
