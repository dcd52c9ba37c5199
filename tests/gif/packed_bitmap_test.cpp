// Frames kept packed while a recording holds them come back exactly as they were, at every
// depth, and a packed frame behaves as a whole one: its size, copies, gray conversion and writing.
#include "gif/gif_frame.h"
#include "gif/gif_image.h"
#include "gif/packed_bitmap.h"
#include "tests/gif/gif_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fw::test {
namespace {

// An odd width, so that rows carry padding; a picture with gradients and flat parts.
std::shared_ptr<TBitmap> Picture(PixelDepth depth) {
    auto bitmap = PaintedBitmap(237, 123, [](int x, int y) {
        return x < 12 ? clWhite
                      : RGB(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), 90);
    });
    bitmap->SetPixelDepth(depth);
    return bitmap;
}

void ExpectSame(const TBitmap& a, const TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.GetPixelDepth(), b.GetPixelDepth());
    EXPECT_EQ(a.Palette().size(), b.Palette().size());
    if (!a.Palette().empty())  // an empty palette's data() may be null, which memcmp must not get
        EXPECT_EQ(0, std::memcmp(a.Palette().data(), b.Palette().data(),
                                 a.Palette().size() * sizeof(RGBQuad)));
    for (int32_t y = 0; y < a.Height(); ++y)
        EXPECT_EQ(0, std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes())) << "row " << y;
    EXPECT_EQ(a.GetTransparentMode(), b.GetTransparentMode());
    EXPECT_EQ(a.TransparentColor(), b.TransparentColor());
    EXPECT_EQ(a.Transparent(), b.Transparent());
}

TEST(PackedBitmap, EveryDepthComesBackExactly) {
    const PixelDepth depths[] = {PixelDepth::Device, PixelDepth::Bits1,  PixelDepth::Bits4,
                                 PixelDepth::Bits8,  PixelDepth::Bits15, PixelDepth::Bits16,
                                 PixelDepth::Bits24, PixelDepth::Bits32};
    for (const PixelDepth depth : depths) {
        SCOPED_TRACE(static_cast<int>(depth));
        const auto bitmap = Picture(depth);
        ExpectSame(*PackedBitmap(*bitmap).Unpack(), *bitmap);
    }
    // A palette of its own and a fixed transparent colour are kept.
    const auto bitmap = Picture(PixelDepth::Bits8);
    std::vector<RGBQuad> palette = bitmap->Palette();
    palette[3] = RGBQuad{1, 2, 3, 0};
    bitmap->SetPalette(palette);
    bitmap->SetTransparentColor(clLime);
    bitmap->SetTransparent(true);
    ExpectSame(*PackedBitmap(*bitmap).Unpack(), *bitmap);
}

TEST(PackedBitmap, APackedFrameIsAWholeOneForEveryReader) {
    TGIFImage image;
    const auto picture = Picture(PixelDepth::Bits8);
    image.AppendFrame(*picture);
    image.AppendFrame(*Picture(PixelDepth::Device));
    TGIFFrame& frame = *image.FrameAt(0);
    const std::uint64_t whole = frame.HeldBytes();
    frame.PackBitmap();
    ASSERT_TRUE(frame.BitmapPacked());
    EXPECT_LT(frame.HeldBytes(), whole / 2);
    // Its size is known without inflating it.
    EXPECT_EQ(frame.FrameWidth(), 237);
    ExpectSame(*frame.FrameBitmap(), *picture);
    frame.ReleaseInflated();

    // A copy shares the packed picture; the file is the one whole frames give.
    TGIFImage copy;
    copy.CopyFrom(&image);
    EXPECT_TRUE(copy.FrameAt(0)->BitmapPacked());
    TGIFImage reference;
    reference.AppendFrame(*picture);
    reference.AppendFrame(*Picture(PixelDepth::Device));
    EXPECT_EQ(SaveToBytes(copy), SaveToBytes(reference));
    EXPECT_TRUE(copy.FrameAt(0)->BitmapPacked()) << "the writing let go of what it inflated";
    EXPECT_EQ(copy.FrameAt(0)->HeldBytes(), frame.HeldBytes());

    // Gray, a packed frame stays packed and saves as a whole one does.
    TGIFImage gray;
    TGIFImage grayReference;
    for (TGIFImage* target : {&gray, &grayReference}) {
        target->AppendFrame(*picture);
        target->AppendFrame(*Picture(PixelDepth::Device));
    }
    gray.FrameAt(0)->PackBitmap();
    gray.MakeGrayscale(true);
    grayReference.MakeGrayscale(true);
    EXPECT_TRUE(gray.FrameAt(0)->BitmapPacked());
    EXPECT_TRUE(gray.FrameAt(0)->IsGray());
    EXPECT_EQ(SaveToBytes(gray), SaveToBytes(grayReference));
}

}  // namespace
}  // namespace fw::test
