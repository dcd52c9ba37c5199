// hitTest with the shape flag: a point against a shape's fills by its fill rule, its strokes by
// their width, and curves followed closely enough to tell inside from outside near them.
#include <gtest/gtest.h>

#include "flash/swf/display_hit.h"

using namespace fw::swf;

namespace {

StyleChangeRecord MoveTo(int x, int y, std::uint32_t fill1, std::uint32_t line = 0) {
    StyleChangeRecord r;
    r.moveX = x;
    r.moveY = y;
    r.fillStyle1 = fill1;
    r.lineStyle = line;
    return r;
}

// A square traversed clockwise (y down), the fill on the right of its edges.
void Square(Shape& s, int x, int y, int size) {
    s.records.push_back(MoveTo(x, y, 1));
    for (auto [dx, dy] : {std::pair{size, 0}, {0, size}, {-size, 0}, {0, -size}})
        s.records.push_back(StraightEdgeRecord{dx, dy});
}

Shape Donut(bool nonZero) {
    Shape s;
    s.bounds = {0, 200, 0, 200};
    s.usesFillWindingRule = nonZero;
    s.fillStyles.resize(1);
    Square(s, 0, 0, 200);
    Square(s, 50, 50, 100);  // the hole, traversed the same way
    return s;
}

}  // namespace

TEST(DisplayHit, FillRulesStrokesAndCurves) {
    Shape stroke;
    stroke.bounds = {-20, 220, -20, 20};
    stroke.lineStyles.push_back(LineStyle{40});
    stroke.records.push_back(MoveTo(0, 0, 0, 1));
    stroke.records.push_back(StraightEdgeRecord{200, 0});

    Shape arch;  // a curve bulging down to y = 100, closed by a straight edge back
    arch.bounds = {0, 200, 0, 100};
    arch.fillStyles.resize(1);
    arch.records.push_back(MoveTo(0, 0, 0));
    StyleChangeRecord left;
    left.fillStyle0 = 1;
    arch.records.push_back(left);
    arch.records.push_back(CurvedEdgeRecord{100, 200, 100, -200});
    arch.records.push_back(StraightEdgeRecord{-200, 0});

    const struct Case {
        const char* name;
        Shape shape;
        double x, y;
        bool hit;
    } cases[] = {
        {"even-odd ring", Donut(false), 25, 100, true},
        {"even-odd hole", Donut(false), 100, 100, false},
        {"non-zero hole", Donut(true), 100, 100, true},
        {"outside", Donut(true), 250, 100, false},
        {"on a stroke", stroke, 100, 15, true},
        {"beside a stroke", stroke, 100, 30, false},
        {"inside a curve", arch, 100, 90, true},
        {"outside a curve", arch, 20, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShapeHits(c.shape, c.x, c.y), c.hit);
    }
}
