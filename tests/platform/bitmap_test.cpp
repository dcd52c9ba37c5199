/*
 * Tests of TBitmap: sizes and emptiness, resizing, depth conversion, palettes, the monochrome
 * flag, copy-on-write sharing, transparency and fills. Expected colours for the palette depths are
 * worked out independently: Nearest runs NearestIndex over the fixed palette, and the bitmap's own
 * conversion must agree with it pixel for pixel. PatternBitmap supplies a patterned source and
 * PixelsOf flattens a bitmap into a row-major colour list, so whole pictures can be compared
 * before and after an operation. Several tests also watch OnChange to see which operations notify.
 */
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/palettes.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

using test::PatternBitmap;
using test::PixelsOf;

// Returns the palette entry NearestIndex picks for the colour's three channels, turned back into a
// TColor, as the reference answer for conversions.
TColor Nearest(const std::vector<RGBQuad>& palette, TColor c) {
    const RGBQuad& q = palette[NearestIndex(palette, GetRValue(c), GetGValue(c), GetBValue(c))];
    return RGB(q.red, q.green, q.blue);
}

TEST(TBitmap, NewBitmapIsEmptyWithoutHandle) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_FALSE(bitmap.HandleAllocated());
    EXPECT_EQ(bitmap.GetPixelDepth(), PixelDepth::Device);
    bitmap.SetWidth(10);
    EXPECT_TRUE(bitmap.IsEmpty()) << "10 x 0 holds no image";
    bitmap.SetHeight(4);
    EXPECT_FALSE(bitmap.IsEmpty());
    EXPECT_TRUE(bitmap.HandleAllocated());
    EXPECT_EQ(bitmap.GetPixel(9, 3), clWhite) << "new pixels are white";
    // A read outside the bitmap gives clNone instead of throwing.
    EXPECT_EQ(bitmap.GetPixel(10, 0), clNone);
    EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphicOperation);
    // A negative dimension and one of 40000 are both rejected.
    EXPECT_THROW(bitmap.SetSize(40000, 5), EInvalidGraphicOperation);
}

TEST(TBitmap, ResizeKeepsTheCommonArea) {
    // Pixel (4,3) lies inside both the old 9x7 and the new 5x12 area, so it must survive at every
    // depth; (4,11) is new area and must be white.
    for (PixelDepth depth : {PixelDepth::Device, PixelDepth::Bits1, PixelDepth::Bits4,
                             PixelDepth::Bits8, PixelDepth::Bits24}) {
        auto bitmap = PatternBitmap(9, 7);
        bitmap->SetPixelDepth(depth);
        const TColor kept = bitmap->GetPixel(4, 3);
        bitmap->SetSize(5, 12);
        EXPECT_EQ(bitmap->GetPixel(4, 3), kept);
        EXPECT_EQ(bitmap->GetPixel(4, 11), clWhite);
        EXPECT_EQ(bitmap->GetPixelDepth(), depth);
    }
}

// Every depth change from a device bitmap: colours the target can hold stay exact, every other
// colour becomes its nearest entry of the fixed palette (or its reduced form at 15 and 16 bits).
TEST(TBitmap, DepthChangesMapToNearest) {
    const TColor colours[] = {clBlack,
                              clWhite,
                              clRed,
                              clMaroon,
                              clSilver,
                              clGray,
                              clFuchsia,
                              RGB(51, 102, 153),
                              RGB(30, 40, 50),
                              RGB(200, 10, 128),
                              RGB(127, 128, 129),
                              RGB(1, 2, 3),
                              RGB(250, 251, 252)};
    struct Case {
        PixelDepth depth;
        std::function<TColor(TColor)> expect;
    };
    const Case cases[] = {
        {PixelDepth::Bits1, [](TColor c) { return Nearest(BlackWhitePalette(), c); }},
        {PixelDepth::Bits4, [](TColor c) { return Nearest(SystemPalette16(), c); }},
        {PixelDepth::Bits8, [](TColor c) { return Nearest(HalftonePalette(), c); }},
        {PixelDepth::Bits15,
         [](TColor c) {
             // At 15 bits each channel keeps its top 5 bits, and the low 3 are refilled from the
             // top bits: 9 (00001001) gives 8, and 200 gives 200 | 6 = 206.
             auto f = [](uint8_t v) { return static_cast<uint8_t>((v & 0xF8) | (v >> 5)); };
             return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c)));
         }},
        {PixelDepth::Bits16,
         [](TColor c) {
             auto f5 = [](uint8_t v) { return static_cast<uint8_t>((v & 0xF8) | (v >> 5)); };
             // At 16 bits green has 6 bits: 200 & 0xFC = 200, then | (200 >> 6) = 203.
             auto f6 = [](uint8_t v) { return static_cast<uint8_t>((v & 0xFC) | (v >> 6)); };
             return RGB(f5(GetRValue(c)), f6(GetGValue(c)), f5(GetBValue(c)));
         }},
        {PixelDepth::Bits24, [](TColor c) { return c; }},
        {PixelDepth::Bits32, [](TColor c) { return c; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        // One column per colour; the colours go into row 1, and row 0 stays white.
        TBitmap bitmap(static_cast<int32_t>(std::size(colours)), 2);
        for (size_t i = 0; i < std::size(colours); ++i)
            bitmap.SetPixel(static_cast<int32_t>(i), 1, colours[i]);
        bitmap.SetPixelDepth(c.depth);
        EXPECT_EQ(bitmap.GetPixelDepth(), c.depth);
        // After a change the palette is the fixed one of that depth, and only 1 bit counts as
        // monochrome.
        EXPECT_EQ(bitmap.Palette(), FixedPalette(c.depth));
        EXPECT_EQ(bitmap.Monochrome(), c.depth == PixelDepth::Bits1);
        for (size_t i = 0; i < std::size(colours); ++i) {
            EXPECT_EQ(bitmap.GetPixel(static_cast<int32_t>(i), 1), c.expect(colours[i]))
                << std::hex << colours[i];
        }
        // And back to the device format: the reduced colours stay as they are.
        const auto reduced = PixelsOf(bitmap);
        // Going back to device format keeps the reduced colours rather than restoring the
        // originals.
        bitmap.ConvertToDeviceFormat();
        EXPECT_EQ(PixelsOf(bitmap), reduced);
    }
}

// A frame wider than the row pieces the packed depths are mapped in, whose width is no multiple of
// eight: gradients, flat runs broken by single pixels, and noise. The copy taken before the change
// keeps the device pixels; every converted pixel is the nearest entry and the row padding is zero.
TEST(TBitmap, WideFrameDepthChangeMatchesPlainSearch) {
    // 613 pixels is not a multiple of eight, so the last byte of a packed row is only partly used.
    constexpr int32_t kWidth = 613, kHeight = 6;
    TBitmap frame(kWidth, kHeight);
    uint32_t noise = 12345;
    for (int32_t x = 0; x < kWidth; ++x) {
        // v runs from 0 at x = 0 to 255 at the last column.
        const auto v = static_cast<uint8_t>(x * 255 / (kWidth - 1));
        frame.SetPixel(x, 0, RGB(v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)));
        frame.SetPixel(x, 1, RGB(v, v, v));
        frame.SetPixel(x, 2, x % 97 == 0 ? clWhite : RGB(200, 30, 40));
        frame.SetPixel(
            x, 3, RGB(static_cast<uint8_t>(100 + x % 9), 110, static_cast<uint8_t>(95 + x / 40)));
        // A linear congruential generator; bits 8 to 31 of its state give a 24-bit colour.
        noise = noise * 1103515245u + 12345u;
        frame.SetPixel(x, 4, noise >> 8 & 0xFFFFFF);
        frame.SetPixel(x, 5,
                       RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 1),
                           static_cast<uint8_t>(x * 7)));
    }
    // Taken before any conversion and compared again at the end, to show that converting the copy
    // leaves the shared source unchanged.
    const std::vector<TColor> original = PixelsOf(frame);
    for (PixelDepth depth : {PixelDepth::Bits8, PixelDepth::Bits4, PixelDepth::Bits1}) {
        SCOPED_TRACE(static_cast<int>(depth));
        TBitmap copy;
        copy.CopyFrom(&frame);
        copy.SetPixelDepth(depth);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                ASSERT_EQ(
                    copy.GetPixel(x, y),
                    Nearest(FixedPalette(depth), original[static_cast<size_t>(y * kWidth + x)]))
                    << x << "," << y;
            }
            const uint8_t* row = copy.ScanLine(y);
            const int bits = copy.BitsPerPixel();
            const int usedBits = kWidth * bits;
            // Checks every byte from the first partly used one to the row end; in that byte the
            // mask clears the usedBits % 8 top bits, which the test treats as the used ones. At 1
            // bit: 613 bits leave 5 used bits in byte 76, so its low 3 must be zero. At 4 bits
            // byte 306 must have a zero low nibble. At 8 bits every byte from 613 on must be zero.
            for (uint32_t i = static_cast<uint32_t>(usedBits / 8); i < copy.RowBytes(); ++i) {
                const int keep = i == static_cast<uint32_t>(usedBits / 8) ? usedBits % 8 : 0;
                EXPECT_EQ(row[i] & (0xFF >> keep), 0) << "padding of row " << y << ", byte " << i;
            }
        }
        EXPECT_EQ(PixelsOf(frame), original);
    }
}

TEST(TBitmap, PaletteToPaletteAndSameDepth) {
    TBitmap bitmap(4, 1, PixelDepth::Bits4);
    const TColor colours[] = {clMaroon, clSilver, clAqua, clNavy};
    for (int i = 0; i < 4; ++i) bitmap.SetPixel(i, 0, colours[i]);
    bitmap.SetPixelDepth(PixelDepth::Bits8);  // the basic colours are exact halftone entries
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{clMaroon, clSilver, clAqua, clNavy}));
    bitmap.SetPixelDepth(PixelDepth::Bits1);
    // At 1 bit maroon and navy become black, silver and aqua white.
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{clBlack, clWhite, clWhite, clBlack}));

    // A depth equal to the current one changes nothing, not even a custom palette.
    TBitmap custom(2, 1, PixelDepth::Bits8);
    // Every entry but 1 stays zero; the test expects RGB(3,2,1) to be stored as index 1.
    std::vector<RGBQuad> palette(256);
    palette[1] = RGBQuad{1, 2, 3, 0};
    custom.SetPalette(palette);
    custom.SetPixel(0, 0, RGB(3, 2, 1));
    int changes = 0;
    custom.OnChange = [&](TGraphic&) { ++changes; };
    // Setting the current depth must neither notify nor touch the palette or the stored index.
    custom.SetPixelDepth(PixelDepth::Bits8);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(custom.Palette()[1], (RGBQuad{1, 2, 3, 0}));
    EXPECT_EQ(custom.ScanLine(0)[0], 1);
    // Custom cannot be chosen as a depth, and a device bitmap refuses a palette.
    EXPECT_THROW(custom.SetPixelDepth(PixelDepth::Custom), EInvalidGraphic);
    TBitmap direct(1, 1);
    EXPECT_THROW(direct.SetPalette(palette), EInvalidGraphicOperation);
}

TEST(TBitmap, MonochromeFlag) {
    auto bitmap = PatternBitmap(3, 3);
    // true always goes to 1 bit; false returns only a 1-bit bitmap to device depth.
    bitmap->SetMonochrome(true);
    EXPECT_EQ(bitmap->GetPixelDepth(), PixelDepth::Bits1);
    bitmap->SetMonochrome(false);
    EXPECT_EQ(bitmap->GetPixelDepth(), PixelDepth::Device);
    bitmap->SetPixelDepth(PixelDepth::Bits8);
    bitmap->SetMonochrome(false);
    EXPECT_EQ(bitmap->GetPixelDepth(), PixelDepth::Bits8) << "false leaves a deeper bitmap alone";
}

TEST(TBitmap, CopiesSharePixelsUntilOneWrites) {
    for (PixelDepth depth : {PixelDepth::Device, PixelDepth::Bits8, PixelDepth::Bits1}) {
        auto original = PatternBitmap(6, 4);
        original->SetPixelDepth(depth);
        const auto pixels = PixelsOf(*original);
        TBitmap copy;
        copy.CopyFrom(original.get());
        EXPECT_TRUE(copy.SharesPixelsWith(*original));
        EXPECT_TRUE(copy.SharesDataWith(*original));
        EXPECT_EQ(copy.GetPixelDepth(), depth);

        // Reading (also through the const scan line) does not detach.
        const TBitmap& readOnly = copy;
        (void)readOnly.ScanLine(2);
        EXPECT_TRUE(copy.SharesPixelsWith(*original));

        // Writing the opposite of the current colour makes sure the write changes the pixel.
        copy.SetPixel(1, 1, copy.GetPixel(1, 1) == clWhite ? clBlack : clWhite);
        EXPECT_FALSE(copy.SharesPixelsWith(*original));
        EXPECT_EQ(PixelsOf(*original), pixels) << "the original is untouched";
        EXPECT_NE(PixelsOf(copy), pixels);

        // A write into the original after another copy leaves that copy alone too.
        TBitmap second;
        second.CopyFrom(original.get());
        // A write through the non-const scan line of the original must detach it from `second`.
        original->ScanLine(0)[0] ^= 0xFF;
        EXPECT_EQ(PixelsOf(second), pixels);
        // A depth change of the copy leaves the original's depth and pixels.
        second.SetPixelDepth(depth == PixelDepth::Bits1 ? PixelDepth::Device : PixelDepth::Bits1);
        EXPECT_EQ(original->GetPixelDepth(), depth);
    }
}

TEST(TBitmap, TransparentColour) {
    auto bitmap = PatternBitmap(4, 3);
    EXPECT_EQ(bitmap->GetTransparentMode(), TransparentMode::Auto);
    // In Auto mode the colour is read from the bottom-left pixel, (0, height - 1).
    EXPECT_EQ(bitmap->TransparentColor(), bitmap->GetPixel(0, 2)) << "auto: the bottom-left pixel";
    // Setting a colour switches the mode to Fixed.
    bitmap->SetTransparentColor(clLime);
    EXPECT_EQ(bitmap->GetTransparentMode(), TransparentMode::Fixed);
    EXPECT_EQ(bitmap->TransparentColor(), clLime);
    bitmap->SetTransparentMode(TransparentMode::Auto);
    EXPECT_EQ(bitmap->TransparentColor(), bitmap->GetPixel(0, 2));

    int changes = 0;
    bitmap->OnChange = [&](TGraphic&) { ++changes; };
    bitmap->SetTransparent(true);
    // Setting the same value again must not notify a second time.
    bitmap->SetTransparent(true);
    EXPECT_EQ(changes, 1) << "only a new value notifies";
    EXPECT_TRUE(bitmap->Modified());

    TBitmap copy;
    copy.CopyFrom(bitmap.get());
    EXPECT_TRUE(copy.Transparent());
}

TEST(TBitmap, NearestColourOfEachDepth) {
    struct Case {
        PixelDepth depth;
        TColor asked;
        TColor expected;
    };
    const Case cases[] = {
        {PixelDepth::Device, RGB(1, 2, 3), RGB(1, 2, 3)},
        {PixelDepth::Bits24, clBtnFace, clSilver},
        {PixelDepth::Bits8, RGB(50, 100, 150), RGB(51, 102, 153)},
        {PixelDepth::Bits4, RGB(250, 10, 10), clRed},
        {PixelDepth::Bits1, RGB(100, 100, 100), clBlack},
        {PixelDepth::Bits16, RGB(255, 255, 255), clWhite},
        {PixelDepth::Bits15, RGB(9, 9, 9), RGB(8, 8, 8)},
    };
    for (const auto& c : cases) {
        TBitmap bitmap(1, 1, c.depth);
        EXPECT_EQ(bitmap.NearestColor(c.asked), c.expected) << static_cast<int>(c.depth);
    }
}

TEST(TBitmap, FillRectClipsAndResolvesSystemColours) {
    TBitmap bitmap(5, 5, PixelDepth::Bits4);
    // The rectangle is clipped to the bitmap; only rows 2 and 3 are filled, so the bottom edge 4
    // is excluded, and clBtnFace is stored as clSilver.
    bitmap.FillRect(Rect(-3, 2, 100, 4), clBtnFace);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), (y == 2 || y == 3) ? clSilver : clWhite);
}

}  // namespace
}  // namespace fw
