#pragma once
// Draws the display tree of a playing SWF movie with QPainter: the stage fitted "show all" into
// the target, the background colour around and under it, antialiased. Keeps per-movie caches of
// decoded bitmaps and built shape paths, so a renderer lives as long as its movie.

#include <QImage>
#include <QPainter>

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "render_color.h"
#include "shape_painter.h"
#include "swf/movie.h"
#include "swf/player.h"

namespace fw {

class MovieRenderer {
 public:
  explicit MovieRenderer(std::shared_ptr<const swf::Movie> movie);

  // Fills `area` (device pixels from the painter's origin) with the background and draws the
  // display list fitted into it. The painter must paint on a raster device (a QImage).
  void Render(QPainter &painter, const swf::DisplayList &list, QSize area);

  // The current frame of `player` as an opaque image of `size` pixels.
  QImage RenderFrame(const swf::Player &player, QSize size);

  const swf::Movie &movie() const { return *movie_; }

 private:
  struct Target;
  using Iter = swf::DisplayList::const_iterator;

  void DrawRange(Target &target, Iter begin, Iter end, const QTransform &world, const RenderColorTransform &cx,
                 bool coverage, int nesting);
  void DrawObject(Target &target, const swf::DisplayObject &object, const QTransform &world,
                  const RenderColorTransform &cx, bool coverage, int nesting);
  void DrawCharacter(Target &target, const swf::DisplayObject &object, const QTransform &world,
                     const RenderColorTransform &cx, bool coverage, int nesting);

  // Device pixels the object can touch (empty when it draws nothing).
  QRect DeviceBounds(const swf::DisplayObject &object, const QTransform &parentWorld, int nesting) const;
  QRectF CharacterBounds(const swf::DisplayObject &object, const QTransform &world, int nesting) const;

  const BuiltShape &ShapeFor(const swf::Shape &shape);
  const BuiltShape &MorphFor(const swf::MorphShape &morph, std::uint16_t ratio);
  const BuiltShape *GlyphFor(const swf::Font &font, std::uint32_t index);
  QImage BitmapFor(std::uint16_t id, const RenderColorTransform &cx, int level = 0);
  PaintEnv EnvFor(const RenderColorTransform &cx, bool coverage);

  std::shared_ptr<const swf::Movie> movie_;
  double stageScale_ = 1.0;
  std::unordered_map<std::uint16_t, BuiltShape> shapes_;
  std::map<std::pair<std::uint16_t, std::uint16_t>, BuiltShape> morphs_;
  std::map<std::pair<std::uint16_t, std::uint32_t>, BuiltShape> glyphs_;
  std::unordered_map<std::uint16_t, QImage> bitmaps_;
  std::map<std::tuple<std::uint16_t, std::array<double, 4>, std::array<double, 4>, int>, QImage> bitmapVariants_;
};

}  // namespace fw
