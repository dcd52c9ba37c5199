#pragma once
// A piece of what the drawing API (moveTo, lineTo, curveTo, beginFill, lineStyle) drew into a
// clip, kept for hit tests.
#include <cstdint>

namespace fw::swf {

struct DrawnEdge {
    // From (x0, y0) to (x1, y1) in twips; a curve bends towards its control point (cx, cy).
    double x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;
    bool curved = false;
    // The fill the edge bounds, numbered in the order scripts began them; 0 for none. A fill's
    // edges that do not join start a new outline, and every outline closes back to its start.
    std::uint32_t fill = 0;
    // Stroke width in twips; below 0 the edge is not stroked.
    double lineWidth = -1;
};

}  // namespace fw::swf
