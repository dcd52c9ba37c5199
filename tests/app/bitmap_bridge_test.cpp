// TBitmap to QImage and back, for every depth the recorder and the preview draw.
#include "app/bridge/bitmap_image.h"

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// A small picture with the 16 basic colours in a row and a gradient below.
std::unique_ptr<TBitmap> Picture() {
    // Nineteen columns and five rows, so only the first two rows hold the 16 basic colours; every
    // other pixel is a gradient, e.g. (18,4) gets RGB(18*13, 4*50, 77) = RGB(234, 200, 77).
    auto bitmap = std::make_unique<TBitmap>(19, 5, PixelDepth::Device);
    const TColor basics[] = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                             clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                             clBlue,  clFuchsia, clAqua,   clWhite};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 19; ++x)
            bitmap->SetPixel(
                x, y, y < 2 && x < 16 ? basics[x] : RGB(uint8_t(x * 13), uint8_t(y * 50), 77));
    return bitmap;
}

TEST(BitmapBridge, EveryDepthShowsTheBitmapsOwnColours) {
    const PixelDepth depths[] = {PixelDepth::Device, PixelDepth::Bits32, PixelDepth::Bits24,
                                 PixelDepth::Bits16, PixelDepth::Bits15, PixelDepth::Bits8,
                                 PixelDepth::Bits4,  PixelDepth::Bits1};
    for (PixelDepth depth : depths) {
        SCOPED_TRACE(static_cast<int>(depth));
        auto bitmap = Picture();
        // Lowering the depth may change colours, so the comparison below reads each expected
        // colour back from the reduced bitmap, which tests only the conversion, not the reduction.
        bitmap->SetPixelDepth(depth);
        const QImage image = BitmapToImage(*bitmap);
        ASSERT_EQ(image.size(), QSize(19, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 19; ++x) {
                const TColor c = bitmap->GetPixel(x, y);
                ASSERT_EQ(image.pixel(x, y), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
                    << x << "," << y;
            }
    }
    EXPECT_TRUE(BitmapToImage(TBitmap()).isNull());
}

TEST(BitmapBridge, PaintTargetWritesIntoTheBitmapAndRoundTrips) {
    TBitmap bitmap(8, 6, PixelDepth::Device);
    TBitmap sharer;
    // The assertion message below says the copy leaves both bitmaps on one buffer, so painting
    // into bitmap must leave sharer's pixels unchanged.
    sharer.CopyFrom(&bitmap);
    QImage target = BitmapPaintTarget(bitmap);
    ASSERT_FALSE(target.isNull());
    target.fill(qRgb(10, 200, 30));
    EXPECT_EQ(bitmap.GetPixel(7, 5), RGB(10, 200, 30));
    EXPECT_NE(sharer.GetPixel(7, 5), RGB(10, 200, 30))
        << "a shared buffer is made private before painting";
    // The fourth byte of the first pixel must read 0xFF after painting, as the conversion back
    // below also shows.
    EXPECT_EQ(bitmap.ScanLine(0)[3], 0xFF);

    TBitmap palettised(4, 4, PixelDepth::Bits8);
    // Palettised depths give no paint target; callers get a null image and must check for it.
    EXPECT_TRUE(BitmapPaintTarget(palettised).isNull());

    QImage withAlpha(3, 2, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(1, 2, 3, 0));
    const auto back = ImageToBitmap(withAlpha);
    ASSERT_EQ(back->Width(), 3);
    EXPECT_EQ(back->GetPixelDepth(), PixelDepth::Device);
    EXPECT_EQ(back->GetPixel(2, 1), RGB(1, 2, 3));
    // Byte 11 is the fourth byte of pixel 2 at four bytes per pixel (2*4+3): an alpha of 0 in the
    // source still comes back as 0xFF.
    EXPECT_EQ(back->ScanLine(1)[11], 0xFF);
}

}  // namespace
}  // namespace fw::test
