#pragma once
// What scripts drew into a clip with the drawing API, as a SWF shape the painter draws like any
// other. Each run of edges under one fill (or under none) is a layer of its own with new style
// arrays: fills and lines are drawn in the order scripts drew them, each fill with the strokes
// drawn while it was open on top of it.
#include <memory>
#include <vector>

#include "flash/swf/player.h"
#include "flash/swf/shape.h"

namespace fw {

struct DrawingShape {
    swf::Shape shape;
    // The bitmaps of bitmap fills: a fill's bitmap id n names bitmaps[n - 1].
    std::vector<std::shared_ptr<const swf::DrawnBitmap>> bitmaps;
};

DrawingShape ShapeOfDrawing(const swf::DisplayObject& object);

}  // namespace fw
