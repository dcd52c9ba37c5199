#pragma once
// Line layout of a text field for the metrics scripts read (textWidth, textHeight, scrolling
// and auto-sizing): embedded fonts by their advance tables, device fonts by built-in widths.
#include <vector>

#include "flash/avm1/text_field.h"

namespace fw::avm1 {

struct LineBox {
    double width = 0;   // pixels, margins and indent included
    double height = 0;  // ascent + descent + leading
    double leading = 0;
};

struct FieldLayout {
    double width = 0;   // widest line
    double height = 0;  // all lines
    std::vector<LineBox> lines;
};

FieldLayout LayoutField(Vm& vm, const TextFieldData& field);

}  // namespace fw::avm1
