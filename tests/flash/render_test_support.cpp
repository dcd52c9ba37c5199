/*
 * Builds the fixtures the renderer tests share: rectangle shapes in twips, solid fills, a movie
 * whose dictionary holds given characters, display objects placed at a depth, a rendered image of
 * a display list, and a gtest check of one pixel's colour. A test builds its characters with
 * RectShape and Solid and passes them to StageMovie. It then fills a DisplayList with Place
 * against that movie, draws it with RenderList and checks pixels with PixelNear.
 */
#include <gtest/gtest.h>

#include "tests/flash/render_test_support.h"

#include <QPainter>

namespace fw::test {

swf::Shape RectShape(std::uint16_t id, int x, int y, int w, int h,
                     std::vector<swf::FillStyle> fills, std::vector<swf::LineStyle> lines,
                     std::uint32_t line) {
    swf::Shape shape;
    shape.id = id;
    shape.version = 3;
    // The bounds hold x-min, x-max, y-min, y-max, the same order StageMovie uses for the frame
    // size.
    shape.bounds = {x, x + w, y, y + h};
    shape.edgeBounds = shape.bounds;
    shape.fillStyles = std::move(fills);
    shape.lineStyles = std::move(lines);
    swf::StyleChangeRecord start;
    start.moveX = x;
    start.moveY = y;
    // Fill style indices count from 1, and 0 means none, so a shape given no fills draws only its
    // outline; only the first fill is ever used.
    start.fillStyle1 = shape.fillStyles.empty() ? 0u : 1u;
    start.lineStyle = line;
    shape.records.push_back(start);
    // Four relative edges go round the rectangle from (x, y) and close where they began: for w = h
    // = 400 from (210, 210) they visit (610, 210), (610, 610) and (210, 610), then return to the
    // start.
    shape.records.push_back(swf::StraightEdgeRecord{w, 0});
    shape.records.push_back(swf::StraightEdgeRecord{0, h});
    shape.records.push_back(swf::StraightEdgeRecord{-w, 0});
    shape.records.push_back(swf::StraightEdgeRecord{0, -h});
    return shape;
}

swf::FillStyle Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    swf::FillStyle fill;
    fill.type = swf::FillType::Solid;
    fill.color = {r, g, b, a};
    return fill;
}

std::shared_ptr<swf::Movie> StageMovie(int w, int h, std::vector<swf::Character> characters) {
    auto movie = std::make_shared<swf::Movie>();
    movie->version = 10;
    // Sizes are in twips, 20 per pixel, so StageMovie(100, 100) spans 0..2000 on each axis.
    movie->frameSize = {0, w * 20, 0, h * 20};
    // The rate is 8.8 fixed point: 24 * 256 is 24 frames per second.
    movie->frameRateRaw = 24 * 256;
    for (auto& c : characters) {
        // Every character variant has an id field, and that id is the dictionary key.
        const std::uint16_t id = std::visit([](const auto& v) { return v.id; }, c);
        movie->dictionary.emplace(id, std::move(c));
    }
    return movie;
}

swf::DisplayObject& Place(swf::DisplayList& list, const swf::Movie& movie, std::uint16_t depth,
                          std::uint16_t id, swf::Matrix matrix) {
    // Only the fields set below are written, so placing again at a used depth keeps settings such
    // as clipDepth or colorTransform.
    swf::DisplayObject& object = list[depth];
    object.depth = depth;
    object.characterId = id;
    object.character = movie.FindCharacter(id);
    object.matrix = matrix;
    return object;
}

QImage RenderList(const std::shared_ptr<swf::Movie>& movie, const swf::DisplayList& list,
                  QSize size) {
    // A default QSize is invalid, so the stage size in pixels (twips / 20) is used instead.
    if (!size.isValid())
        size = QSize(movie->frameSize.Width() / 20, movie->frameSize.Height() / 20);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    MovieRenderer renderer(movie);
    renderer.Render(painter, list, size);
    painter.end();
    // Converting to RGB32 drops alpha, which PixelNear ignores anyway.
    return image.convertToFormat(QImage::Format_RGB32);
}

::testing::AssertionResult PixelNear(const QImage& image, int x, int y, QColor expected,
                                     int tolerance) {
    const QColor got = image.pixelColor(x, y);
    // Each colour channel must lie within the tolerance, inclusive: with 3, a reading of 252
    // matches 255 but 251 does not.
    if (std::abs(got.red() - expected.red()) <= tolerance &&
        std::abs(got.green() - expected.green()) <= tolerance &&
        std::abs(got.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << "," << y << ") is " << got.name().toStdString() << ", expected "
           << expected.name().toStdString();
}

}  // namespace fw::test
