/*
 * Tests TCanvas drawing between bitmaps: nearest-pixel stretching onto targets of several depths,
 * clipping at the target's edges, leaving out a key colour or a transparent bitmap's colour,
 * drawing a bitmap onto its own canvas, and CopyRect. Each test fills the target with a known
 * colour first, so undrawn pixels can be told from drawn ones, and then compares whole pixel
 * lists.
 */
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

using test::PixelsOf;

// 2 x 2 source: red, lime / blue, white.
std::unique_ptr<TBitmap> Quad(PixelDepth depth) {
    auto b = std::make_unique<TBitmap>(2, 2, depth);
    b->SetPixel(0, 0, clRed);
    b->SetPixel(1, 0, clLime);
    b->SetPixel(0, 1, clBlue);
    b->SetPixel(1, 1, clWhite);
    return b;
}

TEST(TCanvas, StretchDrawScalesByNearestPixel) {
    for (PixelDepth target :
         {PixelDepth::Device, PixelDepth::Bits8, PixelDepth::Bits24, PixelDepth::Bits4}) {
        auto source = Quad(PixelDepth::Bits8);
        TBitmap canvasBitmap(5, 4, target);
        canvasBitmap.Canvas().Brush.Color = clBlack;
        canvasBitmap.Canvas().FillRect(Rect(0, 0, 5, 4));
        // The 4 x 4 destination starts at column 1, so each source pixel becomes a 2 x 2 block and
        // column 0 keeps the black fill.
        canvasBitmap.Canvas().StretchDraw(Rect(1, 0, 5, 4), *source);
        const std::vector<TColor> expected = {
            clBlack, clRed,  clRed,  clLime,  clLime,  clBlack, clRed,  clRed,  clLime,  clLime,
            clBlack, clBlue, clBlue, clWhite, clWhite, clBlack, clBlue, clBlue, clWhite, clWhite};
        EXPECT_EQ(PixelsOf(canvasBitmap), expected) << static_cast<int>(target);
    }
}

TEST(TCanvas, DrawClipsAndKeyColourIsLeftOut) {
    auto source = Quad(PixelDepth::Device);
    TBitmap target(3, 3);
    target.Canvas().Brush.Color = clGray;
    target.Canvas().FillRect(Rect(0, 0, 3, 3));
    target.Canvas().Draw(2, 2, *source);  // only its top-left pixel lands
    EXPECT_EQ(target.GetPixel(2, 2), clRed);
    // At -1, -1 the source's first row and column fall outside, so only (1,1), white, lands on
    // (0,0).
    target.Canvas().Draw(-1, -1, *source);  // only its bottom-right pixel lands
    EXPECT_EQ(target.GetPixel(0, 0), clWhite);

    TBitmap keyed(2, 2);
    keyed.FillRect(Rect(0, 0, 2, 2), clGray);
    // Source pixels equal to lime are skipped, leaving the gray fill at (1,0).
    keyed.Canvas().StretchDrawTransparent(Rect(0, 0, 2, 2), *source, Rect(0, 0, 2, 2), clLime);
    EXPECT_EQ(PixelsOf(keyed), (std::vector<TColor>{clRed, clGray, clBlue, clWhite}));

    // A transparent bitmap draws without its transparent colour (here the auto one, bottom-left blue).
    source->SetTransparent(true);
    TBitmap auto_(2, 2);
    auto_.FillRect(Rect(0, 0, 2, 2), clGray);
    auto_.Canvas().Draw(0, 0, *source);
    EXPECT_EQ(PixelsOf(auto_), (std::vector<TColor>{clRed, clLime, clGray, clWhite}));
}

TEST(TCanvas, DrawingOntoItselfAndCopyRect) {
    auto bitmap = Quad(PixelDepth::Device);
    TBitmap shared;
    // shared takes the picture before bitmap is drawn on; the assertions below show the copy does
    // not follow those changes.
    shared.CopyFrom(bitmap.get());
    // Nearest-pixel shrinking of 2 x 2 to 1 x 1 picks source pixel (0,0), red.
    bitmap->Canvas().StretchDraw(Rect(0, 0, 1, 1), *bitmap);  // the whole picture into one pixel
    EXPECT_EQ(bitmap->GetPixel(0, 0), clRed);
    // Only source pixel (1,1), white, is read and then spread over all four pixels of the same
    // image it is read from.
    bitmap->Canvas().StretchDrawBitmap(Rect(0, 0, 2, 2), *bitmap, Rect(1, 1, 2, 2));
    EXPECT_EQ(PixelsOf(*bitmap), (std::vector<TColor>(4, clWhite)));
    EXPECT_EQ(PixelsOf(shared), (std::vector<TColor>{clRed, clLime, clBlue, clWhite}))
        << "the copy is untouched";

    TBitmap dest(2, 1);
    // Copies the bottom row of shared, blue then white.
    dest.Canvas().CopyRect(Rect(0, 0, 2, 1), shared.Canvas(), Rect(0, 1, 2, 2));
    EXPECT_EQ(PixelsOf(dest), (std::vector<TColor>{clBlue, clWhite}));
    EXPECT_EQ(dest.Canvas().NearestColor(clBtnFace), clSilver);
}

}  // namespace
}  // namespace fw
