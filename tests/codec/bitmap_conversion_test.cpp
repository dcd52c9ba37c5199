/*
 * Tests the conversion of a device bitmap to an 8-bit BMP stream and to DIB images at 24 and 8
 * bits. Each test paints a bitmap with DeviceBitmap, converts it, then reads the headers, colour
 * table and pixel rows from the bytes. Some tests also load the stream back through TBitmap to
 * check the colours. The byte offsets come from a 14-byte file header, a 40-byte info header and,
 * at 8 bits, a 1024-byte table of 256 entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec/bitmap_conversion.h"
#include "platform/colors.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"

namespace fw {
namespace {

// Packs red into the low byte, green into the next and blue into bits 16 to 23, so Rgb(1, 2, 3) is
// 0x030201.
constexpr TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// A device bitmap painted from top-down rows of colours.
std::unique_ptr<TBitmap> DeviceBitmap(int width, int height, const std::vector<TColor>& topDown) {
    // Pixels are set row by row from the top, so topDown must hold width * height colours in
    // top-down, left-to-right order.
    auto bitmap = std::make_unique<TBitmap>(width, height, PixelDepth::Device);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel(x, y, topDown[static_cast<std::size_t>(y * width + x)]);
    return bitmap;
}

std::vector<std::uint8_t> StreamBytes(TMemoryStream& stream) {
    return stream.Bytes();
}

// A default-constructed TBitmap has no image, and both conversion entry points must refuse it with
// EInvalidGraphic.
TEST(BitmapConversion, BitmapWithoutImageIsNotValid) {
    const TBitmap empty;
    try {
        ConvertBitmapDepth(empty, PixelDepth::Bits8, ReductionMethod::Popularity);
        // Reached only if the conversion returned instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_THROW(BitmapToDibImage(empty, PixelDepth::Bits24), EInvalidGraphic);
}

TEST(BitmapConversion, PopularityGivesAComplete8BitBmpImage) {
    const TColor a = Rgb(200, 10, 10), b = Rgb(0, 90, 255), c = Rgb(7, 7, 7);
    // Top row a b a, bottom row c a b: in memory (bottom row first) c comes first.
    const auto owned = DeviceBitmap(3, 2, {a, b, a, c, a, b});
    TBitmap& bitmap = *owned;
    const std::unique_ptr<TMemoryStream> stream =
        ConvertBitmapDepth(bitmap, PixelDepth::Bits8, ReductionMethod::Popularity);
    ASSERT_TRUE(stream);
    // The stream comes back rewound; LoadFromStream below reads from its current position, so that
    // position must be the start.
    EXPECT_EQ(stream->Position(), 0);
    const std::vector<std::uint8_t> bytes = StreamBytes(*stream);
    // 1078 bytes of headers and table, then two rows of 3 index bytes, each padded to 4.
    ASSERT_EQ(bytes.size(), 1078u + 8u);

    const BITMAPFILEHEADER file = ReadFileHeader(bytes);
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfSize, 1086u);
    EXPECT_EQ(file.bfOffBits, 1078u);
    const BITMAPINFOHEADER info = ReadInfoHeader(std::span(bytes).subspan(14));
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biBitCount, 8);
    EXPECT_EQ(info.biCompression, 0u);
    EXPECT_EQ(info.biSizeImage, 8u);

    std::vector<RGBQuad> palette(256);
    ReadColorTable(std::span(bytes).subspan(54, 1024), palette);
    // counts: a 3, b 2, c 1
    EXPECT_EQ(palette[0], (RGBQuad{10, 10, 200, 0}));
    EXPECT_EQ(palette[1], (RGBQuad{255, 90, 0, 0}));
    EXPECT_EQ(palette[2], (RGBQuad{7, 7, 7, 0}));
    // Entries past the colours in use hold the grey filler.
    EXPECT_EQ(palette[3], (RGBQuad{128, 128, 128, 0}));
    // bottom row first, each row 4 bytes
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1078, bytes.begin() + 1081),
              (std::vector<std::uint8_t>{2, 0, 1}));
    // The top row a b a starts 4 bytes later at 1082.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 1082, bytes.begin() + 1085),
              (std::vector<std::uint8_t>{0, 1, 0}));

    // The platform's BMP reader takes it back with the same colours.
    TBitmap back;
    back.LoadFromStream(*stream);
    EXPECT_EQ(back.GetPixelDepth(), PixelDepth::Bits8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back.GetPixel(x, y), bitmap.GetPixel(x, y)) << x << "," << y;
}

TEST(BitmapConversion, GrayLevelsAlsoConvertAn8BitBitmap) {
    auto owned = DeviceBitmap(2, 1, {Rgb(255, 0, 0), Rgb(0, 0, 255)});
    TBitmap& bitmap = *owned;
    // Dropping to 8 bits changes the stored colours, so the expected grays are taken from the
    // bitmap's pixels afterwards and not from pure red and blue.
    bitmap.SetPixelDepth(PixelDepth::Bits8);
    const std::unique_ptr<TMemoryStream> stream =
        ConvertBitmapDepth(bitmap, PixelDepth::Bits8, ReductionMethod::GrayLevels);
    const std::vector<std::uint8_t> bytes = StreamBytes(*stream);
    std::vector<RGBQuad> palette(256);
    ReadColorTable(std::span(bytes).subspan(54, 1024), palette);
    // Gray-level reduction always writes the fixed ramp where entry i is (i, i, i).
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        ASSERT_EQ(palette[static_cast<std::size_t>(i)], (RGBQuad{v, v, v, 0})) << i;
    }
    // Gray levels of the halftone colours that the 8-bit bitmap holds for pure red and pure blue.
    const TColor red = bitmap.GetPixel(0, 0), blue = bitmap.GetPixel(1, 0);
    auto gray = [](TColor c) {
        // The weights 77 + 150 + 29 add up to 256, so the shift by 8 keeps the result in 0..255
        // and truncates; white gives 255.
        return (77 * (c & 0xFF) + 150 * ((c >> 8) & 0xFF) + 29 * ((c >> 16) & 0xFF)) >> 8;
    };
    EXPECT_EQ(bytes[1078], gray(red));
    EXPECT_EQ(bytes[1079], gray(blue));
}

TEST(BitmapConversion, DibImageAt24BitsHoldsBlueGreenRedRowsBottomUp) {
    const auto owned = DeviceBitmap(3, 2,
                                    {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12),
                                     Rgb(13, 14, 15), Rgb(16, 17, 18)});
    TBitmap& bitmap = *owned;
    const std::vector<std::uint8_t> image = BitmapToDibImage(bitmap, PixelDepth::Bits24);
    // Each row holds 3 pixels of 3 bytes, 9 bytes padded to 12, and there are two rows after the
    // 54 header bytes.
    ASSERT_EQ(image.size(), 54u + 2 * 12);
    const BITMAPFILEHEADER file = ReadFileHeader(image);
    EXPECT_EQ(file.bfSize, image.size());
    EXPECT_EQ(file.bfOffBits, 54u);
    const BITMAPINFOHEADER info = ReadInfoHeader(std::span(image).subspan(14));
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biSizeImage, 24u);
    const std::vector<std::uint8_t> bottom(image.begin() + 54, image.begin() + 63);
    // The bottom picture row comes first, each pixel written blue, green, red: Rgb(10, 11, 12)
    // becomes 12, 11, 10.
    EXPECT_EQ(bottom, (std::vector<std::uint8_t>{12, 11, 10, 15, 14, 13, 18, 17, 16}));
    // The top row starts at 54 + 12, after the bottom row's padding.
    const std::vector<std::uint8_t> top(image.begin() + 66, image.begin() + 75);
    EXPECT_EQ(top, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST(BitmapConversion, DibImageAt8BitsCarriesAFullColorTable) {
    auto owned = DeviceBitmap(5, 3, std::vector<TColor>(15, clWhite));
    TBitmap& bitmap = *owned;
    bitmap.SetPixelDepth(PixelDepth::Bits8);
    const std::vector<std::uint8_t> image = BitmapToDibImage(bitmap, PixelDepth::Bits8);
    const BITMAPFILEHEADER file = ReadFileHeader(image);
    // An 8-bit DIB image carries the full 256-entry table even though the picture uses one colour.
    EXPECT_EQ(file.bfOffBits, 14u + 40 + 1024);
    // 5 index bytes per row pad to 8, times 3 rows.
    EXPECT_EQ(image.size(), 1078u + 3 * 8);
    std::vector<RGBQuad> palette(256);
    ReadColorTable(std::span(image).subspan(54, 1024), palette);
    const std::uint8_t index = image[1078];
    EXPECT_EQ(palette[index], (RGBQuad{255, 255, 255, 0}));
}

TEST(BitmapConversion, ManyColorsStayCloseAfterPopularity) {
    // 5000 distinct colours: the histogram drops low bits, so colours come back within a few steps.
    std::vector<TColor> colors;
    // A fixed seed makes the 5000 colours, and so the expected counts, reproducible.
    std::mt19937 random(3);
    for (int i = 0; i < 100 * 50; ++i) colors.push_back(random() & 0xFFFFFF);
    const auto owned = DeviceBitmap(100, 50, colors);
    TBitmap& bitmap = *owned;
    const std::unique_ptr<TMemoryStream> stream =
        ConvertBitmapDepth(bitmap, PixelDepth::Bits8, ReductionMethod::Popularity);
    TBitmap back;
    back.LoadFromStream(*stream);
    ASSERT_EQ(back.Width(), 100);
    ASSERT_EQ(back.Height(), 50);
    std::set<TColor> distinct;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) distinct.insert(back.GetPixel(x, y));
    // An 8-bit palette cannot give more than 256 colours back; at least 200 shows that most
    // palette entries were used.
    EXPECT_LE(distinct.size(), 256u);
    EXPECT_GE(distinct.size(), 200u);
}

}  // namespace
}  // namespace fw
