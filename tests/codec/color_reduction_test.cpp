#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <unordered_map>
#include <vector>

#include "codec/color_reduction.h"

namespace fw {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb ColorOf(const RGBQuad& q) {
    return {q.red, q.green, q.blue};
}

// A 24-bit working image with pixels given in memory order (bottom row first, left to right);
// the bytes that pad each row are filled with 0xAB so that reading them shows up.
struct Image24 {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    Image24(int w, int h, const std::vector<Rgb>& memoryOrder) : width(w), height(h) {
        const int stride = (3 * w + 3) & ~3;
        bytes.assign(static_cast<std::size_t>(stride) * h, 0xAB);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgb& c = memoryOrder[static_cast<std::size_t>(y * w + x)];
                std::uint8_t* p = bytes.data() + y * stride + 3 * x;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
    }

    BITMAPINFOHEADER Header() const {
        BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = 24;
        return h;
    }

    // The 8-bit output in memory order, padding skipped.
    std::vector<std::uint8_t> Indices() const {
        const int stride = (width + 3) & ~3;
        std::vector<std::uint8_t> out;
        for (int y = 0; y < height; ++y) {
            out.insert(out.end(), bytes.begin() + y * stride, bytes.begin() + y * stride + width);
        }
        return out;
    }
};

struct Reduced {
    std::vector<std::uint8_t> indices;
    std::array<RGBQuad, 256> palette{};
};

Reduced Popularity(Image24 image) {
    Reduced out;
    ReduceByPopularity(image.Header(), image.bytes, out.palette);
    out.indices = image.Indices();
    return out;
}

const RGBQuad kFiller{128, 128, 128, 0};

bool SameQuad(const RGBQuad& a, const RGBQuad& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.reserved == b.reserved;
}

TEST(Popularity, FewColorsAreKeptExactlyMostFrequentFirst) {
    const Rgb a{10, 20, 30}, b{200, 100, 0}, c{1, 2, 3};
    // memory order: c once, a three times, b twice
    const Reduced r = Popularity(Image24(3, 2, {c, a, b, a, b, a}));
    EXPECT_EQ(ColorOf(r.palette[0]), a);
    EXPECT_EQ(ColorOf(r.palette[1]), b);
    EXPECT_EQ(ColorOf(r.palette[2]), c);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.palette[static_cast<std::size_t>(i)].reserved, 0);
    for (int i = 3; i < 256; ++i)
        EXPECT_TRUE(SameQuad(r.palette[static_cast<std::size_t>(i)], kFiller)) << i;
    EXPECT_EQ(r.indices, (std::vector<std::uint8_t>{2, 0, 1, 0, 1, 0}));
}

TEST(Popularity, EqualCountsKeepTheOrderOfFirstOccurrenceFromTheBottomRow) {
    const Rgb a{255, 0, 0}, b{0, 0, 255};
    // Top row of the picture: a b; bottom row: b a. Memory holds the bottom row first, so b is met first.
    const Reduced r = Popularity(Image24(2, 2, {b, a, a, b}));
    EXPECT_EQ(ColorOf(r.palette[0]), b);
    EXPECT_EQ(ColorOf(r.palette[1]), a);
    EXPECT_EQ(r.indices, (std::vector<std::uint8_t>{0, 1, 1, 0}));
}

TEST(Popularity, RowPaddingIsNeitherCountedNorMapped) {
    // 3x2: input rows of 12 bytes (3 filler bytes), output rows of 4 bytes.
    const Rgb a{1, 1, 1}, b{2, 2, 2};
    const Reduced r = Popularity(Image24(3, 2, {a, b, b, b, a, b}));
    EXPECT_EQ(ColorOf(r.palette[0]), b);
    EXPECT_EQ(ColorOf(r.palette[1]), a);
    EXPECT_TRUE(SameQuad(r.palette[2], kFiller)) << "the filler colour 0xABABAB was counted";
    EXPECT_EQ(r.indices, (std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0}));
}

TEST(Popularity, ColorsBeyond256MapToTheNearestKeptOneLowerIndexWinningTies) {
    // 256 kept colours, each twice: red even 0..254, green 0 or 128; colour i first occurs at i, so
    // it gets palette index i. 44 further colours occur once.
    std::vector<Rgb> kept;
    for (int i = 0; i < 256; ++i) {
        kept.push_back(Rgb{static_cast<std::uint8_t>(2 * (i % 128)),
                           static_cast<std::uint8_t>(i / 128 * 128), 0});
    }
    std::vector<Rgb> extra;
    std::vector<std::uint8_t> expected;
    for (int k = 0; k < 40;
         ++k) {  // odd red: as near to red - 1 as to red + 1; the lower index wins
        extra.push_back(Rgb{static_cast<std::uint8_t>(2 * k + 1), 0, 0});
        expected.push_back(static_cast<std::uint8_t>(k));
    }
    extra.push_back(Rgb{255, 0, 0});  // nearest (254, 0, 0), index 127
    expected.push_back(127);
    extra.push_back(Rgb{10, 120, 0});  // nearest (10, 128, 0), index 133
    expected.push_back(133);
    extra.push_back(Rgb{100, 60, 3});  // (100, 0, 0) at 3609 beats (100, 128, 0) at 4633
    expected.push_back(50);
    extra.push_back(Rgb{201, 200, 200});  // (200, 128, 0) at 1 + 5184 + 40000
    expected.push_back(228);

    std::vector<Rgb> pixels = kept;
    pixels.insert(pixels.end(), extra.begin(), extra.end());
    pixels.insert(pixels.end(), kept.begin(), kept.end());
    pixels.resize(600, kept[0]);  // 600 = 2 rows of 300
    const Reduced r = Popularity(Image24(300, 2, pixels));

    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(ColorOf(r.palette[static_cast<std::size_t>(i)]),
                  kept[static_cast<std::size_t>(i)])
            << i;
    }
    for (std::size_t k = 0; k < extra.size(); ++k) {
        EXPECT_EQ(r.indices[256 + k], expected[k]) << "extra colour " << k;
    }
    EXPECT_EQ(r.indices[300 + 17], 17);
}

TEST(Popularity, TooManyColorsDropMaskBitsBlueFirstThenRed) {
    // 10 reds in pairs that differ in the low bit, 10 greens that never do, 50 blues in low-bit
    // pairs: 5000 colours. Dropping blue's low bit leaves 2500, still too many for the histogram;
    // dropping red's next leaves 1250. Had green been dropped second, the greens would be even.
    const std::uint8_t reds[] = {0, 1, 50, 51, 100, 101, 150, 151, 200, 201};
    const std::uint8_t greens[] = {0, 3, 30, 33, 60, 63, 90, 93, 120, 123};
    std::vector<Rgb> pixels;
    for (const std::uint8_t g : greens)
        for (const std::uint8_t rd : reds)
            for (int b = 0; b < 50; ++b)
                pixels.push_back(Rgb{rd, g, static_cast<std::uint8_t>((b / 2) * 10 + b % 2)});
    const Reduced r = Popularity(Image24(100, 50, pixels));

    bool oddGreen = false;
    for (const RGBQuad& q : r.palette) {
        EXPECT_EQ(q.red & 1, 0);
        EXPECT_EQ(q.blue & 1, 0);
        oddGreen = oddGreen || (q.green & 1);
    }
    EXPECT_TRUE(oddGreen);
    // Every masked colour covers 4 pixels, so the palette follows first occurrence: the first
    // entries are the masked colours of the first pixels.
    EXPECT_EQ(ColorOf(r.palette[0]), (Rgb{0, 0, 0}));
    EXPECT_EQ(ColorOf(r.palette[1]), (Rgb{0, 0, 10}));
    // Each pixel maps to its own masked colour when that was kept, else to a palette entry at the
    // smallest distance.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgb masked{static_cast<std::uint8_t>(pixels[i].r & 254), pixels[i].g,
                         static_cast<std::uint8_t>(pixels[i].b & 254)};
        int best = 1 << 30;
        for (const RGBQuad& q : r.palette) {
            const int dr = masked.r - q.red, dg = masked.g - q.green, db = masked.b - q.blue;
            best = std::min(best, dr * dr + dg * dg + db * db);
        }
        const RGBQuad& got = r.palette[r.indices[i]];
        const int dr = masked.r - got.red, dg = masked.g - got.green, db = masked.b - got.blue;
        ASSERT_EQ(dr * dr + dg * dg + db * db, best) << "pixel " << i;
    }
}

// The reduction as a plain scan of the pixels under each mask in turn: the histogram refused at
// its 2050th colour, one mask bit dropped, the pixels counted again.
Reduced PopularityByRescanning(const Image24& image) {
    const int stride = (3 * image.width + 3) & ~3;
    ChannelMasks masks;
    std::vector<std::uint32_t> keys;  // masked colours in the order first met
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> pixelKeys;
    for (;;) {
        keys.clear();
        counts.clear();
        pixelKeys.clear();
        std::unordered_map<std::uint32_t, std::size_t> numbers;
        bool fits = true;
        for (int y = 0; y < image.height && fits; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.bytes.data() + y * stride + 3 * x;
                const std::uint32_t key = (p[0] & masks.blue) |
                                          (std::uint32_t(p[1] & masks.green) << 8) |
                                          (std::uint32_t(p[2] & masks.red) << 16);
                auto [it, added] = numbers.try_emplace(key, keys.size());
                if (added) {
                    if (keys.size() == 2049) {
                        fits = false;
                        break;
                    }
                    keys.push_back(key);
                    counts.push_back(0);
                }
                ++counts[it->second];
                pixelKeys.push_back(key);
            }
        }
        if (fits) break;
        if (masks.red < masks.green)
            masks.green = std::uint8_t(masks.green << 1);
        else if (masks.red > masks.blue)
            masks.red = std::uint8_t(masks.red << 1);
        else
            masks.blue = std::uint8_t(masks.blue << 1);
    }
    Reduced out;
    out.palette.fill(kFiller);
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    for (int i = 0; i < 256 && i < static_cast<int>(keys.size()); ++i) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < keys.size(); ++k)
            if (counts[k] > counts[best]) best = k;
        index[keys[best]] = static_cast<std::uint8_t>(i);
        out.palette[i] = RGBQuad{std::uint8_t(keys[best]), std::uint8_t(keys[best] >> 8),
                                 std::uint8_t(keys[best] >> 16), 0};
        counts[best] = 0;
    }
    const int chosen = static_cast<int>(std::min<std::size_t>(256, keys.size()));
    for (const std::uint32_t key : pixelKeys) {
        if (!index.count(key)) {
            int bestDistance = 3 * 256 * 256, best = 0;
            for (int i = 0; i < chosen; ++i) {
                const int dr = int(key >> 16) - out.palette[i].red,
                          dg = int((key >> 8) & 0xFF) - out.palette[i].green,
                          db = int(key & 0xFF) - out.palette[i].blue;
                if (dr * dr + dg * dg + db * db < bestDistance) {
                    bestDistance = dr * dr + dg * dg + db * db;
                    best = i;
                }
            }
            index[key] = static_cast<std::uint8_t>(best);
        }
        out.indices.push_back(index[key]);
    }
    return out;
}

TEST(Popularity, OneScanGivesWhatARescanUnderEachMaskGives) {
    struct Case {
        const char* name;
        int width, height;
        std::function<Rgb(std::mt19937&, int x, int y)> pixel;
    };
    const Case cases[] = {
        {"300 colours, skewed counts", 61, 37,
         [](std::mt19937& rng, int, int) {
             const int c = static_cast<int>(std::min<std::uint32_t>(rng() % 300, rng() % 300));
             return Rgb{std::uint8_t(c * 7), std::uint8_t(c * 13), std::uint8_t(c)};
         }},
        {"exactly 2049 colours", 2049, 2,
         [](std::mt19937&, int x, int) {
             return Rgb{std::uint8_t(x), std::uint8_t(x >> 8), 77};
         }},
        {"2050 colours", 2050, 1,
         [](std::mt19937&, int x, int) {
             return Rgb{std::uint8_t(x), std::uint8_t(x >> 8), 77};
         }},
        {"noise", 160, 120,
         [](std::mt19937& rng, int, int) {
             return Rgb{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
         }},
        {"shaded gradient", 320, 200,
         [](std::mt19937& rng, int x, int y) {
             return Rgb{std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 199),
                        std::uint8_t(((x ^ y) * 7 + rng() % 3) & 0xFF)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::vector<Rgb> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) pixels.push_back(c.pixel(rng, x, y));
        const Image24 image(c.width, c.height, pixels);
        const Reduced expected = PopularityByRescanning(image);
        const Reduced got = Popularity(image);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(SameQuad(got.palette[i], expected.palette[i])) << "palette entry " << i;
        ASSERT_EQ(got.indices, expected.indices);
    }
}

TEST(GrayLevels, WeightedLuminanceTruncatedAndAFixedGrayPalette) {
    const std::vector<Rgb> colors = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                                     {128, 128, 128}, {255, 255, 255}, {0, 0, 0}};
    Image24 image(3, 2, colors);
    std::array<RGBQuad, 256> palette{};
    ReduceToGrayLevels(image.Header(), image.bytes, palette);
    EXPECT_EQ(image.Indices(), (std::vector<std::uint8_t>{76, 149, 28, 128, 255, 0}));
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        EXPECT_TRUE(SameQuad(palette[static_cast<std::size_t>(i)], RGBQuad{v, v, v, 0})) << i;
    }
}

TEST(ReduceColors, DispatchesOnTheMethod) {
    const std::vector<Rgb> colors = {{255, 0, 0}, {9, 9, 9}, {255, 0, 0}};
    Image24 gray(3, 1, colors);
    Image24 popular(3, 1, colors);
    std::array<RGBQuad, 256> palette{};
    ReduceColors(ReductionMethod::GrayLevels, gray.Header(), gray.bytes, palette);
    EXPECT_EQ(gray.Indices(), (std::vector<std::uint8_t>{76, 9, 76}));
    ReduceColors(ReductionMethod::Popularity, popular.Header(), popular.bytes, palette);
    EXPECT_EQ(popular.Indices(), (std::vector<std::uint8_t>{0, 1, 0}));
}

}  // namespace
}  // namespace fw
