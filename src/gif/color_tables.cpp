/*
 * Lookups in GIF colour tables: the colour of an entry, an exact index search, and bit counts for
 * table sizes.
 */
#include "gif/color_tables.h"

#include "gif/gif_messages.h"
#include "platform/exceptions.h"

namespace fw {

TColor EntryColor(const RgbTable& table, int32_t index) {
    const uint8_t* entry = table.Entries[index];
    return RGB(entry[0], entry[1], entry[2]);
}

int32_t FindColorIndex(const RgbTable& table, TColor color) {
    if (color == clNone) return -1;
    const TColor wanted = ColorToRGB(color);
    // Count is clamped to 0..256, so a negative count finds nothing.
    const int32_t count = table.Count < 0 ? 0 : (table.Count > 256 ? 256 : table.Count);
    for (int32_t i = 0; i < count; ++i) {
        if (EntryColor(table, i) == wanted) return i;
    }
    return -1;
}

uint8_t BitsForCount(int32_t count) {
    // Only the low 16 bits count: 0x10004 gives 2. A count of 1 (2^0) raises, as n starts at 1.
    const uint32_t low = static_cast<uint32_t>(count) & 0xFFFFu;
    for (uint8_t n = 1; n <= 8; ++n) {
        if (low == (1u << n)) return n;
    }
    throw EInvalidGraphicOperation(gif_messages::kBadColorCount);
}

uint8_t TableBitsFor(int32_t count) {
    uint8_t t = 1;
    while (t < 8 && (int32_t{1} << t) < count) ++t;
    return t;
}

}  // namespace fw
