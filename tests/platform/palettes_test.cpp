#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "platform/colors.h"
#include "platform/palettes.h"

namespace fw {
namespace {

TColor ColorOf(const RGBQuad& q) {
    return RGB(q.red, q.green, q.blue);
}

TEST(FixedPalettes, HalftoneLayout) {
    const auto& p = HalftonePalette();
    ASSERT_EQ(p.size(), 256u);
    // The cube: index 36r + 6g + b.
    EXPECT_EQ(ColorOf(p[0]), clBlack);
    EXPECT_EQ(ColorOf(p[36 * 5]), clRed);
    EXPECT_EQ(ColorOf(p[6 * 5]), clLime);
    EXPECT_EQ(ColorOf(p[5]), clBlue);
    EXPECT_EQ(ColorOf(p[215]), clWhite);
    EXPECT_EQ(ColorOf(p[36 * 1 + 6 * 2 + 3]), RGB(51, 102, 153));
    // The dark basic colours, the three extra static colours, then 31 grays.
    EXPECT_EQ(ColorOf(p[216]), clMaroon);
    EXPECT_EQ(ColorOf(p[221]), clTeal);
    EXPECT_EQ(ColorOf(p[222]), clMoneyGreen);
    EXPECT_EQ(ColorOf(p[223]), clSkyBlue);
    EXPECT_EQ(ColorOf(p[224]), clCream);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(ColorOf(p[225 + i]), RGB(8 * (i + 1), 8 * (i + 1), 8 * (i + 1)));
    std::set<TColor> distinct;
    for (const auto& q : p) {
        distinct.insert(ColorOf(q));
        EXPECT_EQ(q.reserved, 0);
    }
    EXPECT_EQ(distinct.size(), 256u) << "every entry is a different colour";
    const auto& vga = SystemPalette16();
    for (const auto& q : vga)
        EXPECT_TRUE(distinct.count(ColorOf(q))) << "basic colour in the halftone palette";
}

TEST(FixedPalettes, SystemAndBlackWhite) {
    const TColor expected[16] = {clBlack, clMaroon,  clGreen, clOlive, clNavy, clPurple,
                                 clTeal,  clSilver,  clGray,  clRed,   clLime, clYellow,
                                 clBlue,  clFuchsia, clAqua,  clWhite};
    const auto& vga = SystemPalette16();
    ASSERT_EQ(vga.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ColorOf(vga[i]), expected[i]) << i;
    const auto& bw = BlackWhitePalette();
    ASSERT_EQ(bw.size(), 2u);
    EXPECT_EQ(ColorOf(bw[0]), clBlack);
    EXPECT_EQ(ColorOf(bw[1]), clWhite);
    EXPECT_EQ(&FixedPalette(PixelDepth::Bits8), &HalftonePalette());
    EXPECT_TRUE(FixedPalette(PixelDepth::Bits24).empty());
}

// A random palette in which entry 200 repeats entry 3.
std::vector<RGBQuad> RandomPaletteWithDuplicate() {
    std::mt19937 rng(7);
    std::vector<RGBQuad> random(256);
    for (auto& q : random)
        q = RGBQuad{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                    static_cast<uint8_t>(rng()), 0};
    random[200] = random[3];
    return random;
}

// The fast map must agree with a plain search (lowest index on ties) for every colour.
void ExpectMapMatchesSearch(const std::vector<RGBQuad>& palette, int step) {
    const NearestColorMap map(palette);
    for (int r = 0; r < 256; r += step)
        for (int g = 0; g < 256; g += step)
            for (int b = 0; b < 256; b += step) {
                const auto R = static_cast<uint8_t>(r), G = static_cast<uint8_t>(g),
                           B = static_cast<uint8_t>(b);
                ASSERT_EQ(map.Lookup(R, G, B), NearestIndex(palette, R, G, B))
                    << r << "," << g << "," << b;
            }
}

TEST(NearestColorMap, MatchesPlainSearch) {
    // Odd steps reach every residue of the 4-wide cells; the small palettes are checked densely.
    ExpectMapMatchesSearch(BlackWhitePalette(), 3);
    ExpectMapMatchesSearch(SystemPalette16(), 3);
    ExpectMapMatchesSearch(HalftonePalette(), 7);
    ExpectMapMatchesSearch(RandomPaletteWithDuplicate(),
                           11);  // the lower index of a duplicate wins
    std::vector<RGBQuad> grays;
    for (int i = 0; i < 10; ++i)
        grays.push_back(RGBQuad{static_cast<uint8_t>(i * 25), static_cast<uint8_t>(i * 25),
                                static_cast<uint8_t>(i * 25), 0});
    ExpectMapMatchesSearch(grays, 3);
}

// Pixels as MapRow meets them: gradients that step one level at a time along blue over a lattice
// of red and green, then groups of eight scattered around a random colour (from equal pixels to
// wide spreads), so that runs straddle the borders between entries in every direction.
std::vector<uint8_t> SweepAndClusterPixels(int latticeStep, int clusters) {
    std::vector<uint8_t> bgrx;
    const auto push = [&](int r, int g, int b) {
        bgrx.insert(bgrx.end(), {static_cast<uint8_t>(b), static_cast<uint8_t>(g),
                                 static_cast<uint8_t>(r), 0xFF});
    };
    for (int r = 0; r < 256; r += latticeStep)
        for (int g = 0; g < 256; g += latticeStep)
            for (int b = 0; b < 256; ++b) push(r, g, b);
    std::mt19937 rng(11);
    const int spreads[] = {0, 1, 3, 8, 24};
    for (int c = 0; c < clusters; ++c) {
        const int centre[3] = {static_cast<int>(rng() % 256), static_cast<int>(rng() % 256),
                               static_cast<int>(rng() % 256)};
        const int spread = spreads[rng() % std::size(spreads)];
        for (int k = 0; k < 8; ++k) {
            int v[3];
            for (int a = 0; a < 3; ++a) {
                v[a] = std::clamp(centre[a] + static_cast<int>(rng() % (2 * spread + 1)) - spread,
                                  0, 255);
            }
            push(v[0], v[1], v[2]);
        }
    }
    return bgrx;
}

// MapRow takes shortcuts for runs of pixels; every pixel must still get the plain search's entry.
TEST(NearestColorMap, RowsMatchPlainSearch) {
    std::vector<RGBQuad> grays;
    for (int i = 0; i < 10; ++i)
        grays.push_back(RGBQuad{static_cast<uint8_t>(i * 25), static_cast<uint8_t>(i * 25),
                                static_cast<uint8_t>(i * 25), 0});
    struct Case {
        const char* name;
        std::vector<RGBQuad> palette;
        int latticeStep;
    };
    const Case cases[] = {
        {"black and white", BlackWhitePalette(), 7},
        {"16 colours", SystemPalette16(), 7},
        {"halftone", HalftonePalette(), 15},
        {"random with a duplicate", RandomPaletteWithDuplicate(), 23},
        {"grays", grays, 7},
    };
    const std::vector<uint8_t> clustered = SweepAndClusterPixels(256, 6000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NearestColorMap map(c.palette);
        std::vector<uint8_t> pixels = SweepAndClusterPixels(c.latticeStep, 0);
        pixels.insert(pixels.end(), clustered.begin(), clustered.end());
        const int count = static_cast<int>(pixels.size() / 4);
        // A width that is no multiple of eight moves the groups against the rows and leaves tails.
        constexpr int kWidth = 997;
        std::vector<uint8_t> indexes(static_cast<size_t>(count));
        for (int x = 0; x < count; x += kWidth) {
            map.MapRow(&pixels[4 * static_cast<size_t>(x)], std::min(kWidth, count - x),
                       &indexes[static_cast<size_t>(x)]);
        }
        // One assertion for the first difference: millions of them would dominate the run time.
        int wrong = -1;
        for (int i = 0; i < count && wrong < 0; ++i) {
            const uint8_t* p = &pixels[4 * static_cast<size_t>(i)];
            if (indexes[static_cast<size_t>(i)] != NearestIndex(c.palette, p[2], p[1], p[0]))
                wrong = i;
        }
        ASSERT_EQ(wrong, -1) << "pixel " << wrong << ": "
                             << int{pixels[4 * static_cast<size_t>(wrong) + 2]} << ","
                             << int{pixels[4 * static_cast<size_t>(wrong) + 1]} << ","
                             << int{pixels[4 * static_cast<size_t>(wrong)]};
    }
}

// Every colour, in rows along blue, mapped with the halftone palette (the one with the most
// borders) against the cell lookup, which the tests above tie to the plain search: searching the
// palette 2^24 times would take far too long for a test.
TEST(NearestColorMap, RowsCoverEveryColour) {
    {
        const NearestColorMap& map = NearestColorMap::ForHalftone();
        std::vector<uint8_t> row(256 * 4, 0xFF);
        uint8_t indexes[256];
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g) {
                for (int b = 0; b < 256; ++b) {
                    row[4 * b] = static_cast<uint8_t>(b);
                    row[4 * b + 1] = static_cast<uint8_t>(g);
                    row[4 * b + 2] = static_cast<uint8_t>(r);
                }
                map.MapRow(row.data(), 256, indexes);
                for (int b = 0; b < 256; ++b) {
                    const auto R = static_cast<uint8_t>(r), G = static_cast<uint8_t>(g),
                               B = static_cast<uint8_t>(b);
                    const uint8_t expected = map.Lookup(R, G, B);
                    if (indexes[b] != expected)
                        FAIL() << r << "," << g << "," << b << ": " << int{indexes[b]} << " for "
                               << int{expected};
                }
            }
    }
}

TEST(NearestColorMap, PaletteColoursMapToThemselves) {
    const auto& p = HalftonePalette();
    const auto& map = NearestColorMap::ForHalftone();
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(map.Lookup(p[i].red, p[i].green, p[i].blue), i);
    // A colour exactly between two entries takes the lower index, whichever colour it has.
    const std::vector<RGBQuad> pair = {RGBQuad{0, 0, 10, 0}, RGBQuad{0, 0, 12, 0}};
    const std::vector<RGBQuad> reversed = {pair[1], pair[0]};
    EXPECT_EQ(NearestIndex(pair, 11, 0, 0), 0);
    EXPECT_EQ(NearestIndex(reversed, 11, 0, 0), 0);
    EXPECT_EQ(NearestColorMap(pair).Lookup(11, 0, 0), 0);
    EXPECT_EQ(NearestColorMap(reversed).Lookup(11, 0, 0), 0);
}

}  // namespace
}  // namespace fw
