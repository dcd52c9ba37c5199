/*
 * Tests the gray conversion of a TGIFImage. GrayOf maps one colour, GrayTable rewrites the entries
 * a colour table uses, and MakeGrayscale converts each frame's bitmap or colour table, its key
 * colour and the image's backdrop colour. An unencoded frame gets an 8-bit gray bitmap; with force
 * it is also encoded against a 256-entry gray table. An already encoded frame keeps its stream and
 * only its table turns gray. Each result is checked in memory and again by reading the saved bytes
 * back with giflib.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gif/color_tables.h"
#include "gif/gif_image.h"
#include "gif/gray_conversion.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "tests/gif/gif_fixtures.h"
#include "tests/gif/gif_reader.h"

namespace fw {
namespace {

using test::SaveToBytes;
using test::SolidBitmap;

TColor Gray(uint8_t g) {
    return RGB(g, g, g);
}

TEST(GrayConversion, GrayOfColours) {
    // The first three cases fix the grays expected for pure red, green and blue; white and black
    // must map to themselves.
    const std::pair<TColor, TColor> cases[] = {
        {RGB(255, 0, 0), Gray(76)},
        {RGB(0, 255, 0), Gray(149)},
        {RGB(0, 0, 255), Gray(28)},
        {clWhite, clWhite},
        {clBlack, clBlack},
        {clBtnFace, GrayOf(SystemColorValue(15))},  // a system colour by what it names
    };
    for (auto [color, gray] : cases) EXPECT_EQ(GrayOf(color), gray) << std::hex << color;
}

TEST(GrayConversion, GrayTableTouchesOnlyTheEntriesInUse) {
    RgbTable table;
    // Count is 2, so GrayTable must stop after two entries and the third entry, blue, must come
    // through untouched.
    table.Count = 2;
    const uint8_t entries[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Entries is filled as packed three-byte RGB triples, in the order EntryColor reads them back.
    std::memcpy(table.Entries, entries, sizeof entries);
    GrayTable(table);
    EXPECT_EQ(EntryColor(table, 0), Gray(76));
    EXPECT_EQ(EntryColor(table, 1), Gray(149));
    EXPECT_EQ(EntryColor(table, 2), RGB(0, 0, 255));
}

TEST(GrayConversion, ImageWithoutFramesIsRefused) {
    TGIFImage image;
    try {
        image.MakeGrayscale(true);
        FAIL() << "accepted";
    } catch (const EInvalidGraphicOperation& e) {
        // The message is compared byte for byte, so any change to its text breaks this test.
        EXPECT_EQ(std::string(e.what()), "Нет данных для записи в формате GIF");
    }
}

TEST(GrayConversion, UnencodedFrameBecomesAGrayBitmap) {
    // Both force values must give the same gray bitmap; only force leaves the frame with encoded
    // data and a gray table.
    for (bool force : {true, false}) {
        TGIFImage image;
        image.AppendFrame(
            *test::PaintedBitmap(6, 4, [](int x, int) { return x < 3 ? clRed : clLime; }));
        image.FrameAt(0)->SetKeyColor(clRed);
        int changes = 0;
        // Exactly one notification is expected per MakeGrayscale call, however many frames change.
        image.OnChange = [&](TGraphic&) { ++changes; };
        image.MakeGrayscale(force);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(image.PaletteModified());

        const TGIFFrame& frame = *image.FrameAt(0);
        EXPECT_TRUE(frame.IsGray());
        EXPECT_EQ(frame.KeyColor(), Gray(76));
        const TBitmap& bitmap = *frame.CachedBitmap();
        EXPECT_EQ(bitmap.GetPixelDepth(), PixelDepth::Bits8);
        EXPECT_EQ(bitmap.GetPixel(0, 0), Gray(76));
        EXPECT_EQ(bitmap.GetPixel(5, 3), Gray(149));
        EXPECT_EQ(frame.Item().HasEncodedData(), force) << force;
        if (force) {
            const RgbTable& colors = frame.Item().Colors;
            ASSERT_EQ(colors.Count, 256);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(EntryColor(colors, i), Gray(static_cast<uint8_t>(i))) << i;
            // Encoding the first frame also fills the image's global table with 256 entries.
            EXPECT_EQ(image.Header().Colors.Count, 256)
                << "the first frame encoded gives the global table";
        }

        // The write encodes the gray bitmap as it is; the key colour finds its entry.
        const test::ReadGif read = test::ReadWithGiflib(SaveToBytes(image));
        ASSERT_EQ(read.frames.size(), 1u);
        EXPECT_EQ(read.frames[0].colors[0], Gray(76));
        EXPECT_EQ(read.frames[0].colors[5], Gray(149));
        // In the gray table entry i holds gray i, so the key colour Gray(76) is found at index 76.
        EXPECT_EQ(read.frames[0].transparentIndex, 76);
        EXPECT_EQ(read.frames[0].tableSize, 256);
    }
}

// SaveToBytes encodes both frames, so MakeGrayscale sees encoded data and must swap only the
// colour tables.
TEST(GrayConversion, EncodedFrameKeepsItsDataAndGetsAGrayTable) {
    // Frame 0 has the key colour at index 5 of its table, frame 1 lacks its key colour.
    auto withKey = SolidBitmap(4, 4, clBlack, PixelDepth::Bits4);
    withKey->SetPixel(1, 1, clPurple);  // entry 5 of the 16-colour palette
    TGIFImage image;
    image.AppendFrame(*withKey);
    image.AppendFrame(*SolidBitmap(4, 4, clRed, PixelDepth::Bits4));
    image.FrameAt(0)->SetKeyColor(clPurple);
    // RGB(1, 2, 3) is not in frame 1's table, so after the conversion frame 1 has no key colour at
    // all.
    image.FrameAt(1)->SetKeyColor(RGB(1, 2, 3));
    SaveToBytes(image);
    ASSERT_EQ(FindColorIndex(image.FrameAt(0)->Item().Colors, clPurple), 5);
    TMemoryStream* encoded = image.FrameAt(0)->Item().Encoded.get();
    const int64_t encodedSize = encoded->Size();

    image.MakeGrayscale(true);
    const TGIFFrame& keyed = *image.FrameAt(0);
    EXPECT_TRUE(keyed.IsGray());
    EXPECT_EQ(keyed.Item().Encoded.get(), encoded);
    EXPECT_EQ(keyed.Item().Encoded->Size(), encodedSize) << "no re-encoding";
    EXPECT_EQ(keyed.KeyColor(), GrayOf(clPurple));
    EXPECT_EQ(keyed.KeyColor(), EntryColor(keyed.Item().Colors, 5));
    EXPECT_EQ(image.FrameAt(1)->KeyColor(), clNone);
    ASSERT_TRUE(keyed.CachedBitmap());
    EXPECT_EQ(keyed.CachedBitmap()->GetPixel(1, 1), GrayOf(clPurple))
        << "decoded anew with the gray table";
    EXPECT_EQ(keyed.CachedBitmap()->GetPixel(0, 0), clBlack);

    const test::ReadGif read = test::ReadWithGiflib(SaveToBytes(image));
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.frames[0].colors[5], GrayOf(clPurple))
        << "the global table the first frame uses is gray too";
    EXPECT_EQ(read.frames[0].transparentIndex, 5);
    EXPECT_EQ(read.frames[1].colors[0], GrayOf(clRed));
    // A transparent index of -1 means the frame was written without transparency.
    EXPECT_EQ(read.frames[1].transparentIndex, -1);
}

// The first call turns both frames gray. The second call must find nothing to convert and keep the
// cached bitmaps, and it must not encode them even with force, yet OnChange still fires once.
TEST(GrayConversion, SecondRunChangesNothingButNotifies) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(3, 3, clBlue));
    image.AppendFrame(*SolidBitmap(3, 3, clYellow));
    image.MakeGrayscale(false);
    std::vector<const TBitmap*> bitmaps;
    for (int i = 0; i < 2; ++i) bitmaps.push_back(image.FrameAt(i)->CachedBitmap().get());
    int changes = 0;
    image.OnChange = [&](TGraphic&) { ++changes; };
    image.MakeGrayscale(true);
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(image.FrameAt(i)->CachedBitmap().get(), bitmaps[static_cast<size_t>(i)]);
        EXPECT_FALSE(image.FrameAt(i)->Item().Encoded) << "a gray frame is not converted again";
    }
}

// An empty bitmap gives a frame with no picture, which is passed over without an exception.
TEST(GrayConversion, FramesWithoutPictureAreSkipped) {
    TGIFImage image;
    TBitmap empty;
    image.AppendFrame(empty);
    image.MakeGrayscale(true);
    EXPECT_FALSE(image.FrameAt(0)->IsGray());
}

TEST(GrayConversion, BackdropColourFollows) {
    TGIFImage unencoded;
    unencoded.AppendFrame(*SolidBitmap(2, 2, clRed));
    unencoded.SetBackdropColor(clLime);
    unencoded.MakeGrayscale(false);
    // With no global table the backdrop colour is simply replaced by its gray.
    EXPECT_EQ(unencoded.BackdropColor(), Gray(149)) << "no global table: the gray of the colour";

    TGIFImage encoded;
    encoded.AppendFrame(*SolidBitmap(2, 2, clRed, PixelDepth::Bits4));
    SaveToBytes(encoded);
    encoded.SetBackdropColor(clRed);
    encoded.MakeGrayscale(false);
    EXPECT_EQ(encoded.BackdropColor(), EntryColor(encoded.Header().Colors, 9));
    EXPECT_EQ(encoded.BackdropColor(), Gray(76));
    // Byte 11 of a GIF is the background colour index of the logical screen descriptor, so the
    // file points at entry 9, the gray of red.
    EXPECT_EQ(SaveToBytes(encoded)[11], 9) << "background index of the gray backdrop";
}

// The bitmap handed out by FrameBitmapShared stays owned by its other holder. MakeGrayscale must
// give the frame a new gray bitmap instead of painting over the shared one, which keeps red.
TEST(GrayConversion, SharedBitmapOfAnAviListKeepsItsColours) {
    TGIFImage image;
    image.AppendFrame(*SolidBitmap(2, 2, clRed));
    const std::shared_ptr<TBitmap> aviFrame = image.FrameAt(0)->FrameBitmapShared();
    image.MakeGrayscale(true);
    EXPECT_EQ(aviFrame->GetPixel(0, 0), clRed);
    EXPECT_EQ(image.FrameAt(0)->FrameBitmap()->GetPixel(0, 0), Gray(76));
}

}  // namespace
}  // namespace fw
