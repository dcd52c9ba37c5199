#pragma once
// Lookups in GIF colour tables.

#include <cstdint>

#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

// The colour of a table entry: red | green << 8 | blue << 16.
TColor EntryColor(const RgbTable& table, int32_t index);

// The first index among the table's Count entries whose colour equals `color` exactly (a system
// colour resolved first); -1 for clNone or when no entry matches.
int32_t FindColorIndex(const RgbTable& table, TColor color);

// The n (1..8) for which the low 16 bits of count equal 2^n; any other count raises
// EInvalidGraphicOperation.
uint8_t BitsForCount(int32_t count);

// The smallest t from 1 up with 2^t >= count (1 for counts up to 2, 8 for 256).
uint8_t TableBitsFor(int32_t count);

}  // namespace fw
