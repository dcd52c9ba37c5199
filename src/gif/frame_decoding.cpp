// Decoding a frame's LZW data back into a BMP file image.

#include <array>
#include <span>
#include <vector>

#include "codec/color_table.h"
#include "codec/lzw_decoder.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/gif_messages.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace fw {

void TGIFFrame::DecodeToDib(TStream& target) const {
    const TGIFItem& item = *item_;
    int bits = 0;
    // A DIB holds 1, 4 or 8 bits per index, so the table's bits round up: TableBits 3 becomes a
    // 4-bit DIB with 16 palette entries.
    if (item.TableBits == 1) {
        bits = 1;
    } else if (item.TableBits >= 2 && item.TableBits <= 4) {
        bits = 4;
    } else if (item.TableBits >= 5 && item.TableBits <= 8) {
        bits = 8;
    } else {
        throw EInvalidGraphicOperation(gif_messages::kBadColorCount);
    }
    if (!item.Encoded) throw EInvalidGraphicOperation(gif_messages::kNoData);

    const int32_t width = item.Extent.Width;
    const int32_t height = item.Extent.Height;
    const uint64_t rowBytes = DibRowBytes(width, bits, 32);
    // A negative height counts as no rows.
    const uint64_t imageSize = rowBytes * static_cast<uint64_t>(height < 0 ? 0 : height);
    const uint32_t colors = 1u << bits;
    // Pixels start after both headers and 4 bytes per palette entry, which at 8 bits is 1024 bytes
    // of palette.
    const uint32_t offBits =
        static_cast<uint32_t>(BITMAPFILEHEADER::kSize + BITMAPINFOHEADER::kSize) + 4 * colors;

    std::vector<uint8_t> head(offBits, 0);
    BITMAPFILEHEADER fileHeader;
    fileHeader.bfSize = static_cast<uint32_t>(imageSize + offBits);
    fileHeader.bfOffBits = offBits;
    WriteFileHeader(head, fileHeader);
    BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = static_cast<uint16_t>(bits);
    info.biSizeImage = static_cast<uint32_t>(imageSize);
    WriteInfoHeader(std::span<uint8_t>(head).subspan(BITMAPFILEHEADER::kSize), info);
    std::array<RGBQuad, 256> palette{};
    ColorTableToPalette(item.Colors, palette);
    WriteColorTable(
        std::span<uint8_t>(head).subspan(BITMAPFILEHEADER::kSize + BITMAPINFOHEADER::kSize),
        std::span<const RGBQuad>(palette).first(colors));

    // Emptied first so that longer earlier content leaves no tail behind the new image.
    target.SetSize(0);
    target.SetPosition(0);
    target.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));

    // The pixel buffer starts zeroed and is written whole after LzwDecode, whatever it filled.
    std::vector<uint8_t> pixels(static_cast<size_t>(imageSize), 0);
    // Rewound so that every decode reads the encoded data from its start.
    item.Encoded->SetPosition(0);
    bool damaged = false;
    LzwDecode(*item.Encoded, info, host_.ProgressReporter(), damaged, pixels, item.TableBits,
              AcceptDamagedData);
    // Damaged is only ever turned on here; ResetFrame clears it.
    if (damaged) damaged_ = true;

    target.WriteBuffer(pixels.data(), static_cast<int64_t>(pixels.size()));
    // Rewound so the caller (FrameBitmap) loads the bitmap from the start.
    target.SetPosition(0);
}

}  // namespace fw
