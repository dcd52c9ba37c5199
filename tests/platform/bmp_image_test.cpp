/*
 * Exercises TBitmap's BMP saving and loading by building a bitmap or a file's bytes, passing them
 * through a TMemoryStream into LoadFromStream, and comparing pixels, palette and header fields.
 * Round trips cover every PixelDepth at several widths. Hand-edited files cover bottom-up against
 * top-down rows, a load that starts mid-stream, and a short colour table. A list of damaged
 * headers must raise EInvalidGraphic and leave the target unchanged. A final test, skipped without
 * ImageMagick's convert, checks that an independent reader decodes the saved files to the same RGB
 * values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/bitmap.h"
#include "platform/bmp_image.h"
#include "platform/dib_headers.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

using test::BmpBytes;
using test::PatternBitmap;
using test::PixelsOf;

// One depth to save at: the depth set on the bitmap, the bits per pixel the written file must
// declare, and the depth a bitmap reports after loading that file.
struct DepthCase {
    PixelDepth depth;
    int fileBits;
    PixelDepth loadedDepth;
};

// 15- and 16-bit bitmaps are written as 24-bit files and Device as 32-bit files, so they load back
// at those depths rather than their own; only files of 1, 4 and 8 bits carry a colour table.
const DepthCase kDepths[] = {
    {PixelDepth::Bits1, 1, PixelDepth::Bits1},    {PixelDepth::Bits4, 4, PixelDepth::Bits4},
    {PixelDepth::Bits8, 8, PixelDepth::Bits8},    {PixelDepth::Bits15, 24, PixelDepth::Bits24},
    {PixelDepth::Bits16, 24, PixelDepth::Bits24}, {PixelDepth::Bits24, 24, PixelDepth::Bits24},
    {PixelDepth::Bits32, 32, PixelDepth::Bits32}, {PixelDepth::Device, 32, PixelDepth::Bits32},
};

TEST(BmpImage, RoundTripAtEveryDepth) {
    for (const auto& c : kDepths) {
        // These widths give row lengths that need padding at most depths; for example width 13 at
        // 4 bits is 52 bits, padded to 8 bytes.
        for (int width : {1, 3, 13, 33}) {
            SCOPED_TRACE("bits " + std::to_string(c.fileBits) + " width " + std::to_string(width));
            auto bitmap = PatternBitmap(width, 5);
            bitmap->SetPixelDepth(c.depth);
            const std::vector<uint8_t> bytes = BmpBytes(*bitmap);

            // File layout: headers, 2^bits palette entries at 54, rows padded to 4 bytes.
            const BITMAPFILEHEADER fh = ReadFileHeader(bytes);
            const BITMAPINFOHEADER ih = ReadInfoHeader(std::span<const uint8_t>(bytes).subspan(14));
            // A 4-bit file has 16 table entries of 4 bytes, so its pixels start at 54 + 64 = 118;
            // files above 8 bits have no table.
            const uint32_t colors = c.fileBits <= 8 ? 1u << c.fileBits : 0u;
            // Bits are rounded up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31)
            // / 32 = 3 words, 12 bytes per row.
            const uint32_t rowBytes = ((width * c.fileBits + 31) / 32) * 4;
            EXPECT_EQ(fh.bfType, 0x4D42);
            EXPECT_EQ(fh.bfOffBits, 54 + 4 * colors);
            EXPECT_EQ(fh.bfSize, bytes.size());
            EXPECT_EQ(bytes.size(), 54 + 4 * colors + rowBytes * 5);
            EXPECT_EQ(ih.biSize, 40u);
            EXPECT_EQ(ih.biWidth, width);
            EXPECT_EQ(ih.biHeight, 5);
            EXPECT_EQ(ih.biBitCount, c.fileBits);
            EXPECT_EQ(ih.biCompression, 0u);
            EXPECT_EQ(ih.biSizeImage, rowBytes * 5);

            TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            stream.SetPosition(0);
            TBitmap loaded;
            loaded.LoadFromStream(stream);
            // Loading must consume exactly the file and leave the stream at its end.
            EXPECT_EQ(stream.Position(), stream.Size());
            EXPECT_EQ(loaded.GetPixelDepth(), c.loadedDepth);
            EXPECT_EQ(loaded.Width(), width);
            EXPECT_EQ(loaded.Height(), 5);
            EXPECT_EQ(PixelsOf(loaded), PixelsOf(*bitmap));
            if (colors > 0) {
                EXPECT_EQ(loaded.Palette(), bitmap->Palette());
            }
            // Saving the loaded bitmap must reproduce every byte, so a load loses nothing the
            // writer emits.
            EXPECT_EQ(BmpBytes(loaded), bytes) << "saving again gives the same file";
        }
    }
}

TEST(BmpImage, BottomUpRowsAndTopDownFiles) {
    // A 2 x 2 picture at 24 bits: top row red, blue; bottom row lime, white.
    TBitmap bitmap(2, 2, PixelDepth::Bits24);
    bitmap.SetPixel(0, 0, clRed);
    bitmap.SetPixel(1, 0, clBlue);
    bitmap.SetPixel(0, 1, clLime);
    bitmap.SetPixel(1, 1, clWhite);
    std::vector<uint8_t> bytes = BmpBytes(bitmap);
    // First row in the file is the bottom row: lime (B,G,R = 0,255,0) then white, 2 padding bytes.
    const std::vector<uint8_t> bottom = {0, 255, 0, 255, 255, 255, 0, 0};
    // Pixel data starts at 54 because a 24-bit file has no table; each row is 2 * 3 = 6 bytes
    // padded to 8.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 62), bottom);

    // The same picture written top-down (negative height) reads back the same.
    std::vector<uint8_t> topDown = bytes;
    // Offset 22 is biHeight; a negative value declares the rows stored top row first.
    PutLE32(&topDown[22], static_cast<uint32_t>(-2));
    // Swap the two 8-byte rows so the file order matches the negative height.
    std::copy(bytes.begin() + 62, bytes.begin() + 70, topDown.begin() + 54);
    std::copy(bytes.begin() + 54, bytes.begin() + 62, topDown.begin() + 62);
    TMemoryStream stream;
    stream.WriteBuffer(topDown.data(), static_cast<int64_t>(topDown.size()));
    stream.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(PixelsOf(loaded), PixelsOf(bitmap));
    EXPECT_TRUE(loaded.LoadedDibFields().topDown);
}

TEST(BmpImage, ReadsFromTheStreamPositionAndShortColourTables) {
    // An 8-bit file with biClrUsed 2 (a two-entry table) behind 3 unrelated bytes.
    std::vector<uint8_t> file(54 + 8 + 4, 0);
    BITMAPFILEHEADER fh;
    fh.bfSize = static_cast<uint32_t>(file.size());
    // Pixels follow the two-entry table directly, so the loader must take the table length from
    // biClrUsed rather than assume 256 entries.
    fh.bfOffBits = 54 + 8;
    WriteFileHeader(file, fh);
    BITMAPINFOHEADER ih;
    ih.biWidth = 3;
    ih.biHeight = 1;
    ih.biBitCount = 8;
    ih.biClrUsed = 2;
    WriteInfoHeader(std::span<uint8_t>(file).subspan(14), ih);
    // Entry 0 is red and entry 1 blue, so the pixel indexes 1 and 0 below decode to blue and red.
    const RGBQuad table[2] = {RGBQuad{0, 0, 255, 0}, RGBQuad{255, 0, 0, 0}};
    WriteColorTable(std::span<uint8_t>(file).subspan(54), table);
    file[62] = 1;
    file[63] = 0;
    file[64] = 7;  // beyond the table: black
    TMemoryStream stream;
    // The file begins at stream offset 3, and loading must start from the current position rather
    // than from 0.
    stream.WriteBuffer("abc", 3);
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    stream.SetPosition(3);
    TBitmap loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(PixelsOf(loaded), (std::vector<TColor>{clBlue, clRed, clBlack}));
    // The loaded palette is widened to 256 entries although the file listed two.
    EXPECT_EQ(loaded.Palette().size(), 256u);
    // 54 header bytes + 256 * 4 table bytes + one 4-byte row.
    EXPECT_EQ(BmpBytes(loaded).size(), 54u + 1024u + 4u) << "written back with a full table";
}

// Damaged files: each case changes a valid 8-bit 5 x 3 file and must be refused with a message.
TEST(BmpImage, DamagedFilesAreRefused) {
    auto source = PatternBitmap(5, 3);
    source->SetPixelDepth(PixelDepth::Bits8);
    const std::vector<uint8_t> good = BmpBytes(*source);
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* message;
    };
    // These builders make cases that overwrite one little-endian field at a fixed offset in the
    // standard headers.
    auto set32 = [](size_t at, uint32_t v) {
        return [=](std::vector<uint8_t>& b) { PutLE32(&b[at], v); };
    };
    auto set16 = [](size_t at, uint16_t v) {
        return [=](std::vector<uint8_t>& b) { PutLE16(&b[at], v); };
    };
    // Offsets: 10 bfOffBits, 14 biSize, 18 width, 22 height, 26 planes, 28 bit count, 30
    // compression, 46 biClrUsed. Each message is a substring the exception text must contain.
    const Damage cases[] = {
        {"too short", [](std::vector<uint8_t>& b) { b.resize(30); }, "too short"},
        {"no signature", set16(0, 0x4D43), "signature"},
        {"core header", set32(14, 12), "info header"},
        {"header past end", set32(14, 0x7FFFFFF0), "past the end"},
        {"zero width", set32(18, 0), "width 0"},
        {"negative width", set32(18, static_cast<uint32_t>(-5)), "width -5"},
        {"zero height", set32(22, 0), "height 0"},
        {"most negative height", set32(22, 0x80000000u), "height"},
        {"huge width", set32(18, 100000), "too large"},
        {"huge picture",
         [](std::vector<uint8_t>& b) {
             // Both sides set to 30000 give 900 million pixels, which must be refused as too
             // large.
             PutLE32(&b[18], 30000);
             PutLE32(&b[22], 30000);
         },
         "too large"},
        {"planes", set16(26, 2), "plane count"},
        {"bit count", set16(28, 7), "bit count 7"},
        {"compressed", set32(30, 1), "compressed"},
        {"colour count", set32(46, 257), "colour count"},
        {"offset inside headers", set32(10, 60), "offset"},
        {"offset past end", set32(10, 0xFFFFFFF0u), "truncated"},
        {"pixels cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "truncated"},
        {"taller than data", set32(22, 4), "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(0);
        // The target already holds a 2 x 2 picture, so any change made before the refusal shows up
        // as different pixels.
        auto target = PatternBitmap(2, 2);
        const auto before = PixelsOf(*target);
        try {
            target->LoadFromStream(stream);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(PixelsOf(*target), before) << "a refused file leaves the bitmap alone";
    }
}

TEST(BmpImage, EmptyBitmapAndEmptyStream) {
    TBitmap empty;
    // Saving a bitmap with no image writes no bytes.
    EXPECT_TRUE(BmpBytes(empty).empty());
    TMemoryStream stream;
    auto bitmap = PatternBitmap(3, 3);
    // Loading from an empty stream raises nothing and leaves the bitmap empty.
    bitmap->LoadFromStream(stream);
    EXPECT_TRUE(bitmap->IsEmpty());
}

// Checks our files with ImageMagick, an independent reader: it must see the same pixels.
TEST(BmpImage, ImageMagickReadsOurFiles) {
    // system returns 0 only when the shell finds a convert command.
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick convert not installed";
    for (const auto& c : kDepths) {
        SCOPED_TRACE("bits " + std::to_string(c.fileBits));
        auto bitmap = PatternBitmap(7, 3);
        bitmap->SetPixelDepth(c.depth);
        const std::string bmp = test::TempPath("im.bmp");
        const std::string raw = test::TempPath("im.rgb");
        bitmap->SaveToFile(bmp);
        // The rgb: output holds the decoded image as raw 8-bit R, G, B triples with no header.
        const std::string command = "convert '" + bmp + "' -depth 8 rgb:'" + raw + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(raw, std::ios::binary);
        const std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        std::vector<uint8_t> expected;
        // The expected bytes are built in the same R, G, B order from the pixels the bitmap holds
        // after its depth change.
        for (TColor color : PixelsOf(*bitmap)) {
            expected.push_back(GetRValue(color));
            expected.push_back(GetGValue(color));
            expected.push_back(GetBValue(color));
        }
        EXPECT_EQ(rgb, expected);
        std::filesystem::remove(bmp);
        std::filesystem::remove(raw);
    }
}

}  // namespace
}  // namespace fw
