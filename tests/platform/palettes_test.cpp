#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/colors.h"
#include "platform/palettes.h"

namespace fw {
namespace {

TColor ColorOf(const RGBQuad& q) { return RGB(q.red, q.green, q.blue); }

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
  for (int i = 0; i < 31; ++i) EXPECT_EQ(ColorOf(p[225 + i]), RGB(8 * (i + 1), 8 * (i + 1), 8 * (i + 1)));
  std::set<TColor> distinct;
  for (const auto& q : p) {
    distinct.insert(ColorOf(q));
    EXPECT_EQ(q.reserved, 0);
  }
  EXPECT_EQ(distinct.size(), 256u) << "every entry is a different colour";
  const auto& vga = SystemPalette16();
  for (const auto& q : vga) EXPECT_TRUE(distinct.count(ColorOf(q))) << "basic colour in the halftone palette";
}

TEST(FixedPalettes, SystemAndBlackWhite) {
  const TColor expected[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
                               clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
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

// The fast map must agree with a plain search (lowest index on ties) for every colour.
void ExpectMapMatchesSearch(const std::vector<RGBQuad>& palette, int step) {
  const NearestColorMap map(palette);
  for (int r = 0; r < 256; r += step)
    for (int g = 0; g < 256; g += step)
      for (int b = 0; b < 256; b += step) {
        const auto R = static_cast<uint8_t>(r), G = static_cast<uint8_t>(g), B = static_cast<uint8_t>(b);
        ASSERT_EQ(map.Lookup(R, G, B), NearestIndex(palette, R, G, B)) << r << "," << g << "," << b;
      }
}

TEST(NearestColorMap, MatchesPlainSearch) {
  // Odd steps reach every residue of the 4-wide cells; the small palettes are checked densely.
  ExpectMapMatchesSearch(BlackWhitePalette(), 3);
  ExpectMapMatchesSearch(SystemPalette16(), 3);
  ExpectMapMatchesSearch(HalftonePalette(), 7);
  std::mt19937 rng(7);
  std::vector<RGBQuad> random(256);
  for (auto& q : random) q = RGBQuad{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0};
  random[200] = random[3];  // a duplicate: the lower index must win
  ExpectMapMatchesSearch(random, 11);
  std::vector<RGBQuad> grays;
  for (int i = 0; i < 10; ++i) grays.push_back(RGBQuad{static_cast<uint8_t>(i * 25), static_cast<uint8_t>(i * 25), static_cast<uint8_t>(i * 25), 0});
  ExpectMapMatchesSearch(grays, 3);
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
