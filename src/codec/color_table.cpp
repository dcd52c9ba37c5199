/*
 * Copies colours between a 4-byte DIB palette and a GIF colour table, swapping the channel order
 * in each direction.
 */
#include "codec/color_table.h"

#include <algorithm>
#include <stdexcept>

namespace fw {

void PaletteToColorTable(RgbTable& table, std::span<const RGBQuad> palette, int count) {
    // A negative count gives an empty table, and a count above 256 gives 256.
    const int n = std::clamp(count, 0, 256);
    if (palette.size() < static_cast<std::size_t>(n)) {
        throw std::invalid_argument("PaletteToColorTable: palette shorter than the count");
    }
    table = RgbTable{};
    table.Count = n;
    for (int i = 0; i < n; ++i) {
        table.Entries[i][0] = palette[i].red;
        table.Entries[i][1] = palette[i].green;
        table.Entries[i][2] = palette[i].blue;
    }
}

void ColorTableToPalette(const RgbTable& table, std::span<RGBQuad, 256> palette) {
    // Entries past the table's count keep this grey filler, reserved byte included.
    std::fill(palette.begin(), palette.end(), RGBQuad{128, 128, 128, 128});
    const int n = std::clamp(table.Count, 0, 256);
    for (int i = 0; i < n; ++i) {
        // The table stores red, green, blue; the palette stores blue, green, red.
        palette[i] = RGBQuad{table.Entries[i][2], table.Entries[i][1], table.Entries[i][0], 0};
    }
}

}  // namespace fw
