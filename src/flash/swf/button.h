#pragma once
// Buttons (DefineButton, DefineButton2): a player without input draws the up state.
#include <cstdint>
#include <vector>

#include "flash/swf/filters.h"
#include "flash/swf/types.h"

namespace fw::swf {

struct ButtonRecord {
    bool up = false, over = false, down = false, hitTest = false;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;  // DefineButton2 records, or DefineButtonCxform for DefineButton
    std::uint8_t blendMode = 0;
    FilterList filters;
};

struct Button {
    std::uint16_t id = 0;
    std::uint8_t version = 1;  // 1 = DefineButton, 2 = DefineButton2
    bool trackAsMenu = false;
    std::vector<ButtonRecord> records;  // in file order
};

}  // namespace fw::swf
