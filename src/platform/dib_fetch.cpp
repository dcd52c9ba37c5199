/*
 * Describes a TBitmap and copies its pixels out in DIB form. GetBitmapObject reports size, row
 * length and bit count. It adds a 40-byte info header only for the depths it treats as DIB
 * sections, carrying the resolution, colour counts and row order kept from a loaded file.
 * GetDIBits validates the caller's info header and buffers, writes a colour table and then the
 * requested rows in 1, 4, 8 or 24 bits. Where it can, it keeps palette indexes; otherwise it
 * converts colours through the fixed palettes.
 */
#include "platform/dib_fetch.h"

#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/palettes.h"
#include "platform/pixel_rows.h"

namespace fw {

std::optional<BitmapObject> GetBitmapObject(const TBitmap& bitmap) {
    // An empty bitmap has no handle, so there is no object.
    if (!bitmap.HandleAllocated()) return std::nullopt;
    BitmapObject object;
    object.bmWidth = bitmap.Width();
    object.bmHeight = bitmap.Height();
    object.bmWidthBytes = static_cast<int32_t>(bitmap.RowBytes());
    object.bmBitsPixel = static_cast<uint16_t>(bitmap.BitsPerPixel());
    const PixelDepth depth = bitmap.GetPixelDepth();
    // Any depth outside these five, such as Device, Bits15 or Bits16, is not a DIB section and
    // gets no header.
    object.isDibSection = depth == PixelDepth::Bits1 || depth == PixelDepth::Bits4 ||
                          depth == PixelDepth::Bits8 || depth == PixelDepth::Bits24 ||
                          depth == PixelDepth::Bits32;
    if (object.isDibSection) {
        const TBitmap::DibFields& fields = bitmap.LoadedDibFields();
        BITMAPINFOHEADER& h = object.dsBmih;
        h.biSize = 40;
        h.biWidth = bitmap.Width();
        // A bitmap loaded from a top-down file reports a negative height, as the file did.
        h.biHeight = fields.topDown ? -bitmap.Height() : bitmap.Height();
        h.biPlanes = 1;
        h.biBitCount = static_cast<uint16_t>(bitmap.BitsPerPixel());
        h.biCompression = BI_RGB;
        h.biSizeImage = bitmap.RowBytes() * static_cast<uint32_t>(bitmap.Height());
        h.biXPelsPerMeter = fields.xPelsPerMeter;
        h.biYPelsPerMeter = fields.yPelsPerMeter;
        h.biClrUsed = fields.clrUsed;
        h.biClrImportant = fields.clrImportant;
    }
    return object;
}

int32_t GetDIBits(const TBitmap& bitmap, uint32_t startScan, uint32_t scanLines,
                  std::span<uint8_t> bits, std::span<uint8_t> info) {
    // Each rejected request returns 0; success returns the number of rows written.
    if (!bitmap.HandleAllocated() || info.size() < BITMAPINFOHEADER::kSize) return 0;
    const BITMAPINFOHEADER h = ReadInfoHeader(info);
    const int outBits = h.biBitCount;
    if (outBits != 1 && outBits != 4 && outBits != 8 && outBits != 24) return 0;
    if (h.biSize < BITMAPINFOHEADER::kSize || h.biCompression != BI_RGB) return 0;
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    // The width must match; the height may have either sign, and the sign picks the row order of
    // the output.
    if (h.biWidth != width || (h.biHeight != height && h.biHeight != -height)) return 0;
    const size_t colors = outBits <= 8 ? (size_t{1} << outBits) : 0;
    // The buffer must hold the header at the length its own biSize gives, plus a full 2^bits
    // colour table, which is written right after it.
    if (info.size() < static_cast<size_t>(h.biSize) + 4 * colors) return 0;
    if (startScan >= static_cast<uint32_t>(height)) return 0;
    // startScan and scanLines count in DIB row order, and the count is cut at the last row: height
    // 100, startScan 95, scanLines 10 gives 5 rows.
    const uint32_t rows = std::min<uint32_t>(scanLines, static_cast<uint32_t>(height) - startScan);
    const uint32_t rowBytes = DibRowBytes(width, outBits, 32);
    if (rows == 0 || bits.size() < static_cast<size_t>(rows) * rowBytes) return 0;

    const PixelDepth depth = bitmap.GetPixelDepth();
    const int srcBits = bitmap.BitsPerPixel();
    // A palettised source whose indexes fit the output keeps them and its palette: a 4-bit bitmap
    // read as 8 bits copies each index, and its table is padded to 256 entries with zeroed ones.
    const bool keepIndexes = IsPalettised(depth) && outBits <= 8 && srcBits <= outBits;

    std::vector<RGBQuad> table;
    const NearestColorMap* map = nullptr;
    std::vector<uint8_t> remap;  // palette index -> output index, for palettised sources
    if (outBits <= 8) {
        if (keepIndexes) {
            table = bitmap.Palette();
        } else {
            const PixelDepth outDepth = outBits == 1   ? PixelDepth::Bits1
                                        : outBits == 4 ? PixelDepth::Bits4
                                                       : PixelDepth::Bits8;
            table = FixedPalette(outDepth);
            map = &NearestColorMap::ForDepth(outDepth);
            // Each palette entry is mapped once to its nearest fixed-palette index, so the rows
            // are converted by table lookup.
            if (IsPalettised(depth)) {
                for (const RGBQuad& e : bitmap.Palette())
                    remap.push_back(map->Lookup(e.red, e.green, e.blue));
            }
        }
        table.resize(colors);
        WriteColorTable(info.subspan(h.biSize), table);
    }

    const bool topDown = h.biHeight < 0;
    std::vector<uint8_t> quads(static_cast<size_t>(width) * 4);
    const PixelDepth outDepth = outBits == 24  ? PixelDepth::Bits24
                                : outBits == 8 ? PixelDepth::Bits8
                                : outBits == 4 ? PixelDepth::Bits4
                                               : PixelDepth::Bits1;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t dibRow = startScan + r;
        const int32_t y =
            topDown ? static_cast<int32_t>(dibRow) : height - 1 - static_cast<int32_t>(dibRow);
        const uint8_t* src = bitmap.ScanLine(y);
        uint8_t* dst = bits.data() + static_cast<size_t>(r) * rowBytes;
        // Zeroing first leaves row padding and any bits the writes below skip as zero.
        std::memset(dst, 0, rowBytes);
        if (keepIndexes || !remap.empty()) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t index = pixel_rows::GetIndex(src, x, srcBits);
                // An index beyond the source palette becomes output index 0.
                if (!keepIndexes) index = index < remap.size() ? remap[index] : 0;
                pixel_rows::SetIndex(dst, x, outBits, index);
            }
            continue;
        }
        // Rows of these depths are four bytes per pixel and go straight to the encoder; rows of
        // other depths are first decoded to BGRX with their palette.
        if (depth == PixelDepth::Device || depth == PixelDepth::Bits32) {
            pixel_rows::FromBgrx(outDepth, src, width, dst, map);
        } else {
            pixel_rows::ToBgrx(depth, src, width, bitmap.Palette(), quads.data());
            pixel_rows::FromBgrx(outDepth, quads.data(), width, dst, map);
        }
    }
    return static_cast<int32_t>(rows);
}

}  // namespace fw
