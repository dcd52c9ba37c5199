// Linking of edge soup into closed fill paths and stroke polylines.
#include <gtest/gtest.h>

#include "flash/shape_paths.h"

namespace fw {
namespace {

// One builder call written as data: for Move and Line, a and b are the x and y of the point; for
// Fill0, Fill1 and LineStyle, a is the style index; NewStyles uses neither.
struct Step {
    enum Kind { Move, Line, Fill0, Fill1, LineStyle, NewStyles } kind;
    int a = 0, b = 0;
};

// Replays the steps in order on a fresh builder and returns what Finish makes of them. nonZero
// goes straight to the builder's constructor; with false, overlapping contours of one fill leave a
// hole (even-odd), and with true they do not (see the overlap test).
std::vector<ShapeLayer> Build(const std::vector<Step>& steps, bool nonZero = false) {
    ShapePathBuilder builder(nonZero);
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Move:
            builder.MoveTo({s.a, s.b});
            break;
        case Step::Line:
            builder.LineTo({s.a, s.b});
            break;
        case Step::Fill0:
            builder.SetFill0(s.a);
            break;
        case Step::Fill1:
            builder.SetFill1(s.a);
            break;
        case Step::LineStyle:
            builder.SetLine(s.a);
            break;
        case Step::NewStyles:
            builder.NewStyles();
            break;
        }
    }
    return builder.Finish();
}

// A 100x100 square at (0,0) drawn clockwise on screen (y down): its inside is on the right.
const std::vector<Step> kClockwiseSquare = {
    {Step::Line, 100, 0}, {Step::Line, 100, 100}, {Step::Line, 0, 100}, {Step::Line, 0, 0}};

// head is taken by value, so the result is a new list with tail after head; this puts style steps
// ahead of a shared outline such as kClockwiseSquare, which has no Move and so starts at the pen's
// first position (0,0).
std::vector<Step> With(std::vector<Step> head, const std::vector<Step>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The same square spelled three ways: fill 1 on the right of a clockwise outline, fill 0 on the
// left of a counter-clockwise one, and pieces that arrive out of order. Each must give one layer
// with one fill of index 1 and exactly five path elements, so the builder has to join the pieces
// end to start into a single contour rather than keep them as separate subpaths.
TEST(ShapePaths, FillOnEitherSideGivesTheSameArea) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"fill1 clockwise", With({{Step::Fill1, 1}}, kClockwiseSquare)},
        {"fill0 counter-clockwise",
         {{Step::Fill0, 1},
          {Step::Line, 0, 100},
          {Step::Line, 100, 100},
          {Step::Line, 100, 0},
          {Step::Line, 0, 0}}},
        // The outline arrives in pieces, out of order and interleaved with moves.
        {"split and shuffled",
         {{Step::Fill1, 1},
          {Step::Move, 100, 100},
          {Step::Line, 0, 100},
          {Step::Line, 0, 0},
          {Step::Move, 0, 0},
          {Step::Line, 100, 0},
          {Step::Line, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layers = Build(c.steps);
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(layers[0].fills.size(), 1u);
        const QPainterPath& path = layers[0].fills[0].path;
        EXPECT_EQ(layers[0].fills[0].fillIndex, 1);
        // (50,50) is the middle of the square and (150,50) lies to its right, outside it.
        EXPECT_TRUE(path.contains(QPointF(50, 50)));
        EXPECT_FALSE(path.contains(QPointF(150, 50)));
        EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 100));
        // One closed contour: a move, four edges.
        EXPECT_EQ(path.elementCount(), 5);
    }
}

// The shared edge at x=100 must reach both fill 1 and fill 2 so that each square closes. The edge
// at x=50 has fill 1 on both sides, so it must add nothing; (75,50) still lies inside fill 1 only
// because that edge is dropped. Setting fill1 to 0 with fill0 at 0 after the first edge leaves the
// next edges with fill 2 on the right only.
TEST(ShapePaths, SharedEdgeBelongsToBothFillsAndSameFillEdgesToNeither) {
    // Two squares side by side; the middle edge has fill 1 on its left and fill 2 on its right.
    const auto layers = Build({{Step::Fill1, 1},
                               {Step::Move, 0, 0},
                               {Step::Line, 100, 0},
                               {Step::Fill1, 0},
                               {Step::Fill0, 0},
                               {Step::Fill1, 2},
                               {Step::Line, 200, 0},
                               {Step::Line, 200, 100},
                               {Step::Line, 100, 100},
                               {Step::Fill1, 1},
                               {Step::Line, 0, 100},
                               {Step::Line, 0, 0},
                               // middle edge, drawn upward: fill 2 on the right, fill 1 on the left
                               {Step::Move, 100, 100},
                               {Step::Fill0, 1},
                               {Step::Fill1, 2},
                               {Step::Line, 100, 0},
                               // an inner edge between two areas of fill 1 adds nothing
                               {Step::Move, 50, 0},
                               {Step::Fill0, 1},
                               {Step::Fill1, 1},
                               {Step::Line, 50, 100}});
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].fills.size(), 2u);
    // Taken as fill 1 and fill 2 in that order; the test relies on the fills coming out in this
    // order.
    const QPainterPath& left = layers[0].fills[0].path;
    const QPainterPath& right = layers[0].fills[1].path;
    EXPECT_TRUE(left.contains(QPointF(25, 50)));
    EXPECT_TRUE(left.contains(QPointF(75, 50)));
    EXPECT_FALSE(left.contains(QPointF(150, 50)));
    EXPECT_TRUE(right.contains(QPointF(150, 50)));
    EXPECT_FALSE(right.contains(QPointF(50, 50)));
}

// Both contours run clockwise with fill 1 on the right. At (50,50) the ray crosses two edges:
// even-odd leaves the inner square empty, while non-zero counts a winding of 2 and fills it.
TEST(ShapePaths, OverlappingContoursOfOneFillLeaveAHoleWithEvenOddOnly) {
    const std::vector<Step> steps =
        With(With({{Step::Fill1, 1}}, kClockwiseSquare), {{Step::Move, 25, 25},
                                                          {Step::Line, 75, 25},
                                                          {Step::Line, 75, 75},
                                                          {Step::Line, 25, 75},
                                                          {Step::Line, 25, 25}});
    EXPECT_FALSE(Build(steps)[0].fills[0].path.contains(QPointF(50, 50)));
    // Each Build runs on its own builder, so the two calls share no state.
    EXPECT_TRUE(Build(steps, true)[0].fills[0].path.contains(QPointF(50, 50)));
}

// The first square has only line style 1 and no fill. This gives layer 0 with one closed stroke
// and no fills. NewStyles opens layer 1. In it, style 2 draws (0,0)->(10,10) and style 1 draws
// (10,10)->(20,0). Strokes come out sorted by line index, so style 1 comes first even though it
// was drawn second.
TEST(ShapePaths, NewStylesStartALayerAndStrokesFollowTheirLineStyle) {
    const auto layers =
        Build(With(With({{Step::LineStyle, 1}}, kClockwiseSquare), {{Step::NewStyles},
                                                                    {Step::Move, 0, 0},
                                                                    {Step::LineStyle, 2},
                                                                    {Step::Line, 10, 10},
                                                                    {Step::LineStyle, 1},
                                                                    {Step::Line, 20, 0}}));
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].styleSet, 0);
    ASSERT_EQ(layers[0].strokes.size(), 1u);
    EXPECT_TRUE(layers[0].strokes[0].closed);
    EXPECT_TRUE(layers[0].fills.empty());
    EXPECT_EQ(layers[1].styleSet, 1);
    ASSERT_EQ(layers[1].strokes.size(), 2u);
    // Ascending line index, each polyline on its own and open.
    EXPECT_EQ(layers[1].strokes[0].lineIndex, 1);
    EXPECT_EQ(layers[1].strokes[1].lineIndex, 2);
    EXPECT_FALSE(layers[1].strokes[0].closed);
    EXPECT_EQ(layers[1].strokes[0].straight, QPolygonF({QPointF(10, 10), QPointF(20, 0)}));
}

// The outline stops at (0,100) without going back to (0,0), yet the fill must still cover its
// inside, for example the point (60,40).
TEST(ShapePaths, UnclosedOutlineIsStillFilled) {
    const auto layers = Build(
        {{Step::Fill1, 1}, {Step::Line, 100, 0}, {Step::Line, 100, 100}, {Step::Line, 0, 100}});
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_TRUE(layers[0].fills[0].path.contains(QPointF(60, 40)));
}

}  // namespace
}  // namespace fw
