// Conversion between a DIB palette (RGBQuad: blue, green, red, reserved) and a GIF colour table.
#pragma once
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace fw {

// Clears `table`, sets its Count to min(count, 256) (0 for a negative count) and copies that
// many palette entries as (red, green, blue). `palette` must hold at least that many entries.
void PaletteToColorTable(RgbTable& table, std::span<const RGBQuad> palette, int count);

// Sets every byte of the 256-entry `palette` to 128, then copies the table's first Count entries
// (clamped to 0..256) as (blue, green, red, 0).
void ColorTableToPalette(const RgbTable& table, std::span<RGBQuad, 256> palette);

}  // namespace fw
