#pragma once
// What the drawing API (moveTo, lineTo, curveTo, beginFill, lineStyle) drew into a clip: its
// edges, for hit tests and for the renderer, and the fill and line styles they name.
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/swf/shape.h"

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
    // The line style it is stroked with, numbered from 1 in the order scripts set them; 0 for
    // none.
    std::uint32_t line = 0;
};

// The pixels of a BitmapData as a bitmap fill took them: premultiplied ARGB, row by row.
struct DrawnBitmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// A fill a script began. Bitmap fills carry their pixels; their style's bitmap id is unused.
struct DrawnFill {
    FillStyle style;
    std::shared_ptr<const DrawnBitmap> bitmap;
};

}  // namespace fw::swf
