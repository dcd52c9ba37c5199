/*
 * Answers hit tests by walking a placed object and its display list. Hits maps the point into each
 * object's coordinates through the inverse of its composed matrix, tests the object's own
 * character with LocalHits, then recurses into the children, where a child covered by a mask
 * counts only if the mask is hit too. Shapes, morph frames and glyph outlines all go through
 * OutlineHits, which replays shape records into a ShapeWalk. The walk counts fill windings along a
 * ray and notes any stroke near the point, and DrawingHits feeds script-drawn edges into the same
 * walk. Curves become kCurveSteps chords, and strokes are never thinner than one stage pixel.
 */
#include "flash/swf/display_hit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "flash/swf/display_bounds.h"
#include "flash/swf/morph.h"

namespace fw::swf {

namespace {

// Recursion limit for nested display lists; anything deeper counts as a miss instead of growing
// the stack.
constexpr int kMaxDepth = 64;
// Straight pieces a curve is followed by.
constexpr int kCurveSteps = 16;
// A hairline still covers a pixel of the stage.
constexpr double kHairlineTwips = 20;

// Gathers, for one point, the signed crossings of a +x ray with each edge and whether any stroke
// passes within its half width; Inside reads the result once every edge has been fed.
struct ShapeWalk {
    double x = 0, y = 0;  // the point
    bool nonZero = false;
    // Winding of each fill, by layer and style index.
    std::map<std::uint64_t, int> winding;
    bool onStroke = false;

    // The stroke test runs before the fill test, so an edge with the same fill on both sides can
    // still be hit as a line. Example: edge (10,0)-(10,20) and point (5,10) give t = 0.5 and a
    // crossing at x = 10, to the right, with dir = +1, so the right fill gains 1 and the left fill
    // loses 1.
    void Segment(double x1, double y1, double x2, double y2, std::uint64_t left,
                 std::uint64_t right, double halfWidth) {
        if (halfWidth > 0 && !onStroke && Near(x1, y1, x2, y2, halfWidth)) onStroke = true;
        if (left == right) return;
        // a ray from the point towards +x
        if ((y1 <= y) == (y2 <= y)) return;
        const double t = (y - y1) / (y2 - y1);
        // Only crossings strictly right of the point count; an edge passing through the point
        // itself is left to the stroke test.
        if (x1 + t * (x2 - x1) <= x) return;
        const int dir = y2 > y1 ? 1 : -1;
        // the fill on the right of an edge going down surrounds the point clockwise
        if (right) winding[right] += dir;
        if (left) winding[left] -= dir;
    }

    // Compares the squared distance to the segment's closest point; a zero-length segment clamps
    // to t = 0 and measures to its start.
    bool Near(double x1, double y1, double x2, double y2, double r) const {
        const double dx = x2 - x1, dy = y2 - y1;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = x1 + t * dx - x, ey = y1 + t * dy - y;
        return ex * ex + ey * ey <= r * r;
    }

    // Nonzero rule: any fill with a nonzero count; even-odd: any fill with an odd count. Fills are
    // kept apart by key, so overlapping styles never cancel each other.
    bool Inside() const {
        for (const auto& [style, w] : winding)
            if (nonZero ? w != 0 : (w & 1) != 0) return true;
        return onStroke;
    }
};

// Inclusive box test, used for shape, text and drawn bounds alike.
bool TextHits(const Rect& r, double x, double y) {
    return x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
}

bool OutlineHits(const Shape& shape, double x, double y, double hairline = kHairlineTwips);

// The glyphs of a static text at the point in the text's character coordinates.
bool GlyphsHit(const Text& text, const FontLookup& fonts, double x, double y) {
    // Maps the point from character space back into text space, where records keep their pen
    // positions.
    double tx = 0, ty = 0;
    Inverse(text.matrix).Map(x, y, tx, ty);
    for (const TextRecord& record : text.records) {
        const Font* font = fonts(record.fontId);
        double pen = record.x;
        for (const GlyphEntry& glyph : record.glyphs) {
            if (font && glyph.index < font->glyphs.size() && font->emSquare > 0 &&
                record.height > 0) {
                // Glyph outlines are in EM units, so the offset from the pen and baseline is
                // divided by twips per EM. Example: height 240 and emSquare 1024 give 0.234375, so
                // a point 120 twips right of the pen lands at 512 EM units.
                const double scale = record.height / font->emSquare;
                if (OutlineHits(font->glyphs[glyph.index].shape, (tx - pen) / scale,
                                (ty - record.y) / scale))
                    return true;
            }
            // The pen moves even past skipped glyphs, so later glyphs keep their places.
            pen += glyph.advance;
        }
    }
    return false;
}

// The object's own character at the point in its coordinates.
bool LocalHits(const DisplayObject& o, double x, double y, double hairline,
               const FontLookup& fonts) {
    // Only one character kind applies; a miss there still falls through to what scripts drew into
    // the object.
    if (const auto* s = o.As<Shape>()) {
        if (ShapeHits(*s, x, y, hairline)) return true;
    } else if (const auto* ms = o.As<MorphShape>()) {
        if (ShapeHits(InterpolateMorph(*ms, o.ratio), x, y, hairline)) return true;
    } else if (const auto* t = o.As<Text>()) {
        if (TextHits(t->bounds, x, y) && (!fonts || GlyphsHit(*t, fonts, x, y))) return true;
    } else if (const auto* e = o.As<EditText>()) {
        if (TextHits(e->bounds, x, y)) return true;
    }
    // The drawn bounds reject the point cheaply before any drawn edge is walked.
    return !o.drawnEdges.empty() && o.drawnBounds && TextHits(*o.drawnBounds, x, y) &&
           DrawingHits(o.drawnEdges, x, y, hairline);
}

bool Hits(const DisplayObject& o, const DisplayList& children, const Matrix& m, double x, double y,
          int depth, const FontLookup& fonts) {
    if (depth > kMaxDepth) return false;
    double lx = 0, ly = 0;
    Inverse(m).Map(x, y, lx, ly);
    // one stage pixel in the object's coordinates
    const double scale = std::sqrt(std::abs(m.scaleX * m.scaleY - m.rotateSkew0 * m.rotateSkew1));
    const double hairline = scale > 1e-9 ? kHairlineTwips / scale : kHairlineTwips;
    if (LocalHits(o, lx, ly, hairline, fonts)) return true;
    // masks: a child under a mask counts only where the mask is hit too
    for (auto it = children.begin(); it != children.end(); ++it) {
        const auto& [d, child] = *it;
        if (d < 0) continue;  // removed, awaiting unload
        const Matrix cm = Matrix::Compose(m, child.matrix);
        // A mask is only ever hit through the children it covers, never on its own.
        if (child.IsMask()) continue;
        // the innermost mask placed below this child whose range covers it
        const DisplayObject* mask = nullptr;
        Matrix maskMatrix;
        // Scans only the siblings before this one; when several masks cover the depth, the last
        // one found wins.
        for (auto back = children.begin(); back != it; ++back)
            if (back->second.IsMask() && back->first < d && d <= back->second.clipDepth) {
                mask = &back->second;
                maskMatrix = Matrix::Compose(m, back->second.matrix);
            }
        // The child is tested before its mask, and the first child found hit ends the search.
        if (!Hits(child, child.Children(), cm, x, y, depth + 1, fonts)) continue;
        if (mask && !Hits(*mask, mask->Children(), maskMatrix, x, y, depth + 1, fonts)) continue;
        return true;
    }
    return false;
}

}  // namespace

// The bounds check turns away most points before any record is replayed.
bool ShapeHits(const Shape& shape, double x, double y, double hairline) {
    return TextHits(shape.bounds, x, y) && OutlineHits(shape, x, y, hairline);
}

namespace {

// The shape's fills and strokes at the point, its bounds not looked at (glyphs have none).
bool OutlineHits(const Shape& shape, double x, double y, double hairline) {
    ShapeWalk walk;
    walk.x = x;
    walk.y = y;
    walk.nonZero = shape.usesFillWindingRule;
    // Line indices are 1-based into the table of the current layer; a style change with new styles
    // swaps the table.
    const std::vector<LineStyle>* lines = &shape.lineStyles;
    std::uint64_t layer = 0;
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    double px = 0, py = 0;
    // Keys pair the layer with the style index, so index 1 in layer 2 (0x200000001) is a different
    // fill from index 1 in layer 1; style 0 maps to key 0, meaning no fill.
    auto key = [&](std::uint32_t style) { return style ? (layer << 32) | style : 0; };
    // A zero or out-of-range line index means no stroke; otherwise the width is raised to the
    // hairline and halved.
    auto halfWidth = [&]() {
        if (!line || line > lines->size()) return 0.0;
        return std::max<double>((*lines)[line - 1].width, hairline) / 2;
    };
    for (const ShapeRecord& rec : shape.records) {
        if (const auto* sc = std::get_if<StyleChangeRecord>(&rec)) {
            // New styles open a new layer with all three selections cleared, since later indices
            // refer to the new tables.
            if (sc->hasNewStyles) {
                ++layer;
                lines = &sc->newLineStyles;
                fill0 = fill1 = line = 0;
            }
            // A move only repositions the pen; no edge joins the old point to the new one.
            if (sc->HasMove()) {
                px = *sc->moveX;
                py = *sc->moveY;
            }
            if (sc->fillStyle0) fill0 = *sc->fillStyle0;
            if (sc->fillStyle1) fill1 = *sc->fillStyle1;
            if (sc->lineStyle) line = *sc->lineStyle;
        } else if (const auto* e = std::get_if<StraightEdgeRecord>(&rec)) {
            const double nx = px + e->deltaX, ny = py + e->deltaY;
            walk.Segment(px, py, nx, ny, key(fill0), key(fill1), halfWidth());
            px = nx;
            py = ny;
        } else if (const auto* c = std::get_if<CurvedEdgeRecord>(&rec)) {
            // Deltas chain: the control point is relative to the pen, and the anchor is relative
            // to the control point.
            const double cx = px + c->controlDeltaX, cy = py + c->controlDeltaY;
            const double ax = cx + c->anchorDeltaX, ay = cy + c->anchorDeltaY;
            double lx = px, ly = py;
            for (int i = 1; i <= kCurveSteps; ++i) {
                const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
                // Points on the quadratic Bézier at t = i/16, each joined by a chord to the one
                // before; the last sample is the anchor itself.
                const double qx = u * u * px + 2 * u * t * cx + t * t * ax;
                const double qy = u * u * py + 2 * u * t * cy + t * t * ay;
                walk.Segment(lx, ly, qx, qy, key(fill0), key(fill1), halfWidth());
                lx = qx;
                ly = qy;
            }
            px = ax;
            py = ay;
        }
    }
    return walk.Inside();
}

}  // namespace

bool DrawingHits(const std::vector<DrawnEdge>& edges, double x, double y, double hairline) {
    ShapeWalk walk;
    walk.x = x;
    walk.y = y;
    // where each fill's current outline started and where its last edge ended
    struct Outline {
        double startX = 0, startY = 0, endX = 0, endY = 0;
    };
    // One open outline per fill number, replaced whenever that fill's edges stop joining.
    std::map<std::uint32_t, Outline> open;
    // The closing edge runs from the end back to the start with the fill on its right and a zero
    // half width, so it fills but is never stroked; an outline that already closes adds nothing.
    auto close = [&walk](std::uint32_t fill, const Outline& o) {
        if (o.endX != o.startX || o.endY != o.startY)
            walk.Segment(o.endX, o.endY, o.startX, o.startY, 0, fill, 0);
    };
    for (const DrawnEdge& e : edges) {
        // A negative width gives half width 0, so the edge is not stroked; other widths are raised
        // to the hairline and halved.
        const double half = e.lineWidth < 0 ? 0 : std::max(e.lineWidth, hairline) / 2;
        if (e.fill) {
            auto it = open.find(e.fill);
            if (it == open.end()) {
                // A fill's first edge opens its outline at that edge's start.
                it = open.emplace(e.fill, Outline{e.x0, e.y0, e.x0, e.y0}).first;
            } else if (it->second.endX != e.x0 || it->second.endY != e.y0) {
                close(e.fill, it->second);  // a move within the fill starts a new outline
                it->second = Outline{e.x0, e.y0, e.x0, e.y0};
            }
            it->second.endX = e.x1;
            it->second.endY = e.y1;
        }
        if (!e.curved) {
            // Drawn edges carry their fill on the right side only, and the walk keeps its default
            // even-odd rule.
            walk.Segment(e.x0, e.y0, e.x1, e.y1, 0, e.fill, half);
            continue;
        }
        double lx = e.x0, ly = e.y0;
        for (int i = 1; i <= kCurveSteps; ++i) {
            const double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
            const double qx = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
            const double qy = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
            walk.Segment(lx, ly, qx, qy, 0, e.fill, half);
            lx = qx;
            ly = qy;
        }
    }
    // Outlines still open after the last edge are closed before the point is judged.
    for (const auto& [fill, outline] : open) close(fill, outline);
    return walk.Inside();
}

bool ContentHits(const DisplayObject& object, const DisplayList& children, const Matrix& toSpace,
                 double x, double y, const FontLookup& fonts) {
    // A NaN or infinite point is a miss before any matrix is inverted or applied.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    return Hits(object, children, toSpace, x, y, 0, fonts);
}

}  // namespace fw::swf
