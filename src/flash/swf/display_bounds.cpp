/*
 * Computes bounding boxes in whole twips for display objects. ContentBounds walks an object and
 * its children recursively, composing each child's matrix onto its parent's. It adds each object's
 * own rectangle, mapped and rounded, into one shared BoundsBox. PlacedBox and BoxInSpace map a
 * finished box's four corners through matrices, rounding as they go, while ScalesForSize and
 * Inverse derive scales and inverse matrices. A BoundsBox starts empty, and the first point added
 * sets all four edges.
 */
#include "flash/swf/display_bounds.h"

#include <algorithm>
#include <cmath>

namespace fw::swf {

namespace {

// Nesting limit: a damaged file's display tree is bounded, but recursion should be too.
constexpr int kMaxDepth = 64;

BoundsBox FromRect(const Rect& r) {
    BoundsBox box;
    // Adding two opposite corners gives a proper box even when a rect has xMin greater than xMax.
    box.Add(r.xMin, r.yMin);
    box.Add(r.xMax, r.yMax);
    return box;
}

// A point through m as the player maps one forward: each product lands in whole twips
// before the sum, so a box can come out a twip wider than exact arithmetic gives.
void MapTwips(const Matrix& m, double x, double y, double& ox, double& oy) {
    // Rounding each product separately: scaleX 1.5 at x 3 contributes round(4.5) = 5 rather than
    // the exact 4.5.
    ox = std::round(m.scaleX * x) + std::round(m.rotateSkew1 * y) + std::round(m.translateX);
    oy = std::round(m.rotateSkew0 * x) + std::round(m.scaleY * y) + std::round(m.translateY);
}

// The box's corners through m, boxed again in whole twips.
BoundsBox Transform(const BoundsBox& in, const Matrix& m) {
    BoundsBox box;
    if (in.empty) return box;
    // All four corners are mapped because rotation or skew can move any of them to an edge of the
    // result.
    for (double x : {in.xMin, in.xMax})
        for (double y : {in.yMin, in.yMax}) {
            double ox = 0, oy = 0;
            m.Map(x, y, ox, oy);
            box.Add(std::round(ox), std::round(oy));
        }
    return box;
}

// The object's own character rectangle, in its coordinates.
BoundsBox Local(const DisplayObject& o, int depth) {
    BoundsBox box;
    // Past the nesting limit, an object contributes an empty box.
    if (depth > kMaxDepth) return box;
    if (const auto* s = o.As<Shape>()) {
        box = FromRect(s->bounds);
    } else if (const auto* ms = o.As<MorphShape>()) {
        // Ratio 0 gives the start bounds and 65535 the end. For example, ratio 32768 takes an xMin
        // of 0 at the start and 100 at the end to about 50.
        const double t = o.ratio / 65535.0;
        auto mix = [t](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>(std::lround(a + (b - a) * t));
        };
        Rect r;
        r.xMin = mix(ms->startBounds.xMin, ms->endBounds.xMin);
        r.xMax = mix(ms->startBounds.xMax, ms->endBounds.xMax);
        r.yMin = mix(ms->startBounds.yMin, ms->endBounds.yMin);
        r.yMax = mix(ms->startBounds.yMax, ms->endBounds.yMax);
        box = FromRect(r);
    } else if (const auto* t = o.As<Text>()) {
        box = FromRect(t->bounds);
    } else if (const auto* e = o.As<EditText>()) {
        box = FromRect(e->bounds);
    }
    // Drawn bounds widen the character rectangle rather than replace it.
    if (o.drawnBounds) box.Add(FromRect(*o.drawnBounds));
    return box;
}

// The content's rectangles through their composed matrices, boxed once in the space of m.
void Collect(const DisplayObject& o, const Matrix& m, BoundsBox& box, int depth) {
    if (depth > kMaxDepth) return;
    box.Add(Transform(Local(o, depth), m));
    // Each child's rectangles are mapped through m composed with its own matrix and added to the
    // same box, so the result is one box in m's space.
    for (const auto& entry : o.Children())
        Collect(entry.second, Matrix::Compose(m, entry.second.matrix), box, depth + 1);
}

}  // namespace

void BoundsBox::Add(double x, double y) {
    if (empty) {
        xMin = xMax = x;
        yMin = yMax = y;
        empty = false;
        return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

void BoundsBox::Add(const BoundsBox& other) {
    // Empty boxes are skipped so they do not pull the edges toward the origin.
    if (other.empty) return;
    Add(other.xMin, other.yMin);
    Add(other.xMax, other.yMax);
}

BoundsBox ContentBounds(const DisplayObject& object, const Matrix& toSpace) {
    BoundsBox box;
    Collect(object, toSpace, box, 0);
    return box;
}

BoundsBox PlacedBox(const BoundsBox& box, const Matrix& m) {
    BoundsBox out;
    if (box.empty) return out;
    for (double x : {box.xMin, box.xMax})
        for (double y : {box.yMin, box.yMax}) {
            double ox = 0, oy = 0;
            MapTwips(m, x, y, ox, oy);
            out.Add(ox, oy);
        }
    return out;
}

BoundsBox BoxInSpace(const BoundsBox& box, const Matrix& toStage, const Matrix& fromStage) {
    BoundsBox out;
    if (box.empty) return out;
    for (double x : {box.xMin, box.xMax})
        for (double y : {box.yMin, box.yMax}) {
            double sx = 0, sy = 0;
            MapTwips(toStage, x, y, sx, sy);
            // the way back solves for the point whole, then lands in twips
            const double ox = fromStage.scaleX * sx + fromStage.rotateSkew1 * sy +
                              std::round(fromStage.translateX);
            const double oy = fromStage.rotateSkew0 * sx + fromStage.scaleY * sy +
                              std::round(fromStage.translateY);
            out.Add(std::round(ox), std::round(oy));
        }
    return out;
}

std::pair<double, double> ScalesForSize(bool width, double size, double w, double h, double W,
                                        double H, double xs, double ys, double rot) {
    // Absolute cosine and sine give the axis-aligned extent of a w by h box rotated by rot; at rot
    // 0, the width case gives a scale of size / w.
    const double c = std::abs(std::cos(rot)), s = std::abs(std::sin(rot));
    // A zero extent divides to infinity or NaN, which becomes 0 instead.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    if (width) {
        const double sx = finite(size / (c * w + s * h));
        const double sy = finite(H / (c * h + s * w));
        // The other scale keeps that dimension at its current size, H here or W below, and takes
        // the sign of the existing scale.
        return {sx, std::copysign(sy, ys)};
    }
    const double sy = finite(size / (s * w + c * h));
    const double sx = finite(W / (c * w + s * h));
    return {std::copysign(sx, xs), sy};
}

Matrix Inverse(const Matrix& m) {
    const double det = m.scaleX * m.scaleY - m.rotateSkew1 * m.rotateSkew0;
    // A singular or non-finite matrix returns the default Matrix instead of dividing by zero.
    if (det == 0 || !std::isfinite(det)) return Matrix{};
    Matrix r;
    r.scaleX = m.scaleY / det;
    r.rotateSkew0 = -m.rotateSkew0 / det;
    r.rotateSkew1 = -m.rotateSkew1 / det;
    r.scaleY = m.scaleX / det;
    // The new translation is the old one, negated, passed through the inverted linear part.
    r.translateX = -(r.scaleX * m.translateX + r.rotateSkew1 * m.translateY);
    r.translateY = -(r.rotateSkew0 * m.translateX + r.scaleY * m.translateY);
    return r;
}

}  // namespace fw::swf
