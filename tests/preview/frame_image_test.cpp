/*
 * Tests FrameToImage, which turns a stored bitmap into a QImage with a key colour made
 * transparent. The cases cover every pixel depth, transparency for the exact key colour only, a
 * system colour used as key, and the null image for an empty bitmap.
 */
#include "preview/frame_image.h"
#include "tests/preview/preview_fixtures.h"

#include <gtest/gtest.h>

namespace fw::test {
namespace {

TEST(FrameImage, EveryStoredDepthShowsItsColours) {
    // Black and white exist in every fixed palette, so each depth keeps them exactly.
    const PixelDepth depths[] = {PixelDepth::Device, PixelDepth::Bits1,  PixelDepth::Bits4,
                                 PixelDepth::Bits8,  PixelDepth::Bits15, PixelDepth::Bits16,
                                 PixelDepth::Bits24, PixelDepth::Bits32};
    for (PixelDepth depth : depths) {
        SCOPED_TRACE(static_cast<int>(depth));
        // 9 pixels wide: odd widths and padded rows catch 1- and 4-bit unpacking faults.
        TBitmap bitmap(9, 3, depth);
        bitmap.FillRect({0, 0, 9, 3}, clWhite);
        bitmap.SetPixel(0, 0, clBlack);
        bitmap.SetPixel(8, 2, clBlack);
        bitmap.SetPixel(5, 1, clBlack);
        // clNone as key makes no pixel transparent, so every pixel must come back fully opaque
        // black or white.
        const QImage image = FrameToImage(bitmap, clNone);
        ASSERT_EQ(image.size(), QSize(9, 3));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 9; ++x) {
                const bool black = (x == 0 && y == 0) || (x == 8 && y == 2) || (x == 5 && y == 1);
                EXPECT_EQ(image.pixel(x, y), black ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
            }
        }
    }
}

TEST(FrameImage, KeyColourPixelsBecomeTransparent) {
    TBitmap bitmap(4, 1, PixelDepth::Bits24);
    bitmap.SetPixel(0, 0, clRed);
    bitmap.SetPixel(1, 0, clLime);
    bitmap.SetPixel(2, 0, clRed);
    // A colour next to the key but not equal to it must stay opaque. TColor keeps red in its low
    // byte, as Rgb in the fixtures reads it, so 0x0000FE comes back as 0xFFFE0000.
    bitmap.SetPixel(3, 0, 0x0000FE);  // next to the key, not the key

    const QImage keyed = FrameToImage(bitmap, clRed);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(keyed.pixel(2, 0)), 0);
    EXPECT_EQ(keyed.pixel(3, 0), 0xFFFE0000u);

    // With no key, the same red pixel is opaque.
    const QImage plain = FrameToImage(bitmap, clNone);
    EXPECT_EQ(plain.pixel(0, 0), 0xFFFF0000u);
}

TEST(FrameImage, SystemKeyColourIsResolved) {
    // clWindow is a system colour, so the pixels are set with its resolved RGB value while the key
    // passed is clWindow itself; FrameToImage is expected to resolve it the same way. XOR with
    // 0x010101 flips the lowest bit of each channel, giving a near colour that must stay opaque.
    const TColor window = ColorToRGB(clWindow);
    TBitmap bitmap(2, 1, PixelDepth::Device);
    bitmap.SetPixel(0, 0, window);
    bitmap.SetPixel(1, 0, window ^ 0x010101);
    const QImage image = FrameToImage(bitmap, clWindow);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
}

TEST(FrameImage, EmptyBitmapGivesNullImage) {
    // A default bitmap has no pixels, and the result must be a null image.
    EXPECT_TRUE(FrameToImage(TBitmap(), clNone).isNull());
}

}  // namespace
}  // namespace fw::test
