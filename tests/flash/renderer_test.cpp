// Pixels of display lists drawn by the renderer: fills, gradients, bitmaps, colour transforms,
// sprites, masks, strokes, text, quality and the fitting of the stage.
#include <gtest/gtest.h>

#include "tests/flash/render_test_support.h"

namespace fw {
namespace {

using test::PixelNear;
using test::Place;
using test::RectShape;
using test::RenderList;
using test::Solid;
using test::StageMovie;

// 100x100 stage; shapes in twips (20 per pixel).
constexpr int kPx = 20;

// The square spans 20..60 px on the default 100x100 render: (21, 21) is just inside its corner,
// and (61, 40) is just past its right side.
TEST(Renderer, SolidFillCoversItsRectangleOnly) {
    auto movie = StageMovie(
        100, 100, {RectShape(1, 20 * kPx, 20 * kPx, 40 * kPx, 40 * kPx, {Solid(255, 0, 0)})});
    swf::DisplayList list;
    Place(list, *movie, 1, 1);
    const QImage image = RenderList(movie, list);
    EXPECT_TRUE(PixelNear(image, 40, 40, Qt::red));
    EXPECT_TRUE(PixelNear(image, 21, 21, Qt::red));
    EXPECT_TRUE(PixelNear(image, 10, 10, Qt::white));
    EXPECT_TRUE(PixelNear(image, 61, 40, Qt::white));
}

// In each case a (200, 100, 50) rectangle sits inside sprite 2. The sprite gets the outer
// transform and the child the inner one, and the centre pixel is compared.
TEST(Renderer, ColorTransformsComposeThroughSprites) {
    struct Case {
        const char* name;
        swf::ColorTransform outer, inner;
        QColor expected;
    };
    swf::ColorTransform half;  // halves red and green
    // Multipliers are in 256ths: 128 turns red 200 into 100 and green 100 into 50.
    half.redMult = 128;
    half.greenMult = 128;
    swf::ColorTransform addBlue;
    addBlue.blueAdd = 200;
    swf::ColorTransform negate;  // 255 - c
    // A multiplier of -256 with an add of 255 maps c to 255 - c, so green 100 becomes 155 and then
    // 77 after halving. Blue 50 becomes 205 and is not halved.
    negate.redMult = negate.greenMult = negate.blueMult = -256;
    negate.redAdd = negate.greenAdd = negate.blueAdd = 255;
    swf::ColorTransform fade;
    // Half alpha over the white stage gives red about 200 * 0.5 + 255 * 0.5, near 227, and
    // likewise 177 and 152.
    fade.alphaMult = 128;
    const Case cases[] = {
        {"identity", {}, {}, QColor(200, 100, 50)},
        {"multiply", half, {}, QColor(100, 50, 50)},
        {"add after multiply", addBlue, half, QColor(100, 50, 250)},
        // The child's transform goes first: 200 -> 55 (negated) -> 27 (halved).
        {"order", half, negate, QColor(27, 77, 205)},
        {"alpha over white", {}, fade, QColor(227, 177, 152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Sprite sprite;
        sprite.id = 2;
        auto movie = StageMovie(
            50, 50, {RectShape(1, 0, 0, 50 * kPx, 50 * kPx, {Solid(200, 100, 50)}), sprite});
        swf::DisplayList list;
        swf::DisplayObject& outer = Place(list, *movie, 1, 2);
        outer.colorTransform = c.outer;
        // The sprite character carries only an id, so its children come only from this
        // TimelineState.
        outer.state = std::make_unique<swf::TimelineState>();
        Place(outer.state->displayList, *movie, 1, 1).colorTransform = c.inner;
        EXPECT_TRUE(PixelNear(RenderList(movie, list), 25, 25, c.expected));
    }
}

// Only type, stops and matrix are set; spread and focal point keep their defaults unless a case
// changes them.
swf::FillStyle Gradient(swf::FillType type, std::vector<swf::GradientStop> stops,
                        swf::Matrix matrix) {
    swf::FillStyle fill;
    fill.type = type;
    fill.gradient.stops = std::move(stops);
    fill.matrix = matrix;
    return fill;
}

TEST(Renderer, GradientsSpanTheGradientSquareMappedByTheirMatrix) {
    // The square -16384..16384 mapped onto the 100 px stage: scale 2000/32768, centre at 50 px.
    swf::Matrix toStage;
    toStage.scaleX = toStage.scaleY = 100.0 * kPx / 32768.0;
    toStage.translateX = toStage.translateY = 50 * kPx;
    const std::vector<swf::GradientStop> redToBlue = {{0, {255, 0, 0, 255}},
                                                      {255, {0, 0, 255, 255}}};
    struct Probe {
        int x, y;
        QColor color;
    };
    struct Case {
        const char* name;
        swf::FillStyle fill;
        std::vector<Probe> probes;
    };
    swf::Matrix half = toStage;  // the square covers the middle 50 px only
    // Half the scale makes the square 1000 twips wide, 25..75 px, so probes at 5 and 95 px fall
    // beyond it.
    half.scaleX = half.scaleY = toStage.scaleX / 2;
    swf::FillStyle reflect = Gradient(swf::FillType::LinearGradient, redToBlue, half);
    // At 95 px the reflection runs 20 of the square's 50 px back from blue. That is a ratio near
    // 0.6: red about 102, blue about 153.
    reflect.gradient.spread = swf::SpreadMode::Reflect;
    swf::FillStyle focal = Gradient(swf::FillType::FocalRadialGradient, redToBlue, toStage);
    // A focal point of 0.9 puts the focus at about 95 px. So 94 px is nearly the first stop, while
    // the centre, about halfway from focus to edge, is a mix.
    focal.gradient.focalPoint = 0.9;
    // In the last case, 25 px lies at ratio about 64, halfway from red at 0 to green at 128. 78 px
    // lies at ratio about 199, roughly 0.73 of the way from cyan at 50 to blue, which leaves green
    // near 70.
    const Case cases[] = {
        {"linear",
         Gradient(swf::FillType::LinearGradient, redToBlue, toStage),
         {{1, 50, QColor(253, 0, 2)}, {98, 50, QColor(2, 0, 253)}, {50, 5, QColor(128, 0, 127)}}},
        {"radial",
         Gradient(swf::FillType::RadialGradient, redToBlue, toStage),
         {{50, 50, QColor(255, 0, 0)}, {1, 1, QColor(0, 0, 255)}}},
        {"pad beyond the square",
         Gradient(swf::FillType::LinearGradient, redToBlue, half),
         {{5, 50, QColor(255, 0, 0)}, {95, 50, QColor(0, 0, 255)}}},
        {"reflect beyond the square", reflect, {{95, 50, QColor(104, 0, 151)}}},
        {"focal point near the right edge",
         focal,
         {{94, 50, QColor(230, 0, 25)}, {50, 50, QColor(128, 0, 127)}}},
        {"no stops is black",
         Gradient(swf::FillType::LinearGradient, {}, toStage),
         {{50, 50, Qt::black}}},
        // Records are laid out in file order, each at least once: blue, whose ratio was passed,
        // takes the last entry, so the pad beyond the square is blue; green never shows.
        {"ratios going back at the end",
         Gradient(swf::FillType::LinearGradient,
                  {{254, {255, 0, 0, 255}}, {0, {0, 0, 255, 255}}, {0, {0, 255, 0, 255}}}, half),
         {{5, 50, QColor(255, 0, 0)}, {50, 50, QColor(255, 0, 0)}, {95, 50, QColor(0, 0, 255)}}},
        // Cyan after green at 128 blends toward blue from its own ratio, 50.
        {"a ratio going back in the middle",
         Gradient(swf::FillType::LinearGradient,
                  {{0, {255, 0, 0, 255}},
                   {128, {0, 255, 0, 255}},
                   {50, {0, 255, 255, 255}},
                   {255, {0, 0, 255, 255}}},
                  toStage),
         {{25, 50, QColor(127, 128, 0)}, {78, 50, QColor(0, 76, 255)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own movie with one full-stage rectangle, so only the fill differs
        // between cases.
        auto movie = StageMovie(100, 100, {RectShape(1, 0, 0, 100 * kPx, 100 * kPx, {c.fill})});
        swf::DisplayList list;
        Place(list, *movie, 1, 1);
        const QImage image = RenderList(movie, list);
        // The wide tolerance of 40 allows for pixel-centre offsets and rounding in interpolation.
        for (const Probe& p : c.probes) EXPECT_TRUE(PixelNear(image, p.x, p.y, p.color, 40));
    }
}

TEST(Renderer, BitmapFillsRepeatOrStayClipped) {
    swf::Bitmap bitmap;  // 2x2: red, green / blue, black
    bitmap.id = 5;
    bitmap.format = swf::Bitmap::Format::Pixels;
    bitmap.width = bitmap.height = 2;
    bitmap.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
    swf::Matrix tenPixels;  // each bitmap pixel 10 px wide
    // The fill matrix maps bitmap pixels to twips: a scale of 200 makes the 2x2 bitmap cover 0..20
    // px of the 40 px wide shape, leaving 20..40 px to repeat or stay empty.
    tenPixels.scaleX = tenPixels.scaleY = 10 * kPx;
    for (swf::FillType type :
         {swf::FillType::RepeatingBitmapHard, swf::FillType::ClippedBitmapHard}) {
        SCOPED_TRACE(static_cast<int>(type));
        swf::FillStyle fill;
        fill.type = type;
        fill.bitmapId = 5;
        fill.matrix = tenPixels;
        auto movie = StageMovie(40, 20, {RectShape(1, 0, 0, 40 * kPx, 20 * kPx, {fill}), bitmap});
        swf::DisplayList list;
        Place(list, *movie, 1, 1);
        const QImage image = RenderList(movie, list);
        EXPECT_TRUE(PixelNear(image, 5, 5, Qt::red));
        EXPECT_TRUE(PixelNear(image, 15, 5, Qt::green));
        EXPECT_TRUE(PixelNear(image, 5, 15, Qt::blue));
        EXPECT_TRUE(PixelNear(image, 15, 15, Qt::black));
        // At 25 px the repeating fill is in its second tile, red again. The clipped fill has
        // nothing there, so the pixel must miss red even at tolerance 60.
        if (type == swf::FillType::RepeatingBitmapHard)
            EXPECT_TRUE(PixelNear(image, 25, 5, Qt::red));
        else
            EXPECT_FALSE(PixelNear(image, 25, 5, Qt::red, 60));
    }
}

// Id 0xFFFF matches no dictionary entry, so the shape gets no bitmap and the white stage shows
// through.
TEST(Renderer, MissingBitmapFillDrawsNothing) {
    swf::FillStyle fill;
    fill.type = swf::FillType::RepeatingBitmap;
    fill.bitmapId = 0xFFFF;
    auto movie = StageMovie(20, 20, {RectShape(1, 0, 0, 20 * kPx, 20 * kPx, {fill})});
    swf::DisplayList list;
    Place(list, *movie, 1, 1);
    EXPECT_TRUE(PixelNear(RenderList(movie, list), 10, 10, Qt::white));
}

TEST(Renderer, MaskShowsTheDepthsItCoversWhereItCovers) {
    auto movie = StageMovie(
        100, 100,
        {RectShape(1, 0, 0, 50 * kPx, 100 * kPx, {Solid(0, 0, 0)}),             // mask: left half
         RectShape(2, 0, 0, 100 * kPx, 100 * kPx, {Solid(255, 0, 0)}),          // masked
         RectShape(3, 0, 80 * kPx, 100 * kPx, 20 * kPx, {Solid(0, 0, 255)})});  // above the mask
    swf::DisplayList list;
    // A clip depth of 2 makes depth 1 a mask over depths up to 2, so depth 2 is clipped and depth
    // 3 draws in full.
    Place(list, *movie, 1, 1).clipDepth = 2;
    Place(list, *movie, 2, 2);
    Place(list, *movie, 3, 3);
    const QImage image = RenderList(movie, list);
    EXPECT_TRUE(PixelNear(image, 25, 40, Qt::red));  // masked, inside the mask
    EXPECT_TRUE(
        PixelNear(image, 75, 40, Qt::white));  // masked, outside: the mask itself is not drawn
    EXPECT_TRUE(PixelNear(image, 75, 90, Qt::blue));  // beyond the clip depth
}

TEST(Renderer, NestedMasksIntersect) {
    auto movie = StageMovie(100, 100,
                            {RectShape(1, 0, 0, 60 * kPx, 100 * kPx, {Solid(0, 0, 0)}),
                             RectShape(2, 40 * kPx, 0, 60 * kPx, 100 * kPx, {Solid(0, 0, 0)}),
                             RectShape(3, 0, 0, 100 * kPx, 100 * kPx, {Solid(0, 128, 0)})});
    swf::DisplayList list;
    // Both masks reach depth 3. The green square therefore shows only where the 0..60 px and
    // 40..100 px strips overlap, 40..60 px.
    Place(list, *movie, 1, 1).clipDepth = 3;
    Place(list, *movie, 2, 2).clipDepth = 3;
    Place(list, *movie, 3, 3);
    const QImage image = RenderList(movie, list);
    EXPECT_TRUE(PixelNear(image, 50, 50, QColor(0, 128, 0)));
    EXPECT_TRUE(PixelNear(image, 20, 50, Qt::white));
    EXPECT_TRUE(PixelNear(image, 80, 50, Qt::white));
}

TEST(Renderer, StrokesThinnerThanAPixelStayVisible) {
    // Width 0 and 5 twips (a quarter pixel) must still darken a pixel; 60 twips is 3 px.
    for (std::uint16_t width : {std::uint16_t{0}, std::uint16_t{5}, std::uint16_t{60}}) {
        SCOPED_TRACE(width);
        swf::LineStyle line;
        line.width = width;
        line.color = {0, 0, 0, 255};
        // Outline only, through pixel centres (x = 10.5 px).
        auto movie = StageMovie(40, 40, {RectShape(1, 210, 210, 400, 400, {}, {line}, 1)});
        swf::DisplayList list;
        Place(list, *movie, 1, 1);
        const QImage image = RenderList(movie, list);
        // A gray level below 128 counts as drawn, and column 10 holds the line at 10.5 px for
        // every width.
        EXPECT_LT(qGray(image.pixel(10, 20)), 128);  // the left side of the outline
        EXPECT_TRUE(PixelNear(image, 20, 20, Qt::white));
        const bool wide = width == 60;
        EXPECT_EQ(qGray(image.pixel(11, 20)) < 128, wide);  // 3 px wide covers x 9..12
    }
}

TEST(Renderer, LowQualityDrawsEdgesWithoutAntialiasing) {
    // A rectangle whose sides fall on pixel middles: smoothed, those columns blend red and
    // white; at low quality every pixel is one or the other.
    auto movie = StageMovie(40, 40, {RectShape(1, 205, 205, 390, 390, {Solid(255, 0, 0)})});
    swf::DisplayList list;
    Place(list, *movie, 1, 1);
    auto blendedPixels = [](const QImage& image) {
        int blended = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Any pixel that is neither pure red nor pure white is a blended edge.
                if (p != qRgb(255, 0, 0) && p != qRgb(255, 255, 255)) ++blended;
            }
        return blended;
    };
    MovieRenderer renderer(movie);
    auto draw = [&] {
        QImage image(40, 40, QImage::Format_RGB32);
        QPainter painter(&image);
        renderer.Render(painter, list, image.size());
        painter.end();
        return image;
    };
    // The sides at 10.25 and 29.75 px each cross about 20 pixels, around 80 blended in all, well
    // over 40.
    EXPECT_GT(blendedPixels(draw()), 40);
    renderer.SetQuality(RenderQuality::Low);
    // The same renderer switches quality both ways, so the setting must take effect on later
    // Render calls.
    EXPECT_EQ(blendedPixels(draw()), 0);
    renderer.SetQuality(RenderQuality::Best);
    EXPECT_GT(blendedPixels(draw()), 40);
}

// Only the four names match, in any mix of case; a longer word such as "autohigh" yields nullopt.
TEST(Renderer, QualityNamesParseInAnyCase) {
    EXPECT_EQ(ParseRenderQuality("LOW"), RenderQuality::Low);
    EXPECT_EQ(ParseRenderQuality("Medium"), RenderQuality::Medium);
    EXPECT_EQ(ParseRenderQuality("high"), RenderQuality::High);
    EXPECT_EQ(ParseRenderQuality("BEST"), RenderQuality::Best);
    EXPECT_EQ(ParseRenderQuality("autohigh"), std::nullopt);
    EXPECT_EQ(ParseRenderQuality(""), std::nullopt);
}

TEST(Renderer, StaticTextDrawsGlyphsScaledByTextHeight) {
    // One glyph: a square of the full em, 0..1024 wide and -1024..0 above the baseline.
    swf::Font font;
    font.id = 7;
    swf::Glyph glyph;
    // Glyph outlines are in a 1024-unit em. A text height of 200 twips scales them by 200/1024, so
    // the square becomes 10 px.
    glyph.shape = RectShape(0, 0, -1024, 1024, 1024, {Solid(0, 0, 0)});
    font.glyphs.push_back(glyph);
    swf::Text text;
    text.id = 8;
    swf::TextRecord record;
    record.fontId = 7;
    record.color = {0, 0, 255, 255};
    record.height = 10 * kPx;  // 10 px em
    record.x = 5 * kPx;
    record.y = 20 * kPx;
    // Advances are 15 px each; the font has only glyph 0, so index 99 finds nothing.
    record.glyphs = {{0, 15 * kPx}, {0, 15 * kPx}, {99, 15 * kPx}, {0, 0}};  // index 99 is missing
    text.records.push_back(record);
    auto movie = StageMovie(80, 30, {font, text});
    swf::DisplayList list;
    // The text is placed at depth 1 with an identity matrix, so record x and y map straight to
    // stage pixels.
    Place(list, *movie, 1, 8);
    const QImage image = RenderList(movie, list);
    EXPECT_TRUE(PixelNear(image, 10, 15, Qt::blue));   // first glyph: x 5..15, y 10..20
    EXPECT_TRUE(PixelNear(image, 17, 15, Qt::white));  // gap after its advance
    EXPECT_TRUE(PixelNear(image, 25, 15, Qt::blue));   // second glyph at 20
    EXPECT_TRUE(PixelNear(image, 40, 15, Qt::white));  // missing glyph: nothing, still advances
    EXPECT_TRUE(PixelNear(image, 55, 15, Qt::blue));   // fourth glyph at 50
}

TEST(Renderer, StageIsFittedKeepingItsAspectWithBackgroundBands) {
    auto movie = StageMovie(100, 50, {RectShape(1, 0, 0, 100 * kPx, 50 * kPx, {Solid(255, 0, 0)})});
    movie->backgroundColor = {0, 255, 0, 255};
    swf::DisplayList list;
    Place(list, *movie, 1, 1);
    const QImage image = RenderList(movie, list, QSize(200, 200));
    // Scale 2: the stage is 200x100, centred with 50 px bands above and below.
    EXPECT_TRUE(PixelNear(image, 100, 25, Qt::green));
    EXPECT_TRUE(PixelNear(image, 100, 100, Qt::red));
    // (2, 52) lies just inside the left edge and just below the top band, showing the stage spans
    // the full 200 px width.
    EXPECT_TRUE(PixelNear(image, 2, 52, Qt::red));
    EXPECT_TRUE(PixelNear(image, 100, 175, Qt::green));
}

}  // namespace
}  // namespace fw
