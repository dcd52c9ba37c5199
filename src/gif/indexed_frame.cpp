/*
 * Turns a GIF frame into an IndexedFrame with one palette index per pixel. IndexedFromFrame first
 * gets a BMP image of 1, 4 or 8 bits into a memory stream: it decodes the frame's encoded data,
 * saves a shallow bitmap as it is, or reduces a deeper bitmap to 8 bits. IndexedFromDib then
 * checks that image's headers, reads its palette and unpacks its rows top-down, and the frame's
 * key colour and delay are added last.
 */
#include "gif/indexed_frame.h"

#include <memory>

#include "codec/bitmap_conversion.h"
#include "codec/color_table.h"
#include "gif/color_tables.h"
#include "gif/gif_frame.h"
#include "gif/gif_messages.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace fw {

IndexedFrame IndexedFromDib(std::span<const uint8_t> bmp) {
    constexpr size_t kHeaders = BITMAPFILEHEADER::kSize + BITMAPINFOHEADER::kSize;
    const auto fail = [] { throw EInvalidGraphicOperation(gif_messages::kEncodeError); };
    if (bmp.size() < kHeaders) fail();
    const BITMAPFILEHEADER fileHeader = ReadFileHeader(bmp);
    const BITMAPINFOHEADER info = ReadInfoHeader(bmp.subspan(BITMAPFILEHEADER::kSize));
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) fail();
    const int colorCount = 1 << bits;
    const uint64_t rowBytes = DibRowBytes(info.biWidth, bits, 32);
    // Every read below stays inside the buffer: the whole palette must follow the headers, and all
    // rows must fit after bfOffBits. Only a positive height is accepted, so rows are always stored
    // bottom-up, and sizes are capped at 0xFFFF, the most a GIF dimension holds.
    if (info.biWidth <= 0 || info.biHeight <= 0 || info.biWidth > 0xFFFF ||
        info.biHeight > 0xFFFF || kHeaders + 4u * static_cast<uint64_t>(colorCount) > bmp.size() ||
        fileHeader.bfOffBits > bmp.size() ||
        rowBytes * static_cast<uint64_t>(info.biHeight) > bmp.size() - fileHeader.bfOffBits) {
        fail();
    }

    IndexedFrame frame;
    frame.width = info.biWidth;
    frame.height = info.biHeight;
    std::vector<RGBQuad> palette(static_cast<size_t>(colorCount));
    ReadColorTable(bmp.subspan(kHeaders), palette);
    PaletteToColorTable(frame.colors, palette, colorCount);

    frame.indexes.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int32_t y = 0; y < frame.height; ++y) {
        // Output row y comes from stored row height - 1 - y; with a height of 10, output row 0
        // reads the tenth stored row.
        const uint8_t* row = bmp.data() + fileHeader.bfOffBits +
                             rowBytes * static_cast<uint64_t>(frame.height - 1 - y);
        uint8_t* out =
            frame.indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        for (int32_t x = 0; x < frame.width; ++x) {
            if (bits == 8) {
                out[x] = row[x];
            } else if (bits == 4) {
                const uint8_t b = row[x >> 1];
                // Even pixels take the high nibble, so x = 3 reads the low nibble of byte 1.
                out[x] = static_cast<uint8_t>((x & 1) ? (b & 0x0F) : (b >> 4));
            } else {
                // The leftmost pixel is the top bit, so x = 5 reads bit 2 of byte 0.
                out[x] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
            }
        }
    }
    return frame;
}

IndexedFrame IndexedFromFrame(TGIFFrame& frame) {
    TMemoryStream dib;
    std::unique_ptr<TMemoryStream> reduced;
    // Points at the stream that holds the BMP bytes: dib, or the reduced copy, which `reduced`
    // keeps alive until the function returns.
    TMemoryStream* source = &dib;
    if (frame.Item().HasEncodedData()) {
        frame.DecodeToDib(dib);
    } else {
        const std::shared_ptr<TBitmap>& bitmap = frame.CachedBitmap();
        if (!bitmap || bitmap->IsEmpty()) throw EInvalidGraphicOperation(gif_messages::kNoData);
        switch (bitmap->GetPixelDepth()) {
        case PixelDepth::Bits1:
        case PixelDepth::Bits4:
        case PixelDepth::Bits8:
            bitmap->SaveToStream(dib);
            break;
        default:
            // The reduction the full-frame writer makes of such a frame.
            reduced = ConvertBitmapDepth(*bitmap, PixelDepth::Bits8,
                                         frame.IsGray() ? ReductionMethod::GrayLevels
                                                        : ReductionMethod::Popularity);
            source = reduced.get();
            break;
        }
    }
    IndexedFrame indexed = IndexedFromDib(
        std::span<const uint8_t>(source->Memory(), static_cast<size_t>(source->Size())));
    indexed.transparent = FindColorIndex(indexed.colors, frame.KeyColor());
    indexed.delayMs = frame.DelayMs();
    return indexed;
}

}  // namespace fw
