// What the renderer keeps from frame to frame (layer buffers, built shapes, pictures of shapes
// drawn before, the frame images it hands out) must never show through: a renderer that drew
// other frames before draws each frame as a fresh one does. Kept pictures are composited rather
// than drawn into the frame, which may round antialiased edges one or two levels differently;
// anything else (a stale picture, one at the wrong place or in the wrong colours) differs by far
// more.
#include <gtest/gtest.h>

#include <QPainter>

#include "flash/layer_pool.h"
#include "flash/shape_image_cache.h"
#include "tests/flash/render_test_support.h"

namespace fw {
namespace {

using test::PixelNear;
using test::Place;
using test::RectShape;
using test::Solid;
using test::StageMovie;

constexpr int kPx = 20;

swf::Matrix Moved(double x, double y, double scale = 1.0) {
    swf::Matrix m;
    m.scaleX = m.scaleY = scale;
    m.translateX = x * kPx;
    m.translateY = y * kPx;
    return m;
}

swf::FillStyle LinearGradient(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    swf::FillStyle fill;
    fill.type = swf::FillType::LinearGradient;
    fill.gradient.stops = {{0, {r, g, b, 255}}, {255, {b, r, g, 160}}};
    fill.matrix.scaleX = fill.matrix.scaleY = 40.0 * kPx / 32768.0;
    fill.matrix.translateX = fill.matrix.translateY = 20 * kPx;
    return fill;
}

swf::LineStyle Line(std::uint16_t width, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    swf::LineStyle line;
    line.width = width;
    line.color = {r, g, b, 255};
    return line;
}

// Wide strokes that reach past the outline: miter corners, and a width that follows the stage
// rather than the (shrunken) shape.
swf::LineStyle MiterLine() {
    swf::LineStyle line = Line(8 * kPx, 20, 120, 20);
    line.join = swf::JoinStyle::Miter;
    return line;
}
swf::LineStyle NonScalingLine() {
    swf::LineStyle line = Line(6 * kPx, 200, 0, 160);
    line.noHScale = line.noVScale = true;
    return line;
}

// A gradient rectangle turning into a larger one of other colours.
swf::MorphShape Morph(std::uint16_t id) {
    swf::MorphShape morph;
    morph.id = id;
    morph.startBounds = morph.startEdgeBounds = {0, 20 * kPx, 0, 20 * kPx};
    morph.endBounds = morph.endEdgeBounds = {0, 50 * kPx, 0, 30 * kPx};
    swf::MorphFillStyle fill;
    fill.type = swf::FillType::LinearGradient;
    fill.stops = {{0, 0, {255, 0, 0, 255}, {0, 0, 255, 255}},
                  {255, 255, {255, 255, 0, 255}, {0, 255, 0, 255}}};
    fill.startMatrix.scaleX = fill.startMatrix.scaleY = 20.0 * kPx / 32768.0;
    fill.endMatrix.scaleX = fill.endMatrix.scaleY = 50.0 * kPx / 32768.0;
    morph.fillStyles.push_back(fill);
    swf::StyleChangeRecord start;
    start.moveX = start.moveY = 0;
    start.fillStyle1 = 1u;
    swf::StyleChangeRecord end;
    end.moveX = end.moveY = 0;
    morph.startRecords = {
        start, swf::StraightEdgeRecord{20 * kPx, 0}, swf::StraightEdgeRecord{0, 20 * kPx},
        swf::StraightEdgeRecord{-20 * kPx, 0}, swf::StraightEdgeRecord{0, -20 * kPx}};
    morph.endRecords = {end, swf::StraightEdgeRecord{50 * kPx, 0},
                        swf::StraightEdgeRecord{0, 30 * kPx}, swf::StraightEdgeRecord{-50 * kPx, 0},
                        swf::StraightEdgeRecord{0, -30 * kPx}};
    return morph;
}

// A row of square glyphs, shifted and stretched by the text matrix.
std::vector<swf::Character> TextWithFont(std::uint16_t textId, std::uint16_t fontId) {
    swf::Font font;
    font.id = fontId;
    swf::Glyph glyph;
    glyph.shape = RectShape(0, 0, -1024, 700, 1024, {Solid(0, 0, 0)});
    font.glyphs.push_back(glyph);
    swf::Text text;
    text.id = textId;
    text.matrix.scaleX = 1.5;
    text.matrix.translateX = 3 * kPx;
    text.matrix.translateY = 2 * kPx;
    swf::TextRecord record;
    record.fontId = fontId;
    record.color = {180, 30, 30, 255};
    record.height = 6 * kPx;
    record.y = 8 * kPx;
    for (int i = 0; i < 12; ++i) record.glyphs.push_back({0, 5 * kPx});
    text.records.push_back(record);
    return {font, text};
}

// A frame of a small scene whose layout depends on `step`: moving solid shapes, a mask over a
// sprite whose children use blend modes (multiply, and erase inside a layer), and shapes that
// are worth keeping as pictures (gradients, wide strokes, a morph, a text, a sprite with a filter)
// that come back to the same places in later steps, some with other colour transforms, ratios or
// children, or as a mask.
swf::DisplayList Scene(const swf::Movie& movie, int step) {
    swf::DisplayList list;
    Place(list, movie, 1, 3, Moved(step * 7 % 50, 10 + step * 3, 1.0 + step * 0.1));
    swf::DisplayObject& backdrop = Place(list, movie, 2, 4, Moved(30, 5));
    if (step % 2) backdrop.colorTransform.greenMult = 60;
    swf::DisplayObject& mask =
        Place(list, movie, 3, step % 3 ? 1 : 6, Moved(5 + step % 2 * 20, step % 2 * 10));
    mask.clipDepth = 5;
    swf::DisplayObject& group = Place(list, movie, 4, 10, Moved(step * 5 % 20, step * 2));
    group.blendMode = 2;  // layer: erase below cuts into it
    group.state = std::make_unique<swf::TimelineState>();
    Place(group.state->displayList, movie, 1, 2);
    Place(group.state->displayList, movie, 2, 3, Moved(10, 10)).blendMode = 3;          // multiply
    Place(group.state->displayList, movie, 3, 1, Moved(20 + step, 20)).blendMode = 12;  // erase
    Place(group.state->displayList, movie, 4, 6, Moved(40, 30));
    swf::DisplayObject& tinted = Place(list, movie, 6, 2, Moved(60 - step * 6 % 50, 40, 0.5));
    tinted.colorTransform.redMult = 100;
    tinted.colorTransform.blueAdd = 90;
    tinted.colorTransform.alphaMult = 180;
    Place(list, movie, 7, 7, Moved(70, 50)).ratio = static_cast<std::uint16_t>(step % 3 * 30000);
    Place(list, movie, 8, 6,
          step % 2 ? Moved(80, 60) : Moved(5, 0));  // where the mask was at step 0
    Place(list, movie, 9, 11, Moved(90, 10, 0.25));
    swf::DisplayObject& text = Place(list, movie, 10, 12, Moved(2, 70));
    if (step % 2) text.colorTransform.blueAdd = 200;
    // A sprite with a glow, always at one place, whose children change with the step: its kept
    // filtered picture must follow them. They reach past the right edge of the stage, where the
    // glow still gathers from them.
    swf::DisplayObject& glowing = Place(list, movie, 11, 14, Moved(95, 15));
    swf::GlowFilter glow;
    glow.color = {0, 200, 60, 255};
    glow.blurX = glow.blurY = 5;
    glowing.filters = {glow};
    glowing.state = std::make_unique<swf::TimelineState>();
    swf::DisplayObject& inside =
        Place(glowing.state->displayList, movie, 1, step % 2 ? 3 : 6, Moved(step % 2 * 4, 0));
    if (step % 4 == 3) inside.colorTransform.redMult = 40;
    return list;
}

std::shared_ptr<swf::Movie> SceneMovie() {
    swf::Sprite sprite;
    sprite.id = 10;
    swf::Sprite glowing;
    glowing.id = 14;
    const auto text = TextWithFont(12, 13);
    return StageMovie(
        120, 90,
        {text[0], text[1], RectShape(1, 0, 0, 40 * kPx, 50 * kPx, {Solid(0, 0, 0)}),
         RectShape(2, 0, 0, 70 * kPx, 45 * kPx, {Solid(30, 160, 220)}),
         RectShape(3, 0, 0, 45 * kPx, 30 * kPx, {Solid(250, 200, 20, 200)}),
         RectShape(4, 0, 0, 60 * kPx, 40 * kPx, {LinearGradient(200, 40, 90)}),
         RectShape(6, 0, 0, 30 * kPx, 25 * kPx, {Solid(90, 20, 140, 120)}, {MiterLine()}, 1),
         RectShape(11, 0, 0, 40 * kPx, 40 * kPx, {}, {NonScalingLine()}, 1), Morph(7), sprite,
         glowing});
}

// Largest difference of any channel between two images of one size.
int MaxChannelDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

QImage Draw(MovieRenderer& renderer, const swf::DisplayList& list, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    renderer.Render(painter, list, size);
    painter.end();
    return image;
}

TEST(RendererReuse, LaterFramesMatchAFreshRenderer) {
    auto movie = SceneMovie();
    MovieRenderer reused(movie);
    for (const QSize size : {QSize(120, 90), QSize(317, 211), QSize(120, 90)}) {
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " step " << step);
            const swf::DisplayList list = Scene(*movie, step);
            MovieRenderer fresh(movie);
            const QImage expected = Draw(fresh, list, size);
            EXPECT_LE(MaxChannelDifference(Draw(reused, list, size), expected), 3);
        }
    }
}

TEST(RendererReuse, HeldFramesAreNotDrawnOver) {
    auto movie = StageMovie(30, 20, {});
    swf::Player player(movie);
    MovieRenderer renderer(movie);
    movie->backgroundColor = {255, 0, 0, 255};
    const QImage red = renderer.RenderFrame(player, QSize(30, 20));
    movie->backgroundColor = {0, 0, 255, 255};
    QImage blue = renderer.RenderFrame(player, QSize(30, 20));
    movie->backgroundColor = {0, 255, 0, 255};
    const QImage green = renderer.RenderFrame(player, QSize(30, 20));
    EXPECT_TRUE(PixelNear(red, 5, 5, Qt::red));
    EXPECT_TRUE(PixelNear(blue, 5, 5, Qt::blue));
    EXPECT_TRUE(PixelNear(green, 5, 5, Qt::green));
    EXPECT_EQ(green.format(), QImage::Format_RGB32);
    // A frame let go of may be drawn into again, at any size.
    blue = QImage();
    movie->backgroundColor = {0, 0, 0, 255};
    EXPECT_TRUE(PixelNear(renderer.RenderFrame(player, QSize(30, 20)), 29, 19, Qt::black));
    EXPECT_EQ(renderer.RenderFrame(player, QSize(7, 9)).size(), QSize(7, 9));
    EXPECT_TRUE(PixelNear(red, 5, 5, Qt::red));
    EXPECT_TRUE(PixelNear(green, 5, 5, Qt::green));
}

TEST(ShapeImageCache, KeepsPicturesOfShapesSeenBeforeWithinItsMemory) {
    ShapeImageCache::Key a;
    a.id = 1;
    a.transform = {1, 0, 0, 1, 10, 20};
    a.area = QSize(100, 100);
    ShapeImageCache::Key moved = a;
    moved.transform[4] = 11;
    ShapeImageCache::Key tinted = a;
    tinted.color[0] = 0.5;
    const QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);  // 400 bytes
    ShapeImageCache cache(1000);

    EXPECT_FALSE(cache.Find(a).worthKeeping);       // first sighting
    EXPECT_FALSE(cache.Store(moved, picture, {}));  // never asked for
    ASSERT_TRUE(cache.Find(a).worthKeeping);
    EXPECT_TRUE(cache.Store(a, picture, QPoint(3, 4)));
    const auto found = cache.Find(a);
    ASSERT_NE(found.image, nullptr);
    EXPECT_EQ(found.at, QPoint(3, 4));
    EXPECT_EQ(cache.Find(moved).image, nullptr);
    EXPECT_EQ(cache.Find(tinted).image, nullptr);

    // Full: pictures in use are not traded for new ones...
    ASSERT_TRUE(cache.Find(moved).worthKeeping);
    EXPECT_TRUE(cache.Store(moved, picture, {}));
    ASSERT_TRUE(cache.Find(tinted).worthKeeping);
    EXPECT_FALSE(cache.Store(tinted, picture, {}));
    EXPECT_EQ(cache.Bytes(), 800u);
    // ...but ones unused for a long time make room.
    for (int frame = 0; frame < 200; ++frame) {
        cache.NextFrame();
        ASSERT_NE(cache.Find(a).image, nullptr);
    }
    EXPECT_TRUE(cache.Store(tinted, picture, {}));
    EXPECT_EQ(cache.Pictures(), 2u);
    EXPECT_NE(cache.Find(a).image, nullptr);
    EXPECT_EQ(cache.Find(moved).image, nullptr);
    // A picture larger than half the memory is never kept.
    EXPECT_FALSE(cache.Reserve(600));
    // No memory: no pictures.
    cache.SetMaxBytes(0);
    EXPECT_EQ(cache.Pictures(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Find(a).image, nullptr);
    EXPECT_FALSE(cache.Reserve(1));
}

TEST(LayerPool, ReusedBuffersStartTransparentAndMayOutliveThePool) {
    QImage survivor;
    {
        LayerPool pool;
        EXPECT_TRUE(pool.Acquire(QSize(0, 5)).isNull());
        for (const QSize size : {QSize(64, 48), QSize(40, 40), QSize(64, 48), QSize(70, 50)}) {
            QImage layer = pool.Acquire(size);
            ASSERT_EQ(layer.size(), size);
            EXPECT_EQ(layer.format(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(layer.pixel(x, y), 0u) << x << "," << y;
            layer.fill(Qt::magenta);  // dirty it before it goes back
        }
        EXPECT_GT(pool.IdleBytes(), 0u);
        survivor = pool.Acquire(QSize(10, 10));
    }
    survivor.fill(Qt::cyan);
    EXPECT_EQ(survivor.pixelColor(9, 9), QColor(Qt::cyan));
}

}  // namespace
}  // namespace fw
