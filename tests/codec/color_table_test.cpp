/*
 * Tests the copying between a 256-entry RGBQuad palette and an RgbTable. PaletteToColorTable
 * clamps the count to 256, writes red, green, blue, and zeroes everything past the count.
 * ColorTableToPalette copies Count entries with reserved 0 and fills the rest with 128 in all four
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "codec/color_table.h"

namespace fw {
namespace {

// Entry i holds blue i, green i + 1 and red i + 2, each wrapping at 256, so the three channels can
// be told apart; the reserved 0x77 must not appear in a table.
std::vector<RGBQuad> NumberedPalette(int n) {
    std::vector<RGBQuad> palette(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // blue, green, red, reserved
        palette[static_cast<std::size_t>(i)] =
            RGBQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1),
                    static_cast<std::uint8_t>(i + 2), 0x77};
    }
    return palette;
}

TEST(PaletteToColorTable, CopiesCountEntriesAsRedGreenBlue) {
    struct Case {
        int count;
        int expectedCount;
    };
    // 300 asks for more than the 256 table entries and must be clamped.
    for (const Case c : {Case{2, 2}, Case{16, 16}, Case{256, 256}, Case{300, 256}}) {
        SCOPED_TRACE(c.count);
        const std::vector<RGBQuad> palette = NumberedPalette(300);
        RgbTable table;
        // Count and entries are preset with junk so the test shows that PaletteToColorTable
        // overwrites them all, not just the first count.
        table.Count = 999;  // leftovers must be cleared
        for (auto& entry : table.Entries)
            std::fill(std::begin(entry), std::end(entry), std::uint8_t{0xEE});
        PaletteToColorTable(table, palette, c.count);
        EXPECT_EQ(table.Count, c.expectedCount);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* e = table.Entries[i];
            if (i < c.expectedCount) {
                EXPECT_EQ(e[0], static_cast<std::uint8_t>(i + 2));  // red
                EXPECT_EQ(e[1], static_cast<std::uint8_t>(i + 1));  // green
                EXPECT_EQ(e[2], static_cast<std::uint8_t>(i));      // blue
            } else {
                // Entries past the count must be zeroed, not left at 0xEE.
                EXPECT_EQ(e[0] | e[1] | e[2], 0) << i;
            }
        }
    }
}

TEST(ColorTableToPalette, FillsTheRestWith128) {
    // Count 0 checks that every entry becomes filler.
    for (const int count : {0, 2, 256}) {
        SCOPED_TRACE(count);
        RgbTable table{};
        table.Count = count;
        for (int i = 0; i < 256; ++i) {
            table.Entries[i][0] = static_cast<std::uint8_t>(i);
            table.Entries[i][1] = static_cast<std::uint8_t>(255 - i);
            table.Entries[i][2] = 9;
        }
        std::array<RGBQuad, 256> palette{};
        ColorTableToPalette(table, palette);
        for (int i = 0; i < 256; ++i) {
            const RGBQuad& q = palette[static_cast<std::size_t>(i)];
            if (i < count) {
                EXPECT_EQ(q.red, i);
                EXPECT_EQ(q.green, 255 - i);
                EXPECT_EQ(q.blue, 9);
                EXPECT_EQ(q.reserved, 0);
            } else {
                // The filler sets reserved to 128 as well, unlike copied entries.
                EXPECT_TRUE(q.red == 128 && q.green == 128 && q.blue == 128 && q.reserved == 128)
                    << i;
            }
        }
    }
}

}  // namespace
}  // namespace fw
