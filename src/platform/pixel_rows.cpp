/*
 * Converts rows between each stored pixel format and a common blue, green, red, 0xFF layout, and
 * reads or writes single pixels. ToBgrx widens a row into that layout, through DecodePixel for the
 * packed and palettised depths. FromBgrx narrows it again: it encodes 15- and 16-bit words through
 * EncodeDirect, and hands palettised depths to a NearestColorMap, whose indexes PackIndexes
 * squeezes into 4 or 1 bits. A single-pixel write is split in two: EncodeDirect gives the stored
 * value and StorePixel places it.
 */
#include "platform/pixel_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fw::pixel_rows {
namespace {

// Widens a 5-bit field to 8 bits by repeating its top bits below, so 0 stays 0 and 31 becomes 255;
// 16 gives 128 | 4 = 132.
inline uint8_t Expand5(uint32_t v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
// The same for 6 bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
inline uint8_t Expand6(uint32_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// Packs count indexes of 4 or 1 bits into whole bytes, the left pixel in the high bits; the bits
// past the last pixel are zero. Eight indexes at a time as one little-endian word where that is
// the machine's order.
void PackIndexes(const uint8_t* indexes, int count, int bits, uint8_t* out) {
    // i carries over from the word loop, so the byte loops below only finish the tail; on a
    // big-endian machine they do the whole row.
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= count; i += 8) {
            uint64_t v;
            // memcpy loads the eight bytes at any alignment. Only the low 4 or low 1 bits of each
            // index are kept.
            std::memcpy(&v, indexes + i, sizeof v);
            if (bits == 4) {
                // Each even byte takes its own index in the high nibble and the next one's in the low.
                uint64_t w =
                    ((v & 0x000F000F000F000Full) << 4) | ((v >> 8) & 0x000F000F000F000Full);
                // Each 16-bit lane of w holds one packed byte; this folds lanes 1 and 3 down
                // beside lanes 0 and 2, and the next line joins the halves in pixel order.
                w = (w | (w >> 8)) & 0x0000FFFF0000FFFFull;
                const auto four = static_cast<uint32_t>(w | (w >> 16));
                std::memcpy(out + i / 2, &four, sizeof four);
            } else {
                // Multiplying gathers bit 0 of byte k into bit 7 - k of the top byte, without carries.
                out[i / 8] = static_cast<uint8_t>(
                    ((v & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
            }
        }
    }
    if (bits == 4) {
        for (; i + 2 <= count; i += 2)
            out[i / 2] = static_cast<uint8_t>((indexes[i] << 4) | (indexes[i + 1] & 0x0Fu));
        // An odd last pixel fills only the high nibble, and the low nibble is written as zero.
        if (i < count) out[i / 2] = static_cast<uint8_t>(indexes[i] << 4);
        return;
    }
    for (; i < count; i += 8) {
        uint32_t byte = 0;
        // With count 11, the tail writes pixels 8..10 into bits 7..5 and zeros into bits 4..0.
        for (int k = 0; k < 8; ++k) byte |= (i + k < count ? indexes[i + k] & 1u : 0u) << (7 - k);
        out[i / 8] = static_cast<uint8_t>(byte);
    }
}

}  // namespace

// Device and Bits32 copy three bytes and force the fourth to 0xFF, and Bits24 inserts that fourth
// byte; every other depth goes through DecodePixel.
void ToBgrx(PixelDepth depth, const uint8_t* row, int width, std::span<const RGBQuad> palette,
            uint8_t* out) {
    switch (depth) {
    case PixelDepth::Device:
    case PixelDepth::Bits32:
        for (int x = 0; x < width; ++x) {
            out[4 * x] = row[4 * x];
            out[4 * x + 1] = row[4 * x + 1];
            out[4 * x + 2] = row[4 * x + 2];
            out[4 * x + 3] = 0xFF;
        }
        return;
    case PixelDepth::Bits24:
        for (int x = 0; x < width; ++x) {
            out[4 * x] = row[3 * x];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
            out[4 * x + 3] = 0xFF;
        }
        return;
    case PixelDepth::Bits16:
    case PixelDepth::Bits15:
    case PixelDepth::Bits8:
    case PixelDepth::Bits4:
    case PixelDepth::Bits1:
    case PixelDepth::Custom:
        for (int x = 0; x < width; ++x) {
            const uint32_t c = DecodePixel(depth, row, x, palette);
            out[4 * x] = static_cast<uint8_t>(c >> 16);
            out[4 * x + 1] = static_cast<uint8_t>(c >> 8);
            out[4 * x + 2] = static_cast<uint8_t>(c);
            out[4 * x + 3] = 0xFF;
        }
        return;
    }
}

// map is dereferenced only for Bits8, Bits4 and Bits1, so it must be non-null for those; the
// fourth input byte is dropped or replaced by 0xFF.
void FromBgrx(PixelDepth depth, const uint8_t* in, int width, uint8_t* row,
              const NearestColorMap* map) {
    switch (depth) {
    case PixelDepth::Device:
    case PixelDepth::Bits32:
    case PixelDepth::Custom:
        for (int x = 0; x < width; ++x) {
            row[4 * x] = in[4 * x];
            row[4 * x + 1] = in[4 * x + 1];
            row[4 * x + 2] = in[4 * x + 2];
            row[4 * x + 3] = 0xFF;
        }
        return;
    case PixelDepth::Bits24:
        for (int x = 0; x < width; ++x) {
            row[3 * x] = in[4 * x];
            row[3 * x + 1] = in[4 * x + 1];
            row[3 * x + 2] = in[4 * x + 2];
        }
        return;
    case PixelDepth::Bits16:
    case PixelDepth::Bits15:
        for (int x = 0; x < width; ++x) {
            // The input order is blue, green, red, hence the reversed offsets; the 16-bit result
            // is stored low byte first.
            const uint32_t v = EncodeDirect(depth, in[4 * x + 2], in[4 * x + 1], in[4 * x]);
            row[2 * x] = static_cast<uint8_t>(v);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
        }
        return;
    case PixelDepth::Bits8:
        map->MapRow(in, width, row);
        return;
    case PixelDepth::Bits4:
    case PixelDepth::Bits1: {
        // Through a small buffer, a whole number of bytes of the row at a time.
        constexpr int kChunk = 256;
        uint8_t indexes[kChunk];
        const int bits = PixelDepthBits(depth);
        for (int x = 0; x < width; x += kChunk) {
            const int count = std::min(kChunk, width - x);
            map->MapRow(in + 4 * static_cast<size_t>(x), count, indexes);
            PackIndexes(indexes, count, bits,
                        row + static_cast<size_t>(x) * static_cast<size_t>(bits) / 8);
        }
        return;
    }
    }
}

uint32_t EncodeDirect(PixelDepth depth, uint8_t red, uint8_t green, uint8_t blue) {
    switch (depth) {
    case PixelDepth::Bits16:
        // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 64 give (31 << 11) | (32 << 5) |
        // 8 = 0xFC08.
        return (static_cast<uint32_t>(red >> 3) << 11) | (static_cast<uint32_t>(green >> 2) << 5) |
               (blue >> 3);
    case PixelDepth::Bits15:
        return (static_cast<uint32_t>(red >> 3) << 10) | (static_cast<uint32_t>(green >> 3) << 5) |
               (blue >> 3);
    case PixelDepth::Bits24:
        return blue | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(red) << 16);
    default:
        return blue | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(red) << 16) |
               0xFF000000u;
    }
}

uint32_t DecodePixel(PixelDepth depth, const uint8_t* row, int x,
                     std::span<const RGBQuad> palette) {
    switch (depth) {
    case PixelDepth::Device:
    case PixelDepth::Bits32:
    case PixelDepth::Custom:
        return row[4 * x + 2] | (static_cast<uint32_t>(row[4 * x + 1]) << 8) |
               (static_cast<uint32_t>(row[4 * x]) << 16);
    case PixelDepth::Bits24:
        return row[3 * x + 2] | (static_cast<uint32_t>(row[3 * x + 1]) << 8) |
               (static_cast<uint32_t>(row[3 * x]) << 16);
    case PixelDepth::Bits16: {
        const uint32_t v = row[2 * x] | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
        // Reading 0xFC08 back gives red 255, green 130, blue 66, so a round trip through 16 bits
        // loses the low bits.
        return Expand5(v >> 11) | (static_cast<uint32_t>(Expand6((v >> 5) & 0x3F)) << 8) |
               (static_cast<uint32_t>(Expand5(v & 0x1F)) << 16);
    }
    case PixelDepth::Bits15: {
        const uint32_t v = row[2 * x] | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
        return Expand5((v >> 10) & 0x1F) | (static_cast<uint32_t>(Expand5((v >> 5) & 0x1F)) << 8) |
               (static_cast<uint32_t>(Expand5(v & 0x1F)) << 16);
    }
    case PixelDepth::Bits8:
    case PixelDepth::Bits4:
    case PixelDepth::Bits1: {
        const uint32_t index = GetIndex(row, x, PixelDepthBits(depth));
        // With an empty palette every pixel decodes as black.
        if (index >= palette.size()) return 0;
        const RGBQuad& e = palette[index];
        return e.red | (static_cast<uint32_t>(e.green) << 8) |
               (static_cast<uint32_t>(e.blue) << 16);
    }
    }
    return 0;
}

void StorePixel(PixelDepth depth, uint8_t* row, int x, uint32_t value) {
    switch (depth) {
    case PixelDepth::Device:
    case PixelDepth::Bits32:
    case PixelDepth::Custom:
        // The low byte of value is blue, as EncodeDirect builds it; the fourth byte is always
        // 0xFF.
        row[4 * x] = static_cast<uint8_t>(value);
        row[4 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[4 * x + 2] = static_cast<uint8_t>(value >> 16);
        row[4 * x + 3] = 0xFF;
        return;
    case PixelDepth::Bits24:
        row[3 * x] = static_cast<uint8_t>(value);
        row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
        return;
    case PixelDepth::Bits16:
    case PixelDepth::Bits15:
        row[2 * x] = static_cast<uint8_t>(value);
        row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
        return;
    case PixelDepth::Bits8:
    case PixelDepth::Bits4:
    case PixelDepth::Bits1:
        // SetIndex keeps the other pixels that share the byte and uses only the low 1 or 4 bits of
        // value.
        SetIndex(row, x, PixelDepthBits(depth), value);
        return;
    }
}

}  // namespace fw::pixel_rows
