#include "movie_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bitmap_decode.h"
#include "fill_brush.h"
#include "stage_fit.h"
#include "text_painter.h"

namespace fw {

namespace {

// Caches of per-frame variants (morph ratios, tinted bitmaps) are dropped when they grow past this.
constexpr std::size_t kMaxVariantCache = 512;
// Each active mask and each blend layer holds an image of the whole target; damaged files could
// stack thousands. Masks beyond this many at once are ignored; deeper blend layers draw
// normally.
constexpr std::size_t kMaxActiveMasks = 32;
constexpr int kMaxBlendNesting = 16;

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
  bool blendLayer = false;  // the layer of an object with a blend mode: alpha and erase apply here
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
  // Active masks in the order they were placed, each with its coverage already intersected with
  // the masks active when it came. Objects are drawn clipped by the newest active mask; runs of
  // objects under the same mask share one layer.
  struct ActiveMask {
    std::uint16_t clipDepth;
    QImage coverage;
  };
  std::vector<ActiveMask> masks;
  QImage layer;
  bool layerOpen = false;
  auto flush = [&] {
    if (!layerOpen) return;
    layerOpen = false;
    {
      QPainter painter(&layer);
      painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      painter.drawImage(0, 0, masks.back().coverage);
    }
    target.painter.save();
    target.painter.resetTransform();
    target.painter.drawImage(0, 0, layer);
    target.painter.restore();
  };
  for (Iter it = begin; it != end; ++it) {
    const swf::DisplayObject &object = it->second;
    if (std::any_of(masks.begin(), masks.end(), [&](const ActiveMask &m) { return m.clipDepth < it->first; })) {
      flush();
      std::erase_if(masks, [&](const ActiveMask &m) { return m.clipDepth < it->first; });
    }
    if (object.isMask()) {
      flush();
      QImage maskCoverage(masks.size() < kMaxActiveMasks ? target.size : QSize(), QImage::Format_ARGB32_Premultiplied);
      if (maskCoverage.isNull()) continue;
      maskCoverage.fill(Qt::transparent);
      {
        QPainter painter(&maskCoverage);
        PrepareHints(painter);
        Target sub{painter, target.size};
        DrawObject(sub, object, world, cx, true, nesting);
        if (!masks.empty()) {
          painter.resetTransform();
          painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
          painter.drawImage(0, 0, masks.back().coverage);
        }
      }
      masks.push_back({object.clipDepth, std::move(maskCoverage)});
      continue;
    }
    if (masks.empty()) {
      DrawObject(target, object, world, cx, coverage, nesting);
      continue;
    }
    if (!layerOpen) {
      layer = QImage(target.size, QImage::Format_ARGB32_Premultiplied);
      if (layer.isNull()) continue;
      layer.fill(Qt::transparent);
      layerOpen = true;
    }
    QPainter painter(&layer);
    PrepareHints(painter);
    Target sub{painter, target.size, target.blendLayer};
    DrawObject(sub, object, world, cx, coverage, nesting);
  }
  flush();
}

namespace {

enum BlendMode : std::uint8_t { kLayer = 2, kMultiply, kScreen, kLighten, kDarken, kDifference, kAdd, kSubtract,
                                 kInvert, kAlpha, kErase, kOverlay, kHardLight };

// How an object drawn with `mode` joins what lies under it; nullopt draws it normally.
std::optional<QPainter::CompositionMode> CompositionFor(std::uint8_t mode, bool insideLayer) {
  switch (mode) {
    case kLayer: return QPainter::CompositionMode_SourceOver;
    case kMultiply: return QPainter::CompositionMode_Multiply;
    case kScreen: return QPainter::CompositionMode_Screen;
    case kLighten: return QPainter::CompositionMode_Lighten;
    case kDarken: return QPainter::CompositionMode_Darken;
    case kDifference: return QPainter::CompositionMode_Difference;
    case kAdd: return QPainter::CompositionMode_Plus;
    case kOverlay: return QPainter::CompositionMode_Overlay;
    case kHardLight: return QPainter::CompositionMode_HardLight;
    // Alpha and erase cut into the layer of an ancestor with a blend mode; elsewhere they are
    // drawn normally.
    case kAlpha:
      return insideLayer ? std::optional(QPainter::CompositionMode_DestinationIn) : std::nullopt;
    case kErase:
      return insideLayer ? std::optional(QPainter::CompositionMode_DestinationOut) : std::nullopt;
    default: return std::nullopt;  // normal; subtract and invert are drawn normally too
  }
}

}  // namespace

void MovieRenderer::DrawObject(Target &target, const swf::DisplayObject &object, const QTransform &parentWorld,
                               const RenderColorTransform &parentCx, bool coverage, int nesting) {
  if (!object.visible || !object.character || nesting > swf::kMaxNesting) return;
  const auto composition =
      coverage || nesting > kMaxBlendNesting ? std::nullopt : CompositionFor(object.blendMode, target.blendLayer);
  if (!composition) {
    DrawCharacter(target, object, parentWorld, parentCx, coverage, nesting);
    return;
  }
  // Draw the object into a layer of its own, then join the layer to what lies under it.
  QImage layer(target.size, QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return;
  layer.fill(Qt::transparent);
  {
    QPainter painter(&layer);
    PrepareHints(painter);
    Target sub{painter, target.size, true};
    DrawCharacter(sub, object, parentWorld, parentCx, coverage, nesting);
  }
  target.painter.save();
  target.painter.resetTransform();
  target.painter.setCompositionMode(*composition);
  target.painter.drawImage(0, 0, layer);
  target.painter.restore();
}

void MovieRenderer::DrawCharacter(Target &target, const swf::DisplayObject &object, const QTransform &parentWorld,
                                  const RenderColorTransform &parentCx, bool coverage, int nesting) {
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
  env.bitmap = [this](std::uint16_t id, const RenderColorTransform &t, int level) { return BitmapFor(id, t, level); };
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

QImage MovieRenderer::BitmapFor(std::uint16_t id, const RenderColorTransform &cx, int level) {
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) {
    const auto *bitmap = movie_->find<swf::Bitmap>(id);
    it = bitmaps_.emplace(id, bitmap ? DecodeBitmap(*bitmap) : QImage()).first;
  }
  if (it->second.isNull() || (cx.IsIdentity() && level == 0)) return it->second;
  const auto key = std::make_tuple(id, cx.mult, cx.add, level);
  auto variant = bitmapVariants_.find(key);
  if (variant == bitmapVariants_.end()) {
    if (bitmapVariants_.size() >= kMaxVariantCache) bitmapVariants_.clear();
    QImage image = level == 0 ? cx.Apply(it->second) : BitmapFor(id, cx, level - 1);
    if (level > 0)
      image = image.scaled(std::max(1, (image.width() + 1) / 2), std::max(1, (image.height() + 1) / 2),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    variant = bitmapVariants_.emplace(key, std::move(image)).first;
  }
  return variant->second;
}

}  // namespace fw
