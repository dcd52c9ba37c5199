// hitTest with the shape flag: a point against a shape's fills by its fill rule, its strokes by
// their width, and curves followed closely enough to tell inside from outside near them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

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

// What the drawing API drew: fills by the even-odd rule over outlines that close back to their
// start even when the script never did, strokes by their width, and lines outside any fill
// enclosing nothing.
TEST(DisplayHit, DrawnFillsAndStrokes) {
    auto line = [](double x0, double y0, double x1, double y1, std::uint32_t fill,
                   double width = -1) {
        DrawnEdge e;
        e.x0 = x0;
        e.y0 = y0;
        e.x1 = x1;
        e.y1 = y1;
        e.fill = fill;
        e.lineWidth = width;
        return e;
    };
    // two sides of a square: the fill closes it back along the diagonal
    const std::vector<DrawnEdge> open = {line(0, 0, 200, 0, 1), line(200, 0, 200, 200, 1)};
    // a square with a smaller one inside, in the same fill: the inner one is a hole
    std::vector<DrawnEdge> ring;
    for (auto [x, y, size] : {std::tuple{0.0, 0.0, 200.0}, {50.0, 50.0, 100.0}}) {
        ring.push_back(line(x, y, x + size, y, 1));
        ring.push_back(line(x + size, y, x + size, y + size, 1));
        ring.push_back(line(x + size, y + size, x, y + size, 1));
        ring.push_back(line(x, y + size, x, y, 1));
    }
    // an unfilled stroke 40 twips wide, shaped like the open fill
    const std::vector<DrawnEdge> strokes = {line(0, 0, 200, 0, 0, 40),
                                            line(200, 0, 200, 200, 0, 40)};
    const struct Case {
        const char* name;
        const std::vector<DrawnEdge>& edges;
        double x, y;
        bool hit;
    } cases[] = {
        {"inside an open fill", open, 150, 50, true},
        {"beyond its closing diagonal", open, 50, 150, false},
        {"in the ring", ring, 25, 100, true},
        {"in the hole", ring, 100, 100, false},
        {"on a stroke", strokes, 100, 15, true},
        {"inside the corner the strokes make", strokes, 150, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawingHits(c.edges, c.x, c.y), c.hit);
    }
}

// A static text hits on its glyphs' outlines, placed by the record's pen, height and the text's
// matrix: not in a glyph's hole, not between glyphs, though all of that is inside the text's box.
// Without fonts it hits on its box.
TEST(DisplayHit, StaticTextByGlyphOutlines) {
    Font font;
    font.id = 7;
    font.emSquare = 1024;
    Glyph ring;
    ring.shape = Donut(false);  // 200 em units square with a 100 unit hole, no bounds needed
    ring.shape.bounds = {};
    font.glyphs.push_back(ring);
    Text text;
    text.bounds = {0, 2000, -200, 400};
    text.matrix.translateX = 100;  // text space -> character space
    TextRecord record;
    record.fontId = 7;
    record.height = 512;  // half an em square: the glyph is 100 twips wide, its hole 50
    record.x = 0;
    record.y = 0;
    record.glyphs = {{0, 400}, {0, 400}};  // glyphs at x = 0 and 400 in text space
    text.records.push_back(record);
    DisplayObject placed;
    const Character character = text;
    placed.character = &character;
    const FontLookup fonts = [&font](std::uint16_t id) { return id == 7 ? &font : nullptr; };

    const struct Case {
        const char* name;
        double x, y;
        bool hit;
    } cases[] = {
        {"on the first glyph", 110, 50, true},        {"in its hole", 150, 50, false},
        {"between the glyphs", 300, 50, false},       {"on the second glyph", 510, 90, true},
        {"left of the text's matrix", 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentHits(placed, {}, Matrix{}, c.x, c.y, fonts), c.hit);
    }
    EXPECT_TRUE(ContentHits(placed, {}, Matrix{}, 300, 50));
}

// A hairline covers one pixel of the stage however its shape is scaled: in a shape drawn eight
// times its size it reaches 1.25 twips of the shape's own either side, not 10.
TEST(DisplayHit, HairlineIsOneStagePixelWide) {
    Shape line;
    line.bounds = {-100, 300, -100, 100};
    line.lineStyles.push_back(LineStyle{0});
    line.records.push_back(MoveTo(0, 0, 0, 1));
    line.records.push_back(StraightEdgeRecord{200, 0});
    const Character character = line;
    DisplayObject placed;
    placed.character = &character;
    Matrix eightfold;
    eightfold.scaleX = eightfold.scaleY = 8;
    const struct Case {
        const char* name;
        const Matrix& matrix;
        double x, y;  // twips of the stage
        bool hit;
    } cases[] = {
        {"on the line", eightfold, 800, 4, true},
        {"a stage pixel beside it", eightfold, 800, 24, false},
        {"unscaled, half a pixel beside it", Matrix{}, 100, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentHits(placed, {}, c.matrix, c.x, c.y), c.hit);
    }
}
