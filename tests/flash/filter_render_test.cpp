// Filters and blend modes drawn by the renderer, checked against pixel values worked out by hand
// from the box blur's weights, the effect formulas and the blend formulas.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <vector>

#include "flash/filter_blur.h"
#include "flash/movie_renderer.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"
#include "tests/flash/render_test_support.h"
#include "tests/flash/support/swf_writer.h"

namespace fw {
namespace {

using namespace swftest;

// One pass of width 4 spreads a single 255 as ½ 1 1 1 ½ over 4 (31.875 and 63.75, truncated);
// the second pass works on the truncated values.
TEST(FilterBlur, BoxWeightsAndTruncationAsWorkedByHand) {
    struct Case {
        int passes;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 255, 0, 0, 0}},
        {1, {0, 31, 63, 63, 63, 31, 0}},
        {2, {15, 31, 47, 55, 47, 31, 15}},
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            std::vector<std::uint8_t> plane{0, 0, 0, 255, 0, 0, 0};
            const int n = static_cast<int>(plane.size());
            BlurSize blur;
            blur.passes = c.passes;
            (vertical ? blur.y : blur.x) = 4;
            if (vertical)
                BoxBlur(plane.data(), 1, n, 1, 1, blur);
            else
                BoxBlur(plane.data(), n, 1, n, 1, blur);
            EXPECT_EQ(plane, c.expected) << c.passes << " passes, vertical " << vertical;
        }
    }
    EXPECT_EQ(BlurReach(4, 2), 4);
    EXPECT_EQ(BlurReach(1, 3), 0);  // widths up to 1 leave the bitmap as it is
}

// 100 × 60 px white stage, a square of `squareColor` from (20, 20) to (40, 40) placed with the
// filters, drawn at `scale` times the stage size.
QImage RenderFiltered(const swf::FilterList& filters, swf::Rgba squareColor = {0, 0, 0, 255},
                      int scale = 1, int alphaMult = 256) {
    SwfWriter w(10, {0, 2000, 0, 1200});
    w.BackgroundColor({255, 255, 255, 255});
    w.DefineShape(RectangleShape(1, {400, 800, 400, 800}, SolidFill(squareColor)));
    swf::PlaceObject p;
    p.version = 3;
    p.depth = 1;
    p.characterId = 1;
    p.filters = filters;
    if (alphaMult != 256) {
        swf::ColorTransform ct;
        ct.alphaMult = alphaMult;
        p.colorTransform = ct;
    }
    w.Place(p).ShowFrame();
    auto movie = std::make_shared<const swf::Movie>(swf::ReadMovie(w.FileBytes()));
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    return renderer.RenderFrame(player, QSize(100 * scale, 60 * scale)).copy();
}

struct Probe {
    int x, y;
    QColor color;
};

void ExpectPixels(const QImage& image, const std::vector<Probe>& probes, const char* name) {
    for (const Probe& p : probes)
        EXPECT_TRUE(test::PixelNear(image, p.x, p.y, p.color))
            << name << " at " << p.x << "," << p.y;
}

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// A blue glow blurred 4 px across only: just outside the right edge the taps 38 (½), 39 inside
// and 40..42 outside give 255 · 1.5 / 4 = 95 of alpha, one further 255 · 0.5 / 4 = 31.
TEST(FilterRender, GlowSpreadsByTheBoxWeights) {
    swf::GlowFilter glow;
    glow.color = {0, 0, 255, 255};
    glow.blurX = 4;
    glow.blurY = 0;
    glow.strength = 1;
    glow.passes = 1;
    const QImage image = RenderFiltered({glow});
    ExpectPixels(image,
                 {{39, 30, kBlack},
                  {40, 30, QColor(160, 160, 255)},
                  {41, 30, QColor(224, 224, 255)},
                  {42, 30, kWhite},
                  {19, 30, QColor(160, 160, 255)},
                  {30, 19, kWhite}},
                 "glow");
}

TEST(FilterRender, DropShadowsMoveByAngleAndDistance) {
    auto shadow = [](double angle, double strength = 1) {
        swf::DropShadowFilter f;
        f.color = {255, 0, 0, 255};
        f.blurX = 0;
        f.blurY = 0;
        f.angle = angle;
        f.distance = 10;
        f.strength = strength;
        return f;
    };
    struct Case {
        const char* name;
        swf::DropShadowFilter filter;
        int scale;
        int alphaMult;
        std::vector<Probe> probes;
    };
    swf::DropShadowFilter knockout = shadow(0);
    knockout.knockout = true;
    swf::DropShadowFilter hidden = shadow(0);
    hidden.compositeSource = false;
    swf::DropShadowFilter inner = shadow(0);
    inner.inner = true;
    const Case cases[] = {
        {"right",
         shadow(0),
         1,
         256,
         {{35, 30, kBlack}, {45, 30, kRed}, {49, 39, kRed}, {50, 30, kWhite}, {45, 41, kWhite}}},
        {"down",
         shadow(std::numbers::pi / 2),
         1,
         256,
         {{30, 45, kRed}, {45, 30, kWhite}, {30, 35, kBlack}}},
        // Distances are stage pixels: at twice the stage size the shadow reaches twice as far.
        {"zoomed", shadow(0), 2, 256, {{99, 60, kRed}, {101, 60, kWhite}, {79, 60, kBlack}}},
        // Strength ½ gives alpha 127 of red over white.
        {"half strength", shadow(0, 0.5), 1, 256, {{45, 30, QColor(255, 128, 128)}}},
        // The object's alpha fades its shadow too.
        {"faded",
         shadow(0),
         1,
         128,
         {{45, 30, QColor(255, 128, 128)}, {35, 30, QColor(128, 128, 128)}}},
        {"knockout", knockout, 1, 256, {{35, 30, kWhite}, {45, 30, kRed}}},
        {"hide object",
         hidden,
         1,
         256,
         {{35, 30, kRed}, {45, 30, kRed}, {25, 30, kWhite}, {50, 30, kWhite}}},
        // Inside the object, where the shifted alpha leaves a gap along the left edge.
        {"inner", inner, 1, 256, {{25, 30, kRed}, {35, 30, kBlack}, {45, 30, kWhite}}},
    };
    for (const Case& c : cases)
        ExpectPixels(RenderFiltered({c.filter}, {0, 0, 0, 255}, c.scale, c.alphaMult), c.probes,
                     c.name);
}

// Angle π/4 moves the bevel's offset (rounded to 3, 3) right and down: the highlight lands on
// the top and left edges, the shadow on the bottom and right ones.
TEST(FilterRender, BevelLightsTheEdgesFacingTheAngle) {
    auto bevel = [](bool inner) {
        swf::BevelFilter f;
        f.highlightColor = {255, 255, 0, 255};
        f.shadowColor = {0, 0, 255, 255};
        f.blurX = 0;
        f.blurY = 0;
        f.distance = 4;
        f.inner = inner;
        return f;
    };
    const QColor grey(128, 128, 128), yellow(255, 255, 0), blue(0, 0, 255);
    ExpectPixels(RenderFiltered({bevel(true)}, {128, 128, 128, 255}),
                 {{21, 30, yellow},
                  {30, 21, yellow},
                  {30, 30, grey},
                  {38, 30, blue},
                  {30, 38, blue},
                  {18, 30, kWhite},
                  {42, 30, kWhite}},
                 "inner bevel");
    ExpectPixels(RenderFiltered({bevel(false)}, {128, 128, 128, 255}),
                 {{18, 30, yellow}, {21, 30, grey}, {42, 30, blue}, {38, 30, grey}}, "outer bevel");
}

// A colour matrix swapping red and blue, and one adding to alpha, on a straight colour.
TEST(FilterRender, ColorMatrixWorksOnStraightColour) {
    swf::ColorMatrixFilter swap;
    swap.m = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    ExpectPixels(RenderFiltered({swap}, {200, 100, 50, 255}), {{30, 30, QColor(50, 100, 200)}},
                 "swap");
    swf::ColorMatrixFilter halfAlpha;
    halfAlpha.m[18] = 0.5f;
    ExpectPixels(RenderFiltered({halfAlpha}, {0, 0, 0, 255}), {{30, 30, QColor(128, 128, 128)}},
                 "half alpha");
}

// Object colour (100, 60, 250) over a backdrop of (120, 100, 50), both opaque.
TEST(BlendRender, EveryModeOfTwoKnownColours) {
    struct Case {
        std::uint8_t mode;
        QColor expected;
    };
    const Case cases[] = {
        {0, QColor(100, 60, 250)},   {2, QColor(100, 60, 250)},  // layer
        {3, QColor(47, 24, 49)},                                 // multiply: S·D
        {4, QColor(173, 136, 251)},                              // screen: S + D − S·D
        {5, QColor(120, 100, 250)},                              // lighten
        {6, QColor(100, 60, 50)},                                // darken
        {7, QColor(20, 40, 200)},                                // difference
        {8, QColor(220, 160, 255)},                              // add
        {9, QColor(20, 40, 0)},                                  // subtract: D − S
        {10, QColor(135, 155, 205)},                             // invert: 1 − D
        {11, QColor(120, 100, 50)},  // alpha without a layer below: no effect
        {12, QColor(120, 100, 50)},  // erase without a layer below: no effect
        {13, QColor(94, 47, 98)},    // overlay: D ≤ ½ everywhere, 2·S·D
        {14, QColor(94, 47, 247)},   // hard light: blue S > ½, 1 − 2(1 − S)(1 − D)
        {15, QColor(100, 60, 250)},  // unknown: normal
    };
    for (const Case& c : cases) {
        SwfWriter w(10, {0, 2000, 0, 1200});
        w.BackgroundColor({255, 255, 255, 255});
        w.DefineShape(RectangleShape(1, {0, 2000, 0, 1200}, SolidFill({120, 100, 50, 255})));
        w.DefineShape(RectangleShape(2, {400, 800, 400, 800}, SolidFill({100, 60, 250, 255})));
        swf::PlaceObject p;
        p.version = 3;
        p.depth = 2;
        p.characterId = 2;
        p.blendMode = c.mode;
        w.PlaceNew(1, 1).Place(p).ShowFrame();
        auto movie = std::make_shared<const swf::Movie>(swf::ReadMovie(w.FileBytes()));
        swf::Player player(movie);
        MovieRenderer renderer(movie);
        const QImage image = renderer.RenderFrame(player, QSize(100, 60));
        EXPECT_TRUE(test::PixelNear(image, 30, 30, c.expected)) << "mode " << int(c.mode);
        EXPECT_TRUE(test::PixelNear(image, 60, 30, QColor(120, 100, 50))) << "mode " << int(c.mode);
    }
}

}  // namespace
}  // namespace fw
