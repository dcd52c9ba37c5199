/*
 * Tests the DIB access functions: GetBitmapObject's description of a bitmap's handle, and
 * GetDIBits's export of rows into a caller's header, colour table and pixel block. Fetch lays out
 * a header followed by a table area, calls GetDIBits for every row and reads the table back.
 * DibPixel then decodes one pixel of the result at 1, 4, 8 or 24 bits in either row order. The
 * tests compare decoded pixels with the bitmap's own, or with their nearest fixed-palette entries,
 * and check that requests that do not fit return 0 rows and leave the block untouched.
 */
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/dib_fetch.h"
#include "platform/palettes.h"
#include "platform/streams.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

// What Fetch returns: the header it sent, the table GetDIBits filled (empty above 8 bits), the
// pixel block, and the row count GetDIBits returned.
struct Dib {
    BITMAPINFOHEADER header;
    std::vector<RGBQuad> table;
    std::vector<uint8_t> pixels;
    int32_t rows = 0;
};

// Fetches the whole bitmap at `bits` the way the DIB writers do: header, block, GetDIBits.
Dib Fetch(const TBitmap& bitmap, int bits, bool topDown = false) {
    Dib dib;
    dib.header.biWidth = bitmap.Width();
    dib.header.biHeight = topDown ? -bitmap.Height() : bitmap.Height();
    dib.header.biBitCount = static_cast<uint16_t>(bits);
    const size_t colors = bits <= 8 ? size_t{1} << bits : 0;
    // Header plus room for a full table, filled with 0xEE so entries GetDIBits leaves unwritten
    // stay visible.
    std::vector<uint8_t> info(40 + 4 * colors, 0xEE);
    WriteInfoHeader(info, dib.header);
    // Rows are padded to 32 bits; the 0xEE fill lets the padding check below tell bytes GetDIBits
    // zeroed from untouched ones.
    dib.pixels.assign(DibRowBytes(bitmap.Width(), bits, 32) * static_cast<size_t>(bitmap.Height()),
                      0xEE);
    // Requests every row from row 0; the header in info sets the bit depth and row order.
    dib.rows = GetDIBits(bitmap, 0, static_cast<uint32_t>(bitmap.Height()), dib.pixels, info);
    dib.table.resize(colors);
    ReadColorTable(std::span<const uint8_t>(info).subspan(40), dib.table);
    return dib;
}

// Colour of pixel (x, y) of the picture (y from the top) in a bottom-up DIB.
TColor DibPixel(const Dib& dib, int x, int y) {
    const int bits = dib.header.biBitCount;
    const int height = std::abs(dib.header.biHeight);
    // A bottom-up DIB stores the top row last: with height 5, y 0 is row 4.
    const int row = dib.header.biHeight > 0 ? height - 1 - y : y;
    const uint8_t* p =
        dib.pixels.data() + static_cast<size_t>(row) * DibRowBytes(dib.header.biWidth, bits, 32);
    if (bits == 24) return RGB(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    uint32_t index = 0;
    if (bits == 8) index = p[x];
    // At 4 bits the even pixel is the high nibble: x = 3 reads the low nibble of byte 1.
    if (bits == 4) index = (x & 1) ? (p[x / 2] & 15) : (p[x / 2] >> 4);
    // At 1 bit the leftmost pixel is the top bit: x = 9 reads bit 6 of byte 1.
    if (bits == 1) index = (p[x / 8] >> (7 - x % 8)) & 1;
    // at throws on an index past the table instead of reading beyond it.
    const RGBQuad& q = dib.table.at(index);
    return RGB(q.red, q.green, q.blue);
}

TEST(GetBitmapObject, DescribesBitmaps) {
    EXPECT_FALSE(GetBitmapObject(TBitmap()).has_value()) << "no image, no handle";
    struct Case {
        PixelDepth depth;
        bool section;
        int bits;
    };
    // The cases mark Device, 15 and 16 bits as plain bitmaps with biSize 0, reporting 32 or 16
    // bits; the other depths are DIB sections at their own bit count.
    const Case cases[] = {{PixelDepth::Device, false, 32}, {PixelDepth::Bits1, true, 1},
                          {PixelDepth::Bits4, true, 4},    {PixelDepth::Bits8, true, 8},
                          {PixelDepth::Bits15, false, 16}, {PixelDepth::Bits16, false, 16},
                          {PixelDepth::Bits24, true, 24},  {PixelDepth::Bits32, true, 32}};
    for (const auto& c : cases) {
        const TBitmap bitmap(102, 76, c.depth);
        const auto object = GetBitmapObject(bitmap);
        ASSERT_TRUE(object.has_value());
        EXPECT_EQ(object->bmWidth, 102);
        EXPECT_EQ(object->bmHeight, 76);
        EXPECT_EQ(object->bmBitsPixel, c.bits);
        EXPECT_EQ(object->isDibSection, c.section);
        EXPECT_EQ(object->dsBmih.biSize, c.section ? 40u : 0u);
        if (c.section) {
            EXPECT_EQ(object->dsBmih.biHeight, 76);
            EXPECT_EQ(object->dsBmih.biBitCount, c.bits);
        }
    }
}

TEST(GetBitmapObject, TopDownFileKeepsNegativeHeight) {
    TBitmap source(3, 2, PixelDepth::Bits8);
    TMemoryStream stream;
    source.SaveToStream(stream);
    std::vector<uint8_t> bytes = stream.Bytes();
    // Offset 22 is biHeight; negating it marks the file top-down without reordering rows, which
    // this test never inspects.
    PutLE32(&bytes[22], static_cast<uint32_t>(-2));
    TMemoryStream topDown;
    topDown.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    topDown.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(topDown);
    // The section header keeps the file's negative height rather than a positive one.
    EXPECT_EQ(GetBitmapObject(loaded)->dsBmih.biHeight, -2);
}

// A device bitmap fetched at every depth: the table is the depth's fixed palette and each pixel its
// nearest entry; at 24 bits the colours are exact.
TEST(GetDIBits, DeviceBitmapAtEveryDepth) {
    auto bitmap = test::PatternBitmap(13, 5);
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        const Dib dib = Fetch(*bitmap, bits);
        ASSERT_EQ(dib.rows, 5);
        // At 24 bits this yields Bits8, but depth is only used when bits is at most 8.
        const PixelDepth depth = bits == 1   ? PixelDepth::Bits1
                                 : bits == 4 ? PixelDepth::Bits4
                                             : PixelDepth::Bits8;
        if (bits <= 8) {
            EXPECT_EQ(dib.table, FixedPalette(depth));
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) {
                const TColor c = bitmap->GetPixel(x, y);
                TColor expected = c;
                if (bits <= 8) {
                    const auto& p = FixedPalette(depth);
                    // Expected colour is the fixed-palette entry nearest the true colour.
                    const RGBQuad& q = p[NearestIndex(p, GetRValue(c), GetGValue(c), GetBValue(c))];
                    expected = RGB(q.red, q.green, q.blue);
                }
                ASSERT_EQ(DibPixel(dib, x, y), expected) << x << "," << y;
            }
        // Row padding is zero.
        const size_t rowBytes = DibRowBytes(13, bits, 32);
        // Bytes holding pixels in the first row: 13 pixels at 4 bits use (52 + 7) / 8 = 7 of the 8
        // row bytes.
        const size_t used = (13 * bits + 7) / 8;
        for (size_t i = used; i < rowBytes; ++i) EXPECT_EQ(dib.pixels[i], 0);
    }
}

TEST(GetDIBits, PalettisedBitmapsKeepTheirPalette) {
    // A 1-bit bitmap with red and blue keeps both colours at 1, 4 and 8 bits.
    TBitmap mono(9, 3, PixelDepth::Bits1);
    // Entry 0 is red and entry 1 blue.
    mono.SetPalette({RGBQuad{0, 0, 255, 0}, RGBQuad{255, 0, 0, 0}});
    mono.SetPixel(2, 1, clBlue);
    mono.SetPixel(3, 1, clRed);
    // At 4 and 8 bits the two entries must stay first in the larger table, so the stored indexes
    // keep their meaning.
    for (int bits : {1, 4, 8}) {
        const Dib dib = Fetch(mono, bits);
        EXPECT_EQ(dib.table[0], (RGBQuad{0, 0, 255, 0}));
        EXPECT_EQ(dib.table[1], (RGBQuad{255, 0, 0, 0}));
        EXPECT_EQ(DibPixel(dib, 2, 1), clBlue);
        EXPECT_EQ(DibPixel(dib, 3, 1), clRed);
    }
    // An 8-bit bitmap fetched at 4 bits goes onto the 16-colour palette.
    TBitmap eight(2, 1, PixelDepth::Bits8);
    // At 4 bits each of these colours maps to its nearest system colour, red and gray.
    eight.SetPixel(0, 0, RGB(250, 0, 0));  // halftone red
    eight.SetPixel(1, 0, RGB(120, 120, 120));
    const Dib four = Fetch(eight, 4);
    EXPECT_EQ(four.table, SystemPalette16());
    EXPECT_EQ(DibPixel(four, 0, 0), clRed);
    EXPECT_EQ(DibPixel(four, 1, 0), clGray);
}

TEST(GetDIBits, TopDownRowsAndRefusedRequests) {
    auto bitmap = test::PatternBitmap(4, 3);
    const Dib topDown = Fetch(*bitmap, 24, true);
    ASSERT_EQ(topDown.rows, 3);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(DibPixel(topDown, 1, y), bitmap->GetPixel(1, y));

    // Requests that do not fit deliver 0 rows and leave the pixel block alone.
    std::vector<uint8_t> info(40 + 1024);
    std::vector<uint8_t> pixels(4 * 3, 0xEE);
    BITMAPINFOHEADER h;
    h.biWidth = 4;
    h.biHeight = 3;
    h.biBitCount = 8;
    auto attempt = [&](BITMAPINFOHEADER header, const TBitmap& b, std::span<uint8_t> inf,
                       uint32_t start = 0) {
        WriteInfoHeader(info, header);
        return GetDIBits(b, start, 3, pixels, inf);
    };
    EXPECT_EQ(attempt(h, TBitmap(), info), 0) << "no image";
    BITMAPINFOHEADER wide = h;
    wide.biWidth = 5;
    // A width other than the bitmap's is refused.
    EXPECT_EQ(attempt(wide, *bitmap, info), 0);
    BITMAPINFOHEADER deep = h;
    deep.biBitCount = 16;
    // A 16-bit request is refused.
    EXPECT_EQ(attempt(deep, *bitmap, info), 0);
    EXPECT_EQ(attempt(h, *bitmap, std::span<uint8_t>(info).first(100)), 0)
        << "no room for the table";
    EXPECT_EQ(attempt(h, *bitmap, info, 3), 0) << "start beyond the last row";
    // No refused attempt wrote any of the 12 pixel bytes.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xEE), 12);
    // Three rows asked from row 1 of 3 are clipped to the 2 that exist rather than refused.
    EXPECT_EQ(attempt(h, *bitmap, info, 1), 2) << "rows from the start row to the top";
}

}  // namespace
}  // namespace fw
