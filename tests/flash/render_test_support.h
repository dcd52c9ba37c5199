#pragma once
// Hand-built shapes and display lists for rendering tests, and pixel helpers.
#include <QImage>

#include <memory>

#include "flash/movie_renderer.h"
#include "flash/swf/movie.h"
#include "flash/swf/player.h"

namespace fw::test {

// A rectangle outline of fill style 1 (and line style `line`, 0 for none), twips.
swf::Shape RectShape(std::uint16_t id, int x, int y, int w, int h,
                     std::vector<swf::FillStyle> fills, std::vector<swf::LineStyle> lines = {},
                     std::uint32_t line = 0);

swf::FillStyle Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

// A movie of `w` x `h` pixels on a white stage, holding the given characters.
std::shared_ptr<swf::Movie> StageMovie(int w, int h, std::vector<swf::Character> characters);

// Places `id` at `depth` of `list`.
swf::DisplayObject& Place(swf::DisplayList& list, const swf::Movie& movie, std::uint16_t depth,
                          std::uint16_t id, swf::Matrix matrix = {});

// Renders `list` at the stage size of `movie` (or `size`).
QImage RenderList(const std::shared_ptr<swf::Movie>& movie, const swf::DisplayList& list,
                  QSize size = {});

// True when every channel of the pixel is within `tolerance` of `expected`.
::testing::AssertionResult PixelNear(const QImage& image, int x, int y, QColor expected,
                                     int tolerance = 3);

}  // namespace fw::test
