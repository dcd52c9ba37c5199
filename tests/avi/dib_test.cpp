/*
 * Checks the DIB helpers: row sizes rounded up to 32-bit words, the sizes and BITMAPINFOHEADER
 * produced for each accepted depth, and the errors for a bitmap without an image or for any other
 * depth. It also checks that a top-down source keeps its negative height, and that ExtractDib
 * gives true-colour frames the full halftone table with rows stored bottom-up.
 */
#include "avi/dib.h"

#include <gtest/gtest.h>

#include "avi/avi_errors.h"
#include "platform/palettes.h"
#include "platform/streams.h"
#include "tests/avi/test_support.h"

namespace fw {
namespace {

// Bytes are ceil(pixels x bits / 32) x 4. For example, 101 pixels at 24 bits is 2424 bits, or 76
// words, which is 304 bytes; 33 pixels at 1 bit is 2 words, which is 8 bytes.
TEST(Dib, RowBytesAreWhole32BitWords) {
    const struct {
        int Pixels, Bits;
        std::uint32_t Bytes;
    } cases[] = {{102, 8, 104},  {3, 24, 12}, {5, 1, 4},  {640, 8, 640},
                 {101, 24, 304}, {1, 8, 4},   {33, 1, 8}, {9, 4, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(DibRowBytes(c.Pixels, c.Bits, 32), c.Bytes) << c.Pixels << " x " << c.Bits;
}

// InfoSize is 40 plus four bytes per colour entry: 1064 at 8 bits, 48 at 1 bit, 104 at 4 bits, and
// 40 at 24 bits with no table. ImageSize is row bytes times height, for example 104 x 76 = 7904.
TEST(Dib, MeasuresAndDescribesEachAcceptedDepth) {
    const struct {
        int W, H;
        PixelDepth Depth;
        std::uint16_t Bits;
        std::uint32_t InfoSize, ImageSize;
    } cases[] = {
        {102, 76, PixelDepth::Bits8, 8, 1064, 7904}, {640, 480, PixelDepth::Bits8, 8, 1064, 307200},
        {101, 10, PixelDepth::Bits24, 24, 40, 3040}, {1, 1, PixelDepth::Bits8, 8, 1064, 4},
        {5, 3, PixelDepth::Bits1, 1, 48, 12},        {9, 2, PixelDepth::Bits4, 4, 104, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " at " +
                     std::to_string(c.Bits));
        // The bitmap's own depth must not matter; sizes and header follow the requested depth
        // alone.
        for (PixelDepth own : {PixelDepth::Device, PixelDepth::Bits8, PixelDepth::Bits16}) {
            const TBitmap bitmap(c.W, c.H, own);
            const DibSizes sizes = MeasureDib(bitmap, c.Depth);
            EXPECT_EQ(sizes.InfoSize, c.InfoSize);
            EXPECT_EQ(sizes.ImageSize, c.ImageSize);
            BITMAPINFOHEADER h;
            FillDibHeader(bitmap, h, c.Depth);
            EXPECT_EQ(h.biSize, 40u);
            EXPECT_EQ(h.biWidth, c.W);
            EXPECT_EQ(h.biHeight, c.H);
            EXPECT_EQ(h.biPlanes, 1);
            EXPECT_EQ(h.biBitCount, c.Bits);
            EXPECT_EQ(h.biCompression, 0u);
            EXPECT_EQ(h.biSizeImage, c.ImageSize);
        }
    }
}

TEST(Dib, RefusesBitmapsWithoutImageAndOtherDepths) {
    const TBitmap empty;
    const TBitmap bitmap(4, 4);
    for (PixelDepth depth : {PixelDepth::Device, PixelDepth::Bits1, PixelDepth::Bits4,
                             PixelDepth::Bits8, PixelDepth::Bits15, PixelDepth::Bits16,
                             PixelDepth::Bits24, PixelDepth::Bits32, PixelDepth::Custom}) {
        SCOPED_TRACE(static_cast<int>(depth));
        // An invalid bitmap is reported before the depth is looked at.
        try {
            MeasureDib(empty, depth);
            ADD_FAILURE();
        } catch (const EAviError& e) {
            EXPECT_STREQ(e.what(), "Invalid bitmap");
        }
        // Only 1, 4, 8 and 24 bits are accepted. Every other depth, Device and Custom included,
        // must be refused with the pixel format message.
        const bool accepted = depth == PixelDepth::Bits1 || depth == PixelDepth::Bits4 ||
                              depth == PixelDepth::Bits8 || depth == PixelDepth::Bits24;
        if (accepted) continue;
        try {
            MeasureDib(bitmap, depth);
            ADD_FAILURE();
        } catch (const EAviError& e) {
            EXPECT_STREQ(e.what(), "Invalid pixel foramt");
        }
    }
}

TEST(Dib, TopDownSectionKeepsItsNegativeHeight) {
    // A BMP file of 3 x 2 pixels at 24 bits stored top-down.
    test::Bytes bmp = test::Concat(
        {test::Bytes{'B', 'M'}, test::Le32(14 + 40 + 24), test::Le32(0), test::Le32(54),
         test::Le32(40), test::Le32(3), test::Le32(static_cast<std::uint32_t>(-2)), test::Le16(1),
         test::Le16(24), test::Le32(0), test::Le32(24), test::Bytes(16, 0)});
    // 24 bytes of pixels: two rows of 3 x 3 bytes, each padded to 12.
    const test::Bytes rows = test::Pattern(24, 3);
    bmp.insert(bmp.end(), rows.begin(), rows.end());
    TMemoryStream stream;
    stream.WriteBuffer(bmp.data(), static_cast<std::int64_t>(bmp.size()));
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);

    BITMAPINFOHEADER h;
    FillDibHeader(bitmap, h, PixelDepth::Bits8);
    // The negative height of the top-down source is kept. The 8-bit image is two 4-byte rows, 8
    // bytes.
    EXPECT_EQ(h.biHeight, -2);
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(MeasureDib(bitmap, PixelDepth::Bits8).ImageSize, 8u);
}

TEST(Dib, EveryTrueColourFrameGetsTheHalftoneTableAndBottomUpRows) {
    TBitmap a(7, 3), b(7, 3);
    a.FillRect(Rect(0, 0, 7, 3), clWhite);
    a.FillRect(Rect(0, 0, 7, 1),
               0x336699);  // top row: a colour of the halftone cube (153, 102, 51)
    b.FillRect(Rect(0, 0, 7, 3), 0x123456);  // no exact entry
    const std::vector<RGBQuad>& halftone = HalftonePalette();
    // Both frames, one with an exact cube colour and one without, get the same 256-entry halftone
    // table.
    for (const TBitmap* bitmap : {&a, &b}) {
        const DibSizes sizes = MeasureDib(*bitmap, PixelDepth::Bits8);
        std::vector<std::uint8_t> info(sizes.InfoSize), bits(sizes.ImageSize);
        ASSERT_TRUE(ExtractDib(*bitmap, info, bits, PixelDepth::Bits8));
        // Offset 4 is biWidth and offset 14 is biBitCount in the 40-byte header.
        EXPECT_EQ(GetLE32(&info[4]), 7u);
        EXPECT_EQ(GetLE16(&info[14]), 8u);
        for (int i = 0; i < 256; ++i) {
            const RGBQuad q{info[40 + 4 * i], info[41 + 4 * i], info[42 + 4 * i], info[43 + 4 * i]};
            ASSERT_EQ(q, halftone[static_cast<std::size_t>(i)]) << "entry " << i;
        }
    }
    const DibSizes sizes = MeasureDib(a, PixelDepth::Bits8);
    std::vector<std::uint8_t> info(sizes.InfoSize), bits(sizes.ImageSize);
    ASSERT_TRUE(ExtractDib(a, info, bits, PixelDepth::Bits8));
    // Rows are 8 bytes (7 pixels padded). Table entries store blue, green, red, so the bytes are
    // read in reverse to give red, green, blue.
    auto colourAt = [&](int row, int x) {
        const std::uint8_t index = bits[static_cast<std::size_t>(row * 8 + x)];
        return std::array<std::uint8_t, 3>{info[42 + 4 * index], info[41 + 4 * index],
                                           info[40 + 4 * index]};
    };
    // The top row is written last in memory, so memory row 2 shows the cube colour and memory row
    // 0 shows the white bottom.
    EXPECT_EQ(colourAt(2, 3),
              (std::array<std::uint8_t, 3>{0x99, 0x66, 0x33}));  // last row in memory: top
    EXPECT_EQ(colourAt(0, 3), (std::array<std::uint8_t, 3>{255, 255, 255}));
}

}  // namespace
}  // namespace fw
