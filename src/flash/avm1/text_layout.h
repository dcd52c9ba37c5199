#pragma once
// Line layout of a text field for the metrics scripts read (textWidth, textHeight, scrolling
// and auto-sizing): embedded fonts by their advance tables, device fonts by built-in widths.
#include <vector>

#include "flash/avm1/text_field.h"

namespace fw::avm1 {

struct LineBox {
    double width = 0;   // pixels, text only (margins and indent not included)
    double height = 0;  // ascent + descent (whole pixels) + leading
    double leading = 0;
    double boxHeight = 0;  // ascent + descent (whole twips for embedded fonts) + leading
};

struct FieldLayout {
    double width = 0;      // widest line
    double height = 0;     // all lines, without the last one's leading
    double boxHeight = 0;  // what auto-sizing fits: all lines by their box heights
    std::vector<LineBox> lines;
};

FieldLayout LayoutField(Vm& vm, const TextFieldData& field);

}  // namespace fw::avm1
