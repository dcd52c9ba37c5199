#include "flash/swf/display_bounds.h"

#include <algorithm>
#include <cmath>

namespace fw::swf {

namespace {

// Nesting limit: a damaged file's display tree is bounded, but recursion should be too.
constexpr int kMaxDepth = 64;

void AddRect(BoundsBox& box, const Rect& r, const Matrix& m) {
    const double xs[2] = {static_cast<double>(r.xMin), static_cast<double>(r.xMax)};
    const double ys[2] = {static_cast<double>(r.yMin), static_cast<double>(r.yMax)};
    for (double x : xs)
        for (double y : ys) {
            double ox = 0, oy = 0;
            m.Map(x, y, ox, oy);
            box.Add(ox, oy);
        }
}

void Collect(const DisplayObject& o, const Matrix& m, BoundsBox& box, int depth) {
    if (depth > kMaxDepth) return;
    if (const auto* s = o.As<Shape>()) {
        AddRect(box, s->bounds, m);
    } else if (const auto* ms = o.As<MorphShape>()) {
        const double t = o.ratio / 65535.0;
        auto mix = [t](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>(std::lround(a + (b - a) * t));
        };
        Rect r;
        r.xMin = mix(ms->startBounds.xMin, ms->endBounds.xMin);
        r.xMax = mix(ms->startBounds.xMax, ms->endBounds.xMax);
        r.yMin = mix(ms->startBounds.yMin, ms->endBounds.yMin);
        r.yMax = mix(ms->startBounds.yMax, ms->endBounds.yMax);
        AddRect(box, r, m);
    } else if (const auto* t = o.As<Text>()) {
        AddRect(box, t->bounds, m);
    } else if (const auto* e = o.As<EditText>()) {
        AddRect(box, e->bounds, m);
    }
    for (const auto& [depthKey, child] : o.Children()) {
        (void)depthKey;
        Collect(child, Matrix::Compose(m, child.matrix), box, depth + 1);
    }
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
    if (other.empty) return;
    Add(other.xMin, other.yMin);
    Add(other.xMax, other.yMax);
}

BoundsBox ContentBounds(const DisplayObject& object, const Matrix& toSpace) {
    BoundsBox box;
    Collect(object, toSpace, box, 0);
    return box;
}

Matrix Inverse(const Matrix& m) {
    const double det = m.scaleX * m.scaleY - m.rotateSkew1 * m.rotateSkew0;
    if (det == 0 || !std::isfinite(det)) return Matrix{};
    Matrix r;
    r.scaleX = m.scaleY / det;
    r.rotateSkew0 = -m.rotateSkew0 / det;
    r.rotateSkew1 = -m.rotateSkew1 / det;
    r.scaleY = m.scaleX / det;
    r.translateX = -(r.scaleX * m.translateX + r.rotateSkew1 * m.translateY);
    r.translateY = -(r.rotateSkew0 * m.translateX + r.scaleY * m.translateY);
    return r;
}

}  // namespace fw::swf
