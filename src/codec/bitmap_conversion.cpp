/*
 * Turns a platform bitmap into an in-memory BMP file image, either at a chosen depth or reduced to
 * 8 bits. DescribeBitmap builds the info header from the platform's bitmap object.
 * BitmapToDibImage lays out the file header, the info header, room for the colour table and the
 * padded rows in one zeroed block, then has the platform fill the pixels. ConvertBitmapDepth
 * fetches such an image at 24 bits and lets ReduceColors overwrite its pixel area in place with
 * 8-bit indices and a 256-entry palette. It then streams a freshly written header block followed
 * by the leading bytes of that reduced area.
 */
#include "codec/bitmap_conversion.h"

#include <array>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "codec/codec_messages.h"
#include "codec/conversion_notice.h"
#include "platform/dib_fetch.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"

namespace fw {
namespace {

const char* const kInvalidBitmap = "Bitmap image is not valid";
using codec_messages::kNotImplemented;

constexpr std::size_t kFileHeaderSize = BITMAPFILEHEADER::kSize;
constexpr std::size_t kInfoHeaderSize = BITMAPINFOHEADER::kSize;
// The 256 palette entries are 4 bytes each (blue, green, red, reserved), which gives the fixed
// table size of the 8-bit output.
constexpr std::size_t kPaletteBytes = 256 * 4;

unsigned BitsOf(PixelDepth depth) {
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
        // Any depth other than the four DIB depths, such as one a caller might ask of
        // BitmapToDibImage, ends here.
        throw std::invalid_argument("a DIB image is made at 1, 4, 8 or 24 bits per pixel");
    }
}

// The info header of the bitmap at `bits` per pixel: a DIB section's own header (keeping its
// resolution and colour counts), otherwise a fresh one of the bitmap's size.
BITMAPINFOHEADER DescribeBitmap(const TBitmap& bitmap, unsigned bits) {
    const std::optional<BitmapObject> object = GetBitmapObject(bitmap);
    if (!object) {
        throw EInvalidGraphic(kInvalidBitmap);
    }
    BITMAPINFOHEADER header;
    // A DIB section whose header is at least the 40-byte size is copied, keeping its resolution
    // and colour-count fields; biSize is reset because only a 40-byte header is ever written.
    if (object->isDibSection && object->dsBmih.biSize >= kInfoHeaderSize) {
        header = object->dsBmih;
        header.biSize = kInfoHeaderSize;
    } else {
        header.biSize = kInfoHeaderSize;
        header.biWidth = object->bmWidth;
        header.biHeight = object->bmHeight;
    }
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biPlanes = 1;
    header.biCompression = BI_RGB;
    // A top-down section carries a negative height; the absolute value makes the written header
    // describe bottom-up rows, as the fetch below delivers them.
    header.biHeight = std::abs(header.biHeight);
    // Example: a width of 10 at 24 bits is 30 bytes, padded to 32, so a height of 5 gives 160
    // bytes of image.
    header.biSizeImage = DibRowBytes(header.biWidth, static_cast<std::int32_t>(bits), 32) *
                         static_cast<std::uint32_t>(header.biHeight);
    return header;
}

void PutFileHeader(std::span<std::uint8_t> block, std::uint32_t fileSize,
                   std::uint32_t pixelOffset) {
    BITMAPFILEHEADER file;
    file.bfSize = fileSize;
    file.bfOffBits = pixelOffset;
    WriteFileHeader(block, file);
}

}  // namespace

std::vector<std::uint8_t> BitmapToDibImage(const TBitmap& bitmap, PixelDepth depth) {
    const unsigned bits = BitsOf(depth);
    const BITMAPINFOHEADER header = DescribeBitmap(bitmap, bits);
    // A colour table of 2^bits four-byte entries follows the info header only for 8 bits or fewer:
    // 8 bytes at 1 bit, 1024 at 8 bits, none at 24.
    const std::size_t infoSize = kInfoHeaderSize + (bits <= 8 ? 4u << bits : 0u);
    // The block starts zeroed, so whatever the fetch does not write reads as zero.
    std::vector<std::uint8_t> block(kFileHeaderSize + infoSize + header.biSizeImage, 0);
    PutFileHeader(block, static_cast<std::uint32_t>(block.size()),
                  static_cast<std::uint32_t>(kFileHeaderSize + infoSize));
    // This span covers the info header and the colour table room together, and it is handed to the
    // fetch with the pixel area that follows it.
    const std::span<std::uint8_t> info = std::span(block).subspan(kFileHeaderSize, infoSize);
    WriteInfoHeader(info, header);
    // What the platform does not deliver stays zero: a refused fetch is not an error.
    GetDIBits(bitmap, 0, static_cast<std::uint32_t>(header.biHeight),
              std::span(block).subspan(kFileHeaderSize + infoSize), info);
    return block;
}

std::unique_ptr<TMemoryStream> ConvertBitmapDepth(const TBitmap& bitmap, PixelDepth target,
                                                  ReductionMethod method) {
    if (target != PixelDepth::Bits8) {
        throw std::invalid_argument("colours are reduced to 8 bits per pixel only");
    }
    if (!bitmap.HandleAllocated()) {
        throw EInvalidGraphic(kInvalidBitmap);
    }

    // The header is read back after the fetch; a bit count other than 24 there means the pixels
    // did not come at 24 bits.
    std::vector<std::uint8_t> work = BitmapToDibImage(bitmap, PixelDepth::Bits24);
    const BITMAPINFOHEADER workHeader =
        ReadInfoHeader(std::span<const std::uint8_t>(work).subspan(kFileHeaderSize));
    if (workHeader.biBitCount != 24) {
        ShowConversionNotice(kNotImplemented);
        throw EAbort();
    }
    // The offset BitmapToDibImage recorded in its own file header locates the 24-bit rows inside
    // `work`.
    const std::size_t workOffset = ReadFileHeader(work).bfOffBits;

    // The same bitmap described at 8 bits; its biSizeImage is the size of the reduced rows and the
    // amount copied out below.
    const BITMAPINFOHEADER header = DescribeBitmap(bitmap, 8);
    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize + kPaletteBytes> head{};
    std::array<RGBQuad, 256> palette{};
    // The reduction overwrites the work pixels from their start with padded 8-bit rows and fills
    // all 256 palette entries.
    ReduceColors(method, workHeader, std::span(work).subspan(workOffset), palette);

    constexpr auto kPixelOffset =
        static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize + kPaletteBytes);
    PutFileHeader(head, kPixelOffset + header.biSizeImage, kPixelOffset);
    WriteInfoHeader(std::span(head).subspan(kFileHeaderSize), header);
    WriteColorTable(std::span(head).subspan(kFileHeaderSize + kInfoHeaderSize), palette);

    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));
    // An 8-bit row is never longer than the 24-bit row of the same width, so the first biSizeImage
    // bytes of the work area lie within the block and hold every reduced row.
    stream->WriteBuffer(work.data() + workOffset, header.biSizeImage);
    // The stream is rewound so the caller reads the image from its start.
    stream->SetPosition(0);
    return stream;
}

}  // namespace fw
