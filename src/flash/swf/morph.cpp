// Interpolating a morph shape at a ratio into an ordinary shape.
#include "flash/swf/morph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw::swf {

namespace {

// Linear mix: t = 0 gives a and t = 1 gives b. For example, Mix(100, 200, 0.25) = 125.
// InterpolateMorph only passes t in 0..1.
double Mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Rounds to the nearest integer, with halves going away from zero, then clamps into a byte. For
// example, a = 200, b = 255, t = 0.3 gives 216.5, which rounds to 217.
std::uint8_t Mix8(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(Mix(a, b, t)), 0L, 255L));
}

// Each channel, alpha included, is mixed on its own with the same t, so all four move in step from
// the start color to the end color.
Rgba MixColor(Rgba a, Rgba b, double t) {
    return {Mix8(a.r, b.r, t), Mix8(a.g, b.g, t), Mix8(a.b, b.b, t), Mix8(a.a, b.a, t)};
}

// Saturates instead of overflowing: 3.5e9 gives INT32_MAX. The !(v >= lo) form also sends NaN to
// INT32_MIN, because every comparison with NaN is false. Inside the range, llround rounds halves
// away from zero, so -0.5 gives -1.
std::int32_t RoundTwips(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo)) return std::numeric_limits<std::int32_t>::min();
    if (v > hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::llround(v));
}

// Colors, matrix, focal point and each gradient stop's ratio and color are interpolated. Type,
// bitmap id, spread and interpolation mode have one value for both ends and are copied. Stops pair
// by position, so the shape gets exactly as many stops as the morph fill has.
FillStyle MixFill(const MorphFillStyle& m, double t) {
    FillStyle f;
    f.type = m.type;
    f.color = MixColor(m.startColor, m.endColor, t);
    f.matrix = Matrix::Lerp(m.startMatrix, m.endMatrix, t);
    f.bitmapId = m.bitmapId;
    f.gradient.spread = m.spread;
    f.gradient.interpolation = m.interpolation;
    f.gradient.focalPoint = Mix(m.startFocalPoint, m.endFocalPoint, t);
    for (const MorphGradientStop& s : m.stops)
        f.gradient.stops.push_back(
            {Mix8(s.startRatio, s.endRatio, t), MixColor(s.startColor, s.endColor, t)});
    return f;
}

// The width is rounded and clamped into 16 bits. For example, startWidth 20 and endWidth 60 at t =
// 0.5 give 40 twips. Caps, join, miter limit and the flags are not interpolated.
LineStyle MixLine(const MorphLineStyle& m, double t) {
    LineStyle l;
    l.width = static_cast<std::uint16_t>(
        std::clamp(std::lround(Mix(m.startWidth, m.endWidth, t)), 0L, 65535L));
    l.color = MixColor(m.startColor, m.endColor, t);
    l.startCap = m.startCap;
    l.endCap = m.endCap;
    l.join = m.join;
    l.miterLimit = m.miterLimit;
    l.noHScale = m.noHScale;
    l.noVScale = m.noVScale;
    l.pixelHinting = m.pixelHinting;
    l.noClose = m.noClose;
    // A line with its own fill gets that fill mixed exactly like the shape's fill styles, at the
    // same t.
    if (m.fill) l.fill = MixFill(*m.fill, t);
    return l;
}

// Absolute control and anchor of an edge starting at (x, y); straight edges get their midpoint
// as control so that they pair with curves.
struct EdgePoints {
    double cx, cy, ax, ay;
    bool straight;
};

// Straight edge of delta (40, 0) with the pen at (100, 100): control (120, 100), anchor (140,
// 100). A curve's anchor delta is relative to its control point, hence cx + anchorDeltaX.
EdgePoints PointsOf(const ShapeRecord& rec, double x, double y) {
    if (const auto* s = std::get_if<StraightEdgeRecord>(&rec))
        return {x + s->deltaX / 2.0, y + s->deltaY / 2.0, x + s->deltaX, y + s->deltaY, true};
    // Reached only for records that InterpolateMorph did not take as style changes; std::get
    // requires this record to be a curve.
    const auto& c = std::get<CurvedEdgeRecord>(rec);
    const double cx = x + c.controlDeltaX, cy = y + c.controlDeltaY;
    return {cx, cy, cx + c.anchorDeltaX, cy + c.anchorDeltaY, false};
}

}  // namespace

Shape InterpolateMorph(const MorphShape& morph, std::uint16_t ratio) {
    // Ratio 0 gives exactly the start and 65535 exactly the end; 32768 gives t of about 0.500008.
    const double t = ratio / 65535.0;
    Shape s;
    s.id = morph.id;
    s.version = morph.version == 2 ? 4 : 3;
    // Each side of the rectangle is mixed and rounded separately. For example, xMin 0 at the start
    // and 200 at the end gives 100 at t = 0.5.
    auto boundsAt = [t](const Rect& a, const Rect& b) {
        return Rect{RoundTwips(Mix(a.xMin, b.xMin, t)), RoundTwips(Mix(a.xMax, b.xMax, t)),
                    RoundTwips(Mix(a.yMin, b.yMin, t)), RoundTwips(Mix(a.yMax, b.yMax, t))};
    };
    s.bounds = boundsAt(morph.startBounds, morph.endBounds);
    s.edgeBounds = boundsAt(morph.startEdgeBounds, morph.endEdgeBounds);
    s.usesNonScalingStrokes = morph.usesNonScalingStrokes;
    s.usesScalingStrokes = morph.usesScalingStrokes;
    // Styles keep their order and count, so the 1-based selectors copied from the start records
    // index the shape's arrays exactly as they indexed the morph's.
    for (const MorphFillStyle& f : morph.fillStyles) s.fillStyles.push_back(MixFill(f, t));
    for (const MorphLineStyle& l : morph.lineStyles) s.lineStyles.push_back(MixLine(l, t));

    const auto& start = morph.startRecords;
    const auto& end = morph.endRecords;
    // i and j advance independently: either side may hold style-change records the other lacks,
    // while edges are consumed one from each side at a time.
    std::size_t i = 0, j = 0;
    // Each side's pen stays unrounded in doubles. The output pen (ox, oy) holds the rounded point
    // the emitted records actually reached, so every delta is measured from there and rounding
    // never drifts along a path.
    double sx = 0, sy = 0, ex = 0, ey = 0;  // pens of both sides
    std::int32_t ox = 0, oy = 0;            // pen of the output
    // Style counts bound the selectors kept from the start records; see keep below.
    const std::uint32_t fillCount = static_cast<std::uint32_t>(s.fillStyles.size());
    const std::uint32_t lineCount = static_cast<std::uint32_t>(s.lineStyles.size());
    // Each pass either consumes the style-change records at the heads of the lists, on one side or
    // both, or pairs one edge from each side. The loop ends only when no style change is waiting
    // and one list is used up.
    for (;;) {
        const auto* startStyle =
            i < start.size() ? std::get_if<StyleChangeRecord>(&start[i]) : nullptr;
        const auto* endStyle = j < end.size() ? std::get_if<StyleChangeRecord>(&end[j]) : nullptr;
        // A style change on only one side is consumed without waiting for the other; only the
        // start side's selectors are used, the end side contributes just its move.
        if (startStyle || endStyle) {
            StyleChangeRecord out;
            bool moved = false;
            if (startStyle) {
                // Selectors index the morph's own arrays; new style arrays have no morph meaning.
                auto keep = [](std::optional<std::uint32_t> v, std::uint32_t count) {
                    // A selector above the style count becomes 0. With 3 fill styles, selector 5
                    // becomes 0, while selector 3 is kept because selectors are 1-based.
                    return v ? std::optional<std::uint32_t>(*v <= count ? *v : 0) : std::nullopt;
                };
                out.fillStyle0 = keep(startStyle->fillStyle0, fillCount);
                out.fillStyle1 = keep(startStyle->fillStyle1, fillCount);
                out.lineStyle = keep(startStyle->lineStyle, lineCount);
                // Moves are absolute, so the side's pen jumps to them instead of adding to them.
                if (startStyle->HasMove()) {
                    sx = *startStyle->moveX;
                    sy = *startStyle->moveY;
                    moved = true;
                }
                ++i;
            }
            if (endStyle) {
                // If only one side moves, the other side's pen stays where its last edge ended,
                // and the output move mixes both.
                if (endStyle->HasMove()) {
                    ex = *endStyle->moveX;
                    ey = *endStyle->moveY;
                    moved = true;
                }
                ++j;
            }
            // Move to (0, 0) at the start and (200, 100) at the end, at t = 0.5: output move (100,
            // 50). ox and oy follow, so the next edge's deltas start there.
            if (moved) {
                ox = RoundTwips(Mix(sx, ex, t));
                oy = RoundTwips(Mix(sy, ey, t));
                out.moveX = ox;
                out.moveY = oy;
            }
            // A record with neither a move nor a selector would change nothing, so it is not
            // emitted.
            if (moved || out.fillStyle0 || out.fillStyle1 || out.lineStyle)
                s.records.emplace_back(std::move(out));
            // Loops back before pairing edges, so a run of style records on either side is
            // consumed completely first.
            continue;
        }
        // Once either side has no record left, pairing stops and the other side's remaining edges
        // are dropped. This is the "never throws" behaviour promised in the header.
        if (i >= start.size() || j >= end.size()) break;
        const EdgePoints a = PointsOf(start[i++], sx, sy);
        const EdgePoints b = PointsOf(end[j++], ex, ey);
        // Each side's pen follows its own exact anchor, so the inputs never inherit rounding from
        // the output.
        sx = a.ax, sy = a.ay, ex = b.ax, ey = b.ay;
        const std::int32_t ax = RoundTwips(Mix(a.ax, b.ax, t)), ay = RoundTwips(Mix(a.ay, b.ay, t));
        // The output stays straight only when both sides are straight. Otherwise the straight
        // side's midpoint control lets it mix with the curve, giving a curve.
        if (a.straight && b.straight) {
            s.records.emplace_back(
                StraightEdgeRecord{RoundTwips(double(ax) - ox), RoundTwips(double(ay) - oy)});
        } else {
            const std::int32_t cx = RoundTwips(Mix(a.cx, b.cx, t)),
                               cy = RoundTwips(Mix(a.cy, b.cy, t));
            // The control point is relative to the output pen, and the anchor is relative to the
            // rounded control, the same layout that PointsOf reads back.
            s.records.emplace_back(
                CurvedEdgeRecord{RoundTwips(double(cx) - ox), RoundTwips(double(cy) - oy),
                                 RoundTwips(double(ax) - cx), RoundTwips(double(ay) - cy)});
        }
        // The output pen moves to the rounded anchor, exactly where the emitted deltas end.
        ox = ax;
        oy = ay;
    }
    return s;
}

}  // namespace fw::swf
