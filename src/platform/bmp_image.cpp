/*
 * Converts between TBitmap and the BMP file layout in a stream. WriteBmpImage builds the whole
 * file in one memory block (headers, colour table, then rows flipped to bottom-up) and writes it
 * with one call. ReadBmpImage checks every header field and size against the bytes left in the
 * stream before reading the pixels. It then turns the rows into the bitmap's top-down stored form
 * and hands them over through TBitmap::Assign as its last step, so a rejected file leaves the
 * bitmap as it was.
 */
#include "platform/bmp_image.h"

#include <cstring>
#include <limits>
#include <vector>

#include "platform/bitmap.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/pixel_rows.h"
#include "platform/streams.h"

namespace fw {
namespace {

// Maps a pixel depth to the bit count written to the file: palettised depths keep theirs, 15, 16
// and 24 bits become 24, and Device, Bits32 and any other depth become 32.
int FileBits(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits1:
        return 1;
    case PixelDepth::Bits4:
        return 4;
    case PixelDepth::Bits8:
        return 8;
    case PixelDepth::Bits15:
    case PixelDepth::Bits16:
    case PixelDepth::Bits24:
        return 24;
    default:
        return 32;
    }
}

// Every rejection goes through here, so all read errors are EInvalidGraphic with the reason
// appended to one fixed prefix.
[[noreturn]] void Damaged(const std::string& why) {
    throw EInvalidGraphic("Bitmap image is not valid: " + why);
}

}  // namespace

void WriteBmpImage(const TBitmap& bitmap, TStream& stream) {
    if (bitmap.IsEmpty()) return;
    const PixelDepth depth = bitmap.GetPixelDepth();
    const int bits = FileBits(depth);
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const uint32_t rowBytes = DibRowBytes(width, bits, 32);
    // Computed in 64 bits so that the check against the 32-bit bfSize field below sees the true
    // total instead of a wrapped one.
    const uint64_t imageSize = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
    const uint32_t colors = bits <= 8 ? (1u << bits) : 0u;
    // Pixel data starts after both headers and the colour table; for an 8-bit bitmap that is 14 +
    // 40 + 4 * 256 = 1078 bytes.
    const uint32_t offBits = 14 + 40 + 4 * colors;
    if (imageSize + offBits > std::numeric_limits<uint32_t>::max())
        throw EInvalidGraphicOperation("Bitmap too large for a BMP file");

    // Zero-filled, so row padding, the fourth byte of 32-bit pixels and any header fields not set
    // here are written as zero.
    std::vector<uint8_t> file(offBits + static_cast<size_t>(imageSize), 0);
    BITMAPFILEHEADER fh;
    fh.bfSize = static_cast<uint32_t>(file.size());
    fh.bfOffBits = offBits;
    WriteFileHeader(file, fh);
    BITMAPINFOHEADER ih;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biBitCount = static_cast<uint16_t>(bits);
    ih.biSizeImage = static_cast<uint32_t>(imageSize);
    ih.biXPelsPerMeter = bitmap.LoadedDibFields().xPelsPerMeter;
    ih.biYPelsPerMeter = bitmap.LoadedDibFields().yPelsPerMeter;
    WriteInfoHeader(std::span<uint8_t>(file).subspan(14), ih);
    if (colors > 0) {
        std::vector<RGBQuad> table = bitmap.Palette();
        // The table always has exactly 2^bits entries: a shorter palette is padded with zeroed
        // entries, a longer one is cut.
        table.resize(colors);
        for (RGBQuad& q : table) q.reserved = 0;
        WriteColorTable(std::span<uint8_t>(file).subspan(54), table);
    }

    const uint32_t storedRowBytes = bitmap.RowBytes();
    std::vector<uint8_t> quads(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = bitmap.ScanLine(y);
        // Stored rows are top-down and the file's are bottom-up: with height 10, stored row 0
        // lands in file row 9.
        uint8_t* dst = file.data() + offBits + static_cast<size_t>(height - 1 - y) * rowBytes;
        // Device and Bits32 rows are read as four bytes per pixel; only blue, green and red are
        // copied, so the fourth byte stays 0.
        if (bits == 32) {
            for (int32_t x = 0; x < width; ++x) {
                dst[4 * x] = src[4 * x];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x + 2];
            }
        } else if (bits == 24 && depth != PixelDepth::Bits24) {
            pixel_rows::ToBgrx(depth, src, width, {}, quads.data());
            pixel_rows::FromBgrx(PixelDepth::Bits24, quads.data(), width, dst, nullptr);
        } else {
            // The bit count is the same on both sides here, so the rows match byte for byte.
            std::memcpy(dst, src, std::min(storedRowBytes, rowBytes));
            // The padding of the last byte of a sub-byte row is already zero in the stored row.
        }
    }
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
}

void ReadBmpImage(TBitmap& bitmap, TStream& stream) {
    // The file may start anywhere in the stream; all offsets below are relative to this position,
    // and all sizes are checked against the bytes after it.
    const int64_t start = stream.Position();
    const int64_t available = stream.Size() - start;
    if (available <= 0) {
        bitmap.CopyFrom(nullptr);
        return;
    }
    if (available < 14 + 40) Damaged("the data is too short for the headers");

    uint8_t head[54];
    stream.ReadBuffer(head, sizeof head);
    const BITMAPFILEHEADER fh = ReadFileHeader(head);
    if (fh.bfType != kBmpSignature) Damaged("no \"BM\" signature");
    const BITMAPINFOHEADER ih = ReadInfoHeader(std::span<const uint8_t>(head).subspan(14));

    if (ih.biSize < 40)
        Damaged("unsupported info header of " + std::to_string(ih.biSize) + " bytes");
    if (ih.biSize > available - 14) Damaged("the info header runs past the end of the data");
    if (ih.biPlanes != 1) Damaged("plane count " + std::to_string(ih.biPlanes));
    const int bits = ih.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        Damaged("unsupported bit count " + std::to_string(bits));
    }
    if (ih.biCompression != BI_RGB) Damaged("compressed bitmaps are not supported");
    // INT32_MIN is rejected because negating it for a top-down height would overflow.
    if (ih.biWidth <= 0 || ih.biHeight == 0 || ih.biHeight == std::numeric_limits<int32_t>::min()) {
        Damaged("width " + std::to_string(ih.biWidth) + ", height " + std::to_string(ih.biHeight));
    }
    const int32_t width = ih.biWidth;
    const int32_t height = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
    if (width > kMaxBmpDimension || height > kMaxBmpDimension ||
        static_cast<int64_t>(width) * height > TBitmap::kMaxPixels) {
        Damaged("the picture is too large (" + std::to_string(width) + " x " +
                std::to_string(height) + ")");
    }

    const uint32_t maxColors = bits <= 8 ? (1u << bits) : 0u;
    uint32_t colors = 0;
    if (bits <= 8) {
        // A zero biClrUsed means the full 2^bits entries; a smaller count gives a shorter palette.
        colors = ih.biClrUsed == 0 ? maxColors : ih.biClrUsed;
        if (colors > maxColors)
            Damaged("colour count " + std::to_string(ih.biClrUsed) + " above 2^bits");
    }
    // An info header longer than 40 bytes is accepted; the colour table starts behind its full
    // length, so the extra header bytes are skipped.
    const int64_t tableOffset = 14 + static_cast<int64_t>(ih.biSize);
    const int64_t tableEnd = tableOffset + 4 * static_cast<int64_t>(colors);
    if (fh.bfOffBits < tableEnd) Damaged("the pixel offset lies inside the headers");
    const uint32_t rowBytes = DibRowBytes(width, bits, 32);
    const int64_t imageSize = static_cast<int64_t>(rowBytes) * height;
    // Compared by subtraction so that a large bfOffBits cannot overflow the sum; after both
    // checks, bfOffBits + imageSize never exceeds the available bytes.
    if (static_cast<int64_t>(fh.bfOffBits) > available || imageSize > available - fh.bfOffBits) {
        Damaged("the pixel data is truncated");
    }

    // Holds the file from its start, headers included, so the colour table and rows are addressed
    // by their file offsets; the 54 bytes already read are copied in and only the rest is read.
    std::vector<uint8_t> data(static_cast<size_t>(fh.bfOffBits + imageSize));
    std::memcpy(data.data(), head, sizeof head);
    stream.ReadBuffer(data.data() + sizeof head, static_cast<int64_t>(data.size() - sizeof head));

    std::vector<RGBQuad> palette(colors);
    ReadColorTable(std::span<const uint8_t>(data).subspan(static_cast<size_t>(tableOffset)),
                   palette);
    for (RGBQuad& q : palette) q.reserved = 0;

    PixelDepth depth = PixelDepth::Bits32;
    switch (bits) {
    case 1:
        depth = PixelDepth::Bits1;
        break;
    case 4:
        depth = PixelDepth::Bits4;
        break;
    case 8:
        depth = PixelDepth::Bits8;
        break;
    case 16:
        // 16-bit files are read as 5-5-5 and stored as Bits15.
        depth = PixelDepth::Bits15;
        break;
    case 24:
        depth = PixelDepth::Bits24;
        break;
    default:
        depth = PixelDepth::Bits32;
        break;
    }
    const bool topDown = ih.biHeight < 0;
    // The stored row length equals the file's for every depth read here.
    std::vector<uint8_t> pixels(static_cast<size_t>(imageSize));
    for (int32_t y = 0; y < height; ++y) {
        // A negative biHeight means the file's rows are top-down and are copied in order;
        // otherwise they are flipped.
        const int32_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* src = data.data() + fh.bfOffBits + static_cast<size_t>(fileRow) * rowBytes;
        uint8_t* dst = pixels.data() + static_cast<size_t>(y) * rowBytes;
        std::memcpy(dst, src, rowBytes);
        if (bits == 32) {
            // 32-bit pixels get a fourth byte of 0xFF, whatever the file held there.
            for (int32_t x = 0; x < width; ++x) dst[4 * x + 3] = 0xFF;
        } else if (bits == 16) {
            // Clears the top bit of each 16-bit pixel, which 5-5-5 does not use, so only the three
            // colour fields remain.
            for (int32_t x = 0; x < width; ++x) dst[2 * x + 1] &= 0x7F;
        }
    }
    TBitmap::DibFields fields;
    fields.xPelsPerMeter = ih.biXPelsPerMeter;
    fields.yPelsPerMeter = ih.biYPelsPerMeter;
    fields.clrUsed = ih.biClrUsed;
    fields.clrImportant = ih.biClrImportant;
    fields.topDown = topDown;
    // Runs only after every check has passed and the whole file has been read, so the bitmap
    // changes only on success.
    bitmap.Assign(width, height, depth, std::move(pixels), std::move(palette), fields);
    // Leaves the stream just behind the pixel data, even when bfOffBits put a gap before it.
    stream.SetPosition(start + static_cast<int64_t>(data.size()));
}

}  // namespace fw
