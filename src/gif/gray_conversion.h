#pragma once
// Gray levels of colours and colour tables: g = (77 red + 150 green + 29 blue) >> 8, the weights
// the gray-level reduction uses for pixels.

#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

// The colour (g, g, g) of a colour's gray level; a system colour is resolved first.
TColor GrayOf(TColor color);

// Turns the first Count entries of the table into their gray levels.
void GrayTable(RgbTable& table);

}  // namespace fw
