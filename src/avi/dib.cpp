/*
 * Builds a 40-byte DIB header for a bitmap at a chosen depth, and uses that one header both to
 * size and to fetch the DIB. MeasureDib turns FillDibHeader's header into byte counts, and
 * ExtractDib writes the same header into the info block before asking the platform for the rows,
 * so the two agree on the buffer sizes.
 */
#include "avi/dib.h"

#include <cstdlib>

#include "avi/avi_errors.h"
#include "platform/dib_fetch.h"

namespace fw {

namespace {

std::uint16_t BitCountOf(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits1:
        return 1;
    case PixelDepth::Bits4:
        return 4;
    case PixelDepth::Bits8:
        return 8;
    case PixelDepth::Bits24:
        return 24;
    default:
        throw EAviError("Invalid pixel foramt");
    }
}

}  // namespace

void FillDibHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, PixelDepth depth) {
    const std::optional<BitmapObject> object = GetBitmapObject(bitmap);
    if (!object) throw EAviError("Invalid bitmap");
    if (object->isDibSection && object->dsBmih.biSize >= BITMAPINFOHEADER::kSize) {
        // A section's own header keeps its resolution, colour counts and row order.
        header = object->dsBmih;
        // Reset even when the section's header states a larger size, so the header always declares
        // the 40-byte layout.
        header.biSize = BITMAPINFOHEADER::kSize;
    } else {
        header = BITMAPINFOHEADER{};
        header.biSize = BITMAPINFOHEADER::kSize;
        header.biWidth = object->bmWidth;
        header.biHeight = object->bmHeight;
    }
    header.biBitCount = BitCountOf(depth);
    header.biPlanes = 1;
    header.biCompression = BI_RGB;
    // Padded row bytes times the absolute height, so a negative (top-down) height still gives a
    // positive size: width 10 at 8 bits pads to 12 bytes a row.
    header.biSizeImage =
        DibRowBytes(header.biWidth, header.biBitCount, 32) *
        static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
}

DibSizes MeasureDib(const TBitmap& bitmap, PixelDepth depth) {
    BITMAPINFOHEADER header;
    FillDibHeader(bitmap, header, depth);
    // At 8 bits this gives 40 + (4 << 8) = 1064 bytes; at 24 bits there is no table and it stays
    // 40.
    DibSizes sizes;
    // A palettised DIB always gets the full table, whatever its colour count says.
    sizes.InfoSize = static_cast<std::uint32_t>(BITMAPINFOHEADER::kSize) +
                     (header.biBitCount <= 8 ? 4u << header.biBitCount : 0u);
    sizes.ImageSize = header.biSizeImage;
    return sizes;
}

bool ExtractDib(const TBitmap& bitmap, std::span<std::uint8_t> info, std::span<std::uint8_t> bits,
                PixelDepth depth) {
    BITMAPINFOHEADER header;
    FillDibHeader(bitmap, header, depth);
    WriteInfoHeader(info, header);
    const auto rows =
        static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
    // Asks for every row from row 0; any nonzero result counts as success.
    return GetDIBits(bitmap, 0, rows, bits, info) != 0;
}

}  // namespace fw
