#include "movie_renderer.h"

#include <cmath>

#include "bitmap_decode.h"
#include "fill_brush.h"
#include "stage_fit.h"
#include "text_painter.h"

namespace fw {

namespace {

// Caches of per-frame variants (morph ratios, tinted bitmaps) are dropped when they grow past this.
constexpr std::size_t kMaxVariantCache = 512;

RenderColorTransform ToRender(const swf::ColorTransform &c) {
  return RenderColorTransform::FromTerms({c.redMult, c.greenMult, c.blueMult, c.alphaMult},
                                         {c.redAdd, c.greenAdd, c.blueAdd, c.alphaAdd});
}

void PrepareHints(QPainter &painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

}  // namespace

// Where one run of drawing goes: the painter and the pixel size of its device.
struct MovieRenderer::Target {
  QPainter &painter;
  QSize size;
};

MovieRenderer::MovieRenderer(std::shared_ptr<const swf::Movie> movie) : movie_(std::move(movie)) {}

void MovieRenderer::Render(QPainter &painter, const swf::DisplayList &list, QSize area) {
  const swf::Rect &frame = movie_->frameSize;
  const QTransform stage = ShowAllTransform(QRectF(frame.xMin, frame.yMin, frame.width(), frame.height()), area);
  stageScale_ = std::sqrt(std::abs(stage.determinant())) * 20.0;
  painter.save();
  PrepareHints(painter);
  painter.fillRect(QRect(QPoint(0, 0), area), ToQColor(movie_->backgroundColor));
  Target target{painter, area};
  DrawRange(target, list.begin(), list.end(), stage * painter.worldTransform(), RenderColorTransform{}, false, 0);
  painter.restore();
}

QImage MovieRenderer::RenderFrame(const swf::Player &player, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  QPainter painter(&image);
  Render(painter, player.displayList(), size);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB32);
}

void MovieRenderer::DrawRange(Target &target, Iter begin, Iter end, const QTransform &world,
                              const RenderColorTransform &cx, bool coverage, int nesting) {
  for (Iter it = begin; it != end;) {
    const swf::DisplayObject &object = it->second;
    ++it;
    if (object.isMask()) {
      Iter last = it;
      while (last != end && last->first <= object.clipDepth) ++last;
      DrawMasked(target, object, it, last, world, cx, coverage, nesting);
      it = last;
      continue;
    }
    DrawObject(target, object, world, cx, coverage, nesting);
  }
}

void MovieRenderer::DrawMasked(Target &target, const swf::DisplayObject &mask, Iter begin, Iter end,
                               const QTransform &world, const RenderColorTransform &cx, bool coverage, int nesting) {
  if (begin == end || !mask.visible) return;
  // The masked objects go to a layer of their own, which keeps only what the mask covers.
  QImage layer(target.size, QImage::Format_ARGB32_Premultiplied);
  QImage coverageImage(target.size, QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull() || coverageImage.isNull()) return;
  layer.fill(Qt::transparent);
  coverageImage.fill(Qt::transparent);
  {
    QPainter painter(&coverageImage);
    PrepareHints(painter);
    Target sub{painter, target.size};
    DrawObject(sub, mask, world, cx, true, nesting);
  }
  {
    QPainter painter(&layer);
    PrepareHints(painter);
    Target sub{painter, target.size};
    DrawRange(sub, begin, end, world, cx, coverage, nesting);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.resetTransform();
    painter.drawImage(0, 0, coverageImage);
  }
  target.painter.save();
  target.painter.resetTransform();
  target.painter.drawImage(0, 0, layer);
  target.painter.restore();
}

void MovieRenderer::DrawObject(Target &target, const swf::DisplayObject &object, const QTransform &parentWorld,
                               const RenderColorTransform &parentCx, bool coverage, int nesting) {
  if (!object.visible || !object.character || nesting > swf::kMaxNesting) return;
  const QTransform world = ToQTransform(object.matrix) * parentWorld;
  const RenderColorTransform cx = parentCx.Compose(ToRender(object.colorTransform));
  QPainter &painter = target.painter;
  painter.setWorldTransform(world);
  if (const auto *shape = object.as<swf::Shape>()) {
    PaintShape(painter, ShapeFor(*shape), EnvFor(cx, coverage));
  } else if (const auto *morph = object.as<swf::MorphShape>()) {
    PaintShape(painter, MorphFor(*morph, object.ratio), EnvFor(cx, coverage));
  } else if (const auto *text = object.as<swf::Text>()) {
    PaintStaticText(painter, *text, *movie_, cx, coverage,
                    [this](const swf::Font &font, std::uint32_t index) { return GlyphFor(font, index); });
  } else if (const auto *field = object.as<swf::EditText>()) {
    PaintEditText(painter, *field, *movie_, cx, coverage,
                  [this](const swf::Font &font, std::uint32_t index) { return GlyphFor(font, index); });
  } else if (const auto *bitmap = object.as<swf::Bitmap>()) {
    const QImage image = BitmapFor(bitmap->id, cx);
    if (!image.isNull()) {
      painter.setWorldTransform(QTransform::fromScale(20, 20) * world);
      if (coverage)
        painter.fillRect(QRectF(QPointF(0, 0), image.size()), Qt::white);
      else
        painter.drawImage(QPointF(0, 0), image);
    }
  } else if (object.as<swf::Sprite>() || object.as<swf::Button>()) {
    const swf::DisplayList &children = object.children();
    DrawRange(target, children.begin(), children.end(), world, cx, coverage, nesting + 1);
  }
}

PaintEnv MovieRenderer::EnvFor(const RenderColorTransform &cx, bool coverage) {
  PaintEnv env;
  env.cx = cx;
  env.coverage = coverage;
  env.bitmapSmoothingAllowed = movie_->version >= 8;
  env.stageScale = stageScale_;
  env.bitmap = [this](std::uint16_t id, const RenderColorTransform &t) { return BitmapFor(id, t); };
  return env;
}

const BuiltShape &MovieRenderer::ShapeFor(const swf::Shape &shape) {
  auto it = shapes_.find(shape.id);
  if (it == shapes_.end()) it = shapes_.emplace(shape.id, BuildShape(shape)).first;
  return it->second;
}

const BuiltShape &MovieRenderer::MorphFor(const swf::MorphShape &morph, std::uint16_t ratio) {
  const auto key = std::make_pair(morph.id, ratio);
  auto it = morphs_.find(key);
  if (it == morphs_.end()) {
    if (morphs_.size() >= kMaxVariantCache) morphs_.clear();
    it = morphs_.emplace(key, BuildShape(swf::interpolateMorph(morph, ratio))).first;
  }
  return it->second;
}

const BuiltShape *MovieRenderer::GlyphFor(const swf::Font &font, std::uint32_t index) {
  if (index >= font.glyphs.size()) return nullptr;
  const auto key = std::make_pair(font.id, index);
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) it = glyphs_.emplace(key, BuildShape(font.glyphs[index].shape)).first;
  return &it->second;
}

QImage MovieRenderer::BitmapFor(std::uint16_t id, const RenderColorTransform &cx) {
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) {
    const auto *bitmap = movie_->find<swf::Bitmap>(id);
    it = bitmaps_.emplace(id, bitmap ? DecodeBitmap(*bitmap) : QImage()).first;
  }
  if (it->second.isNull() || cx.IsIdentity()) return it->second;
  const auto key = std::make_tuple(id, cx.mult, cx.add);
  auto tinted = tintedBitmaps_.find(key);
  if (tinted == tintedBitmaps_.end()) {
    if (tintedBitmaps_.size() >= kMaxVariantCache) tintedBitmaps_.clear();
    tinted = tintedBitmaps_.emplace(key, cx.Apply(it->second)).first;
  }
  return tinted->second;
}

}  // namespace fw
