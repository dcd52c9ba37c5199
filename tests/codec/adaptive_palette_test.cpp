// The adaptive palette: exact for pictures of few colours, close for many, the key colour kept
// apart, flat areas left flat by every dither.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "codec/adaptive_palette.h"

namespace fw {
namespace {

// All pictures are 64x48, with rows kWidth*4 bytes apart.
constexpr int kWidth = 64, kHeight = 48;

// Pixels as the platform holds them: blue, green, red, unused.
std::vector<uint8_t> Paint(const std::function<uint32_t(int, int)>& rgbAt) {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t rgb = rgbAt(x, y);
            uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            // 0x336699 is stored as bytes 0x99, 0x66, 0x33, and the fourth stays 0.
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    return pixels;
}

uint32_t EntryRgb(const AdaptivePicture& picture, int index) {
    const uint8_t* e = picture.colors.Entries[index];
    // Table entries are read as red, green, blue and packed back to 0xRRGGBB, so they compare
    // directly with the painted values.
    return (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2];
}

double Psnr(const std::vector<uint8_t>& pixels, const AdaptivePicture& picture) {
    double sum = 0;
    for (size_t i = 0; i < picture.indexes.size(); ++i) {
        const uint32_t rgb = EntryRgb(picture, picture.indexes[i]);
        for (int c = 0; c < 3; ++c) {
            // Byte c of the pixel and bits 8c of the entry are the same channel, since both start
            // from blue in the low byte.
            const double d = double(pixels[i * 4 + size_t(c)]) - double((rgb >> (8 * c)) & 0xFF);
            sum += d * d;
        }
    }
    const double mse = sum / double(picture.indexes.size() * 3);
    // An exact match has zero error, so it is reported as 99 dB in place of infinity.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

constexpr DitherMode kDithers[] = {DitherMode::None, DitherMode::Ordered, DitherMode::Diffusion};

TEST(AdaptivePalette, FewColoursAreKeptExactly) {
    const auto pixels =
        Paint([](int x, int y) { return uint32_t((x / 8) * 0x203040 + (y / 12) * 0x11); });
    for (const DitherMode dither : kDithers) {
        const AdaptivePicture picture =
            QuantizePicture(pixels, kWidth, kHeight, kWidth * 4, 256, std::nullopt, dither);
        EXPECT_EQ(picture.colors.Count, 32);
        // No key colour was asked for, so key is -1.
        EXPECT_EQ(picture.key, -1);
        EXPECT_EQ(Psnr(pixels, picture), 99) << int(dither);
    }
}

TEST(AdaptivePalette, ManyColoursComeClose) {
    // A smooth field of some 3000 colours, as in a photo.
    const auto pixels = Paint([](int x, int y) {
        // Red runs 0 to 252 across, green 0 to 235 down, and blue follows x+y, so neighbouring
        // pixels differ slightly.
        return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x + y) * 2);
    });
    const struct {
        int colors;
        double floor;
    } cases[] = {{256, 32}, {16, 21}};
    for (const auto& c : cases) {
        for (const DitherMode dither : kDithers) {
            SCOPED_TRACE(c.colors);
            const AdaptivePicture picture = QuantizePicture(pixels, kWidth, kHeight, kWidth * 4,
                                                            c.colors, std::nullopt, dither);
            EXPECT_LE(picture.colors.Count, c.colors);
            // Each index must name an entry the table actually has.
            for (const uint8_t index : picture.indexes) ASSERT_LT(index, picture.colors.Count);
            EXPECT_GT(Psnr(pixels, picture), c.floor) << int(dither);
        }
    }
}

TEST(AdaptivePalette, TheKeyColourHasItsOwnEntry) {
    // Pure red is the key; a red one step off and a many-coloured field around must not take it.
    const auto pixels = Paint([](int x, int y) -> uint32_t {
        // Columns 0 to 7 are the key, and columns 8 to 15 are one red step below it.
        if (x < 8) return 0xFF0000;
        if (x < 16) return 0xFE0000;
        return (uint32_t(x * 3) << 16) | (uint32_t(y * 5) << 8) | uint32_t(x + y);
    });
    for (const int colors : {256, 16}) {
        for (const DitherMode dither : kDithers) {
            SCOPED_TRACE(colors);
            const AdaptivePicture picture =
                QuantizePicture(pixels, kWidth, kHeight, kWidth * 4, colors, 0xFF0000u, dither);
            ASSERT_GE(picture.key, 0);
            EXPECT_EQ(EntryRgb(picture, picture.key), 0xFF0000u);
            for (int i = 0; i < picture.colors.Count; ++i)
                if (i != picture.key) {
                    EXPECT_NE(EntryRgb(picture, i), 0xFF0000u);
                }
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    ASSERT_EQ(picture.indexes[size_t(y) * kWidth + size_t(x)] == picture.key, x < 8)
                        << x << "," << y << " dither " << int(dither);
        }
    }
    // No key pixels: no entry for it.
    const auto plain = Paint([](int x, int) { return uint32_t(x); });
    // A key is asked for but no pixel has it, so no entry is kept and key stays -1.
    EXPECT_EQ(
        QuantizePicture(plain, kWidth, kHeight, kWidth * 4, 256, 0xFF0000u, DitherMode::None).key,
        -1);
}

TEST(AdaptivePalette, FlatAreasStayFlatUnderEveryDither) {
    // The top half one flat colour, the bottom a gradient of far more colours than entries.
    const auto pixels = Paint([](int x, int y) -> uint32_t {
        if (y < kHeight / 2) return 0x336699;
        return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x * 7 + y * 3) % 256);
    });
    for (const DitherMode dither : kDithers) {
        const AdaptivePicture picture =
            QuantizePicture(pixels, kWidth, kHeight, kWidth * 4, 64, std::nullopt, dither);
        std::set<uint8_t> flat(picture.indexes.begin(),
                               picture.indexes.begin() + kWidth * kHeight / 2);
        EXPECT_EQ(flat.size(), 1u) << int(dither);
    }
}

// A recording's next picture continues the one before: what did not move keeps its index, so an
// optimised file stores only what moved; new colours get entries no kept pixel needs.
TEST(AdaptivePalette, ContinuedPicturesKeepWhatDidNotMove) {
    const auto background = [](int x, int y) -> uint32_t {
        return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x * 7 + y * 3) % 256);
    };
    const auto first = Paint(background);
    const AdaptivePicture before =
        QuantizePicture(first, kWidth, kHeight, kWidth * 4, 64, std::nullopt, DitherMode::None);
    // Keeps a pointer to before.colors, so `before` must outlive `reduced`.
    const ReducedBefore reduced{first, before.indexes, &before.colors, before.key};
    struct Case {
        const char* name;
        std::function<uint32_t(int, int)> square;  // the colour over a square at 40..55, 8..23
        bool sameTable;
    };
    const Case cases[] = {
        {"moved colours the table has", [&](int x, int y) { return background(x - 30, y); }, true},
        {"new colours", [](int x, int y) { return 0x00FF00u + uint32_t(x + y) * 0x010001u; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto next = Paint([&](int x, int y) {
            return x >= 40 && x < 56 && y >= 8 && y < 24 ? c.square(x, y) : background(x, y);
        });
        const AdaptivePicture own =
            QuantizePicture(next, kWidth, kHeight, kWidth * 4, 64, std::nullopt, DitherMode::None);
        const auto continued =
            ContinuePicture(next, kWidth, kHeight, kWidth * 4, reduced, own, 64, std::nullopt, 1.1);
        ASSERT_TRUE(continued);
        EXPECT_LE(continued->colors.Count, 64);
        // Compares the whole entry array, unused entries included. The table must be identical
        // exactly when the case expects it.
        EXPECT_EQ(std::memcmp(continued->colors.Entries, before.colors.Entries,
                              sizeof before.colors.Entries) == 0,
                  c.sameTable);
        for (size_t i = 0; i < own.indexes.size(); ++i)
            if (std::memcmp(&first[i * 4], &next[i * 4], 3) == 0) {
                ASSERT_EQ(EntryRgb(*continued, continued->indexes[i]),
                          EntryRgb(before, before.indexes[i]))
                    << i;
            }
        // Continuing may cost at most 0.5 dB against quantizing the picture on its own.
        EXPECT_GT(Psnr(next, *continued), Psnr(next, own) - 0.5);
    }
    // A picture kept exactly stays exact: no table that serves it only nearly.
    const auto flat = [](int x, int) { return x < 32 ? 0x102030u : 0x405060u; };
    const auto flatFirst = Paint(flat);
    const AdaptivePicture exact = QuantizePicture(flatFirst, kWidth, kHeight, kWidth * 4, 256,
                                                  std::nullopt, DitherMode::None);
    // Column 5 is one blue step off 0x102030, so the previous table serves it only nearly.
    const auto nudged = Paint([&](int x, int y) { return x == 5 ? 0x102031u : flat(x, y); });
    const AdaptivePicture nudgedOwn =
        QuantizePicture(nudged, kWidth, kHeight, kWidth * 4, 256, std::nullopt, DitherMode::None);
    const auto kept = ContinuePicture(nudged, kWidth, kHeight, kWidth * 4,
                                      {flatFirst, exact.indexes, &exact.colors, exact.key},
                                      nudgedOwn, 256, std::nullopt, 1.1);
    // Either the continuation is refused or it keeps zero error.
    EXPECT_TRUE(!kept || kept->error == 0);
    // Key pixels where the picture before had none: that table cannot carry them.
    const auto keyed = Paint([&](int x, int y) { return x < 4 ? 0xFF0000u : background(x, y); });
    const AdaptivePicture own =
        QuantizePicture(keyed, kWidth, kHeight, kWidth * 4, 64, 0xFF0000u, DitherMode::None);
    // The previous picture had no key entry (key -1), so a picture with key pixels cannot continue
    // it.
    EXPECT_FALSE(
        ContinuePicture(keyed, kWidth, kHeight, kWidth * 4, reduced, own, 64, 0xFF0000u, 1.1));
}

TEST(AdaptivePalette, RefusesPixelsThatDoNotFit) {
    const std::vector<uint8_t> pixels(16);
    // 4x2 at stride 16 needs 32 bytes but gets 16. The next call fits 2x2 at stride 8 into 16
    // bytes exactly, so its throw comes from asking for one colour.
    EXPECT_THROW(QuantizePicture(pixels, 4, 2, 16, 256, std::nullopt, DitherMode::None),
                 std::invalid_argument);
    EXPECT_THROW(QuantizePicture(pixels, 2, 2, 8, 1, std::nullopt, DitherMode::None),
                 std::invalid_argument);
}

}  // namespace
}  // namespace fw
