#pragma once
// Whether a point lies on what a placed object draws (hitTest with the shape flag): shape fills
// by their fill rule, strokes by their width, morphs at their ratio, static texts by their
// glyphs' outlines (by their boxes without fonts), edit texts by their boxes, what scripts drew by
// its edges, and masks cutting away what they hide.
#include <functional>

#include "flash/swf/player.h"

namespace fw::swf {

// The font a static text names by id; null when there is none.
using FontLookup = std::function<const Font*(std::uint16_t)>;

// The point (x, y) is in the space `toSpace` maps the object's content into (twips); children
// are the object's display list (the root's is kept apart from its placement).
bool ContentHits(const DisplayObject& object, const DisplayList& children, const Matrix& toSpace,
                 double x, double y, const FontLookup& fonts = {});

// The point in the shape's own coordinates (twips). Strokes are at least `hairline` wide: one
// stage pixel, measured in the shape's coordinates.
bool ShapeHits(const Shape& shape, double x, double y, double hairline = 20);

// The point (twips) against what the drawing API drew: each fill by the even-odd rule over its
// outlines, each closed back to its start, and strokes by their width.
bool DrawingHits(const std::vector<DrawnEdge>& edges, double x, double y, double hairline = 20);

}  // namespace fw::swf
