#include "flash/movie_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "flash/bitmap_decode.h"
#include "flash/blend_pixels.h"
#include "flash/display_signature.h"
#include "flash/drawing_shape.h"
#include "flash/fill_brush.h"
#include "flash/filter_effects.h"
#include "flash/stage_fit.h"
#include "flash/text_painter.h"

namespace fw {

namespace {

// Caches of per-frame variants (morph ratios, tinted bitmaps) are dropped when they grow past this.
constexpr std::size_t kMaxVariantCache = 512;
// Each active mask and each blend layer holds an image of the whole target; damaged files could
// stack thousands. Masks beyond this many at once are ignored; deeper blend layers draw
// normally.
constexpr std::size_t kMaxActiveMasks = 32;
constexpr int kMaxBlendNesting = 16;

// Shapes of only solid fills, and static texts, are kept as pictures from this many path
// elements on.
constexpr qsizetype kCacheFromPathElements = 48;
// ShapeImageCache::Key::kind of shapes, morphs and static texts.
constexpr std::uint8_t kShapeKind = 1;
constexpr std::uint8_t kMorphKind = 2;
constexpr std::uint8_t kTextKind = 3;
constexpr std::uint8_t kFilteredKind = 4;  // an object with filters, its whole subtree
constexpr std::uint8_t kDrawingKind = 5;   // what scripts drew into a clip, by its serial
// Clips whose drawings are kept built.
constexpr std::size_t kMaxDrawings = 4096;

// Clips: sprites, and the empty clips scripts create (no character, a timeline of their own).
bool IsClip(const swf::DisplayObject& object) {
    return object.As<swf::Sprite>() || (!object.character && object.state);
}

ShapeImageCache::Key PictureName(std::uint8_t kind, std::uint16_t id, std::uint16_t ratio = 0) {
    ShapeImageCache::Key key;
    key.kind = kind;
    key.id = id;
    key.ratio = ratio;
    return key;
}

std::uint64_t SignatureHash(const DisplaySignature& words) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::uint64_t w : words) hash = (hash ^ w) * 0x100000001b3ULL;
    return hash;
}

// Whole device pixels touched by drawing inside `bounds` (device pixels); empty for none.
QRect DeviceRect(const QRectF& bounds) {
    constexpr double kFar = 1e7;  // keeps damaged coordinates inside int range
    const QRectF inside = bounds & QRectF(-kFar, -kFar, 2 * kFar, 2 * kFar);
    if (inside.isEmpty()) return {};
    // Antialiased edges and one-pixel hairlines reach a little past the outlines.
    return inside.adjusted(-2, -2, 2, 2).toAlignedRect();
}

RenderColorTransform ToRender(const swf::ColorTransform& c) {
    return RenderColorTransform::FromTerms({c.redMult, c.greenMult, c.blueMult, c.alphaMult},
                                           {c.redAdd, c.greenAdd, c.blueAdd, c.alphaAdd});
}

void PrepareHints(QPainter& painter, RenderQuality quality) {
    const bool smooth = quality != RenderQuality::Low;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
}

}  // namespace

// Where one run of drawing goes: a painter on an image that holds `rect` of the device (layers
// for masks and blend modes cover only the part they need).
struct MovieRenderer::Target {
    QPainter& painter;
    QRect rect;
    bool blendLayer =
        false;  // the layer of an object with a blend mode: alpha and erase apply here
    // False inside the layer of an object with filters: pictures are cut to the frame, and the
    // filters reach past it. The filtered layer itself is kept instead.
    bool keepPictures = true;

    // Device transform `world` as this target's painter needs it.
    QTransform Local(const QTransform& world) const {
        return world * QTransform::fromTranslate(-rect.x(), -rect.y());
    }
    // Draws `layer`, which holds `layerRect` of the device, onto this target.
    void Composite(const QImage& layer, const QRect& layerRect, const LayerBlend& blend) {
        if (blend.pixels && painter.device()->devType() == QInternal::Image) {
            BlendPixels(*static_cast<QImage*>(painter.device()),
                        layerRect.topLeft() - rect.topLeft(), layer, *blend.pixels);
            return;
        }
        Composite(layer, layerRect, blend.mode);
    }
    void Composite(const QImage& layer, const QRect& layerRect, QPainter::CompositionMode mode) {
        painter.save();
        painter.resetTransform();
        painter.setCompositionMode(mode);
        painter.drawImage(layerRect.topLeft() - rect.topLeft(), layer);
        painter.restore();
    }
};

MovieRenderer::MovieRenderer(std::shared_ptr<const swf::Movie> movie) : movie_(std::move(movie)) {}

void MovieRenderer::Render(QPainter& painter, const swf::DisplayList& list, QSize area,
                           const swf::DisplayObject* root) {
    const swf::Rect& frame = movie_->frameSize;
    const QTransform stage =
        ShowAllTransform(QRectF(frame.xMin, frame.yMin, frame.Width(), frame.Height()), area);
    stageScale_ = std::sqrt(std::abs(stage.determinant())) * 20.0;
    area_ = area;
    shapeImages_.NextFrame();
    painter.save();
    PrepareHints(painter, quality_);
    painter.fillRect(QRect(QPoint(0, 0), area), ToQColor(movie_->backgroundColor));
    Target target{painter, QRect(QPoint(0, 0), area)};
    const QTransform world = stage * painter.worldTransform();
    if (root) DrawDrawing(target, *root, world, {}, false);
    DrawRange(target, list.begin(), list.end(), world, RenderColorTransform{}, false, 0);
    painter.restore();
}

void MovieRenderer::SetQuality(RenderQuality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    shapeImages_.Clear();  // its pictures were drawn at the old quality
}

QImage MovieRenderer::RenderFrame(const swf::Player& player, QSize size) {
    // The background is opaque, so the frame is drawn straight into its opaque format. A frame
    // the caller has let go of is drawn into again rather than allocated anew.
    auto reusable = std::find_if(frames_.begin(), frames_.end(), [&](const QImage& f) {
        return f.size() == size && f.isDetached();
    });
    if (reusable == frames_.end()) {
        reusable = std::find_if(frames_.begin(), frames_.end(),
                                [](const QImage& f) { return !f.isDetached(); });
        if (reusable == frames_.end()) reusable = frames_.begin();
        *reusable = QImage(size, QImage::Format_RGB32);
    }
    QImage& image = *reusable;
    if (image.isNull()) return image;
    SetQuality(static_cast<RenderQuality>(std::clamp(player.Quality(), 0, 3)));
    {
        QPainter painter(&image);
        Render(painter, player.GetDisplayList(), size, player.RootState().object);
    }
    return image;
}

QImage MovieRenderer::LayerImage(const QRect& rect) {
    return rect.isEmpty() ? QImage() : layers_.Acquire(rect.size());
}

void MovieRenderer::DrawRange(Target& target, Iter begin, Iter end, const QTransform& world,
                              const RenderColorTransform& cx, bool coverage, int nesting) {
    // Active masks in the order they were placed, each with its coverage already intersected with
    // the masks active when it came. Objects are drawn clipped by the newest active mask; runs of
    // objects under the same mask share one layer.
    // Coverages and layers hold only the device rectangle the mask can cover.
    struct ActiveMask {
        std::uint16_t clipDepth;
        QImage coverage;
        QRect rect;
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
        target.Composite(layer, masks.back().rect, QPainter::CompositionMode_SourceOver);
    };
    for (Iter it = begin; it != end; ++it) {
        const swf::DisplayObject& object = it->second;
        if (std::any_of(masks.begin(), masks.end(),
                        [&](const ActiveMask& m) { return m.clipDepth < it->first; })) {
            flush();
            std::erase_if(masks, [&](const ActiveMask& m) { return m.clipDepth < it->first; });
        }
        if (object.IsMask()) {
            flush();
            if (masks.size() >= kMaxActiveMasks) continue;
            QRect rect = DeviceBounds(object, world, nesting) &
                         (masks.empty() ? target.rect : masks.back().rect);
            QImage maskCoverage = LayerImage(rect);
            if (maskCoverage.isNull()) {
                rect = QRect();  // covers nothing: what it masks stays hidden
            } else {
                QPainter painter(&maskCoverage);
                PrepareHints(painter, quality_);
                Target sub{painter, rect, false, target.keepPictures};
                DrawObject(sub, object, world, cx, true, nesting);
                if (!masks.empty()) {
                    painter.resetTransform();
                    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    painter.drawImage(masks.back().rect.topLeft() - rect.topLeft(),
                                      masks.back().coverage);
                }
            }
            masks.push_back({object.clipDepth, std::move(maskCoverage), rect});
            continue;
        }
        if (masks.empty()) {
            DrawObject(target, object, world, cx, coverage, nesting);
            continue;
        }
        if (!layerOpen) {
            layer = LayerImage(masks.back().rect);
            if (layer.isNull()) continue;
            layerOpen = true;
        }
        QPainter painter(&layer);
        PrepareHints(painter, quality_);
        Target sub{painter, masks.back().rect, target.blendLayer, target.keepPictures};
        DrawObject(sub, object, world, cx, coverage, nesting);
    }
    flush();
}

namespace {

enum BlendMode : std::uint8_t {
    kLayer = 2,
    kMultiply,
    kScreen,
    kLighten,
    kDarken,
    kDifference,
    kAdd,
    kSubtract,
    kInvert,
    kAlpha,
    kErase,
    kOverlay,
    kHardLight
};

// How an object drawn with `mode` joins what lies under it; nullopt draws it normally.
std::optional<LayerBlend> CompositionFor(std::uint8_t mode) {
    auto painted = [](QPainter::CompositionMode m) { return std::optional(LayerBlend{m, {}}); };
    auto looped = [](PixelBlend b) {
        return std::optional(LayerBlend{QPainter::CompositionMode_SourceOver, b});
    };
    switch (mode) {
    case kLayer:
        return painted(QPainter::CompositionMode_SourceOver);
    case kMultiply:
        return painted(QPainter::CompositionMode_Multiply);
    case kScreen:
        return painted(QPainter::CompositionMode_Screen);
    case kLighten:
        return painted(QPainter::CompositionMode_Lighten);
    case kDarken:
        return painted(QPainter::CompositionMode_Darken);
    case kDifference:
        return painted(QPainter::CompositionMode_Difference);
    case kAdd:
        return looped(PixelBlend::Add);
    case kSubtract:
        return looped(PixelBlend::Subtract);
    case kInvert:
        return looped(PixelBlend::Invert);
    case kOverlay:
        return painted(QPainter::CompositionMode_Overlay);
    case kHardLight:
        return painted(QPainter::CompositionMode_HardLight);
    case kAlpha:
        return painted(QPainter::CompositionMode_DestinationIn);
    case kErase:
        return painted(QPainter::CompositionMode_DestinationOut);
    default:
        return std::nullopt;
    }
}

// Alpha and erase edit the alpha of the layer they are drawn into (of an ancestor with a blend
// mode or filters); on the opaque stage they show nothing, not even the object.
bool EditsLayerAlpha(std::uint8_t mode) {
    return mode == kAlpha || mode == kErase;
}

}  // namespace

void MovieRenderer::DrawObject(Target& target, const swf::DisplayObject& object,
                               const QTransform& parentWorld, const RenderColorTransform& parentCx,
                               bool coverage, int nesting) {
    if (!object.visible || (!object.character && !IsClip(object)) || nesting > swf::kMaxNesting)
        return;
    if (!coverage && EditsLayerAlpha(object.blendMode) && !target.blendLayer) return;
    auto composition =
        coverage || nesting > kMaxBlendNesting ? std::nullopt : CompositionFor(object.blendMode);
    // A cached object is flattened on its own like a layer: its children's alpha and erase act on
    // it.
    if (!composition && !coverage && nesting <= kMaxBlendNesting &&
        (object.cacheAsBitmap || object.opaqueBackground))
        composition = LayerBlend{};
    const RenderColorTransform cx = parentCx.Compose(ToRender(object.colorTransform));
    if (!coverage && !object.filters.empty() && nesting <= kMaxBlendNesting &&
        DrawFiltered(target, object, parentWorld, cx, nesting, composition))
        return;
    if (!composition) {
        DrawCharacter(target, object, parentWorld, cx, coverage, nesting);
        return;
    }
    // Draw the object into a layer of its own, then join the layer to what lies under it. Alpha
    // keeps what lies under the object's bounds only where the object covers it; outside its
    // bounds the target stays as it is.
    const QRect rect = DeviceBounds(object, parentWorld, nesting) & target.rect;
    QImage layer = LayerImage(rect);
    if (layer.isNull()) return;
    {
        QPainter painter(&layer);
        PrepareHints(painter, quality_);
        if (object.opaqueBackground) {
            swf::Rgba fill = *object.opaqueBackground;
            fill.a = 255;
            const QRectF bounds =
                ContentBounds(object, ToQTransform(object.matrix) * parentWorld, nesting);
            painter.fillRect(bounds.translated(-rect.topLeft()), cx.Apply(ToQColor(fill)));
        }
        Target sub{painter, rect, true, target.keepPictures};
        DrawCharacter(sub, object, parentWorld, cx, coverage, nesting);
    }
    target.Composite(layer, rect, *composition);
}

bool MovieRenderer::DrawFiltered(Target& target, const swf::DisplayObject& object,
                                 const QTransform& parentWorld, const RenderColorTransform& cx,
                                 int nesting, const std::optional<LayerBlend>& composition) {
    // The object alone in device pixels, without colour transforms, with room around it for what
    // the filters add; parts too far outside the target to reach it are left out.
    const QMargins growth = FilterGrowth(object.filters, stageScale_);
    const QTransform world = ToQTransform(object.matrix) * parentWorld;
    const QRect content =
        DeviceRect(ContentBounds(object, world, nesting)) & target.rect.marginsAdded(growth);
    if (content.isEmpty()) return true;
    const QRect rect = content.marginsAdded(growth);
    // Beyond the reference player's largest filter bitmap the object is drawn plainly.
    const bool fits = movie_->version >= 10
                          ? rect.width() <= 8191 && rect.height() <= 8191 &&
                                static_cast<qint64>(rect.width()) * rect.height() <= 16777215
                          : rect.width() <= 2880 && rect.height() <= 2880;
    // Damaged files can ask for hundreds of many-pass filters on a large bitmap.
    constexpr double kMaxFilterWork = 1e9;
    if (!fits || FilterWork(object.filters) * rect.width() * rect.height() > kMaxFilterWork)
        return false;
    // The filtered picture of an object drawn again unchanged at the same place (still artwork,
    // looping animation) is kept: filtering costs passes over every pixel of the layer.
    ShapeImageCache::Key key = PictureName(kFilteredKind, object.characterId, object.ratio);
    key.transform = {world.m11(), world.m12(), world.m21(), world.m22(), world.dx(), world.dy()};
    key.area = area_;
    DisplaySignature signature = {
        static_cast<std::uint64_t>(rect.x()),     static_cast<std::uint64_t>(rect.y()),
        static_cast<std::uint64_t>(rect.width()), static_cast<std::uint64_t>(rect.height()),
        static_cast<std::uint64_t>(nesting),      std::bit_cast<std::uint64_t>(stageScale_)};
    AppendFilterSignature(object.filters, signature);
    const bool keepable = AppendContentSignature(object, signature);
    ShapeImageCache::Found found;
    if (keepable) {
        key.contentHash = SignatureHash(signature);
        found = shapeImages_.Find(key, signature);
    }
    QImage layer;
    if (found.image && found.at == rect.topLeft() && found.image->size() == rect.size()) {
        layer = *found.image;
    } else {
        layer = LayerImage(rect);
        if (layer.isNull()) return false;
        {
            QPainter painter(&layer);
            PrepareHints(painter, quality_);
            Target sub{painter, rect, true, false};
            DrawCharacter(sub, object, parentWorld, RenderColorTransform{}, false, nesting);
        }
        ApplyFilters(layer, object.filters, stageScale_);
        if (found.worthKeeping)
            shapeImages_.Store(key, layer, rect.topLeft(), std::move(signature));
    }
    // The colour transform fades and tints the effects with the object.
    if (!cx.IsIdentity()) layer = cx.Apply(layer);
    target.Composite(layer, rect, composition.value_or(LayerBlend{}));
    return true;
}

void MovieRenderer::DrawCharacter(Target& target, const swf::DisplayObject& object,
                                  const QTransform& parentWorld, const RenderColorTransform& cx,
                                  bool coverage, int nesting) {
    const QTransform world = ToQTransform(object.matrix) * parentWorld;
    QPainter& painter = target.painter;
    painter.setWorldTransform(target.Local(world));
    const GlyphLookup glyphs = [this](const swf::Font& font, std::uint32_t index) {
        return GlyphFor(font, index);
    };
    if (const auto* shape = object.As<swf::Shape>()) {
        DrawShape(target, ShapeFor(*shape), PictureName(kShapeKind, shape->id), world, cx, coverage,
                  EnvFor(cx, coverage));
    } else if (const auto* morph = object.As<swf::MorphShape>()) {
        DrawShape(target, MorphFor(*morph, object.ratio),
                  PictureName(kMorphKind, morph->id, object.ratio), world, cx, coverage,
                  EnvFor(cx, coverage));
    } else if (const auto* text = object.As<swf::Text>()) {
        auto measure = textMeasures_.find(text->id);
        if (measure == textMeasures_.end())
            measure =
                textMeasures_.emplace(text->id, MeasureStaticText(*text, *movie_, glyphs)).first;
        DrawKept(target, PictureName(kTextKind, text->id), measure->second.extent,
                 measure->second.pathElements >= kCacheFromPathElements, world, cx, coverage,
                 [&](QPainter& p) { PaintStaticText(p, *text, *movie_, cx, coverage, glyphs); });
    } else if (const auto* field = object.As<swf::EditText>()) {
        PaintEditText(painter, *field, *movie_, cx, coverage, glyphs);
    } else if (const auto* bitmap = object.As<swf::Bitmap>()) {
        const QImage image = BitmapFor(bitmap->id, cx);
        if (!image.isNull()) {
            painter.setWorldTransform(QTransform::fromScale(20, 20) * target.Local(world));
            if (coverage)
                painter.fillRect(QRectF(QPointF(0, 0), image.size()), Qt::white);
            else
                painter.drawImage(QPointF(0, 0), image);
        }
    } else if (const auto* video = object.As<swf::VideoStream>()) {
        PaintVideo(painter, videos_.PictureFor(*video, object.ratio), *video, cx, coverage,
                   VideoSmoothing(*video, movie_->version) && quality_ != RenderQuality::Low);
    } else if (IsClip(object) || object.As<swf::Button>()) {
        DrawDrawing(target, object, world, cx, coverage);
        const swf::DisplayList& children = object.Children();
        DrawRange(target, children.begin(), children.end(), world, cx, coverage, nesting + 1);
    }
}

void MovieRenderer::DrawDrawing(Target& target, const swf::DisplayObject& object,
                                const QTransform& world, const RenderColorTransform& cx,
                                bool coverage) {
    if (object.drawnEdges.empty()) return;
    BuiltDrawing& drawing = DrawingFor(object);
    PaintEnv env = EnvFor(cx, coverage);
    // beginBitmapFill says itself whether its bitmap is smoothed
    env.bitmapSmoothingAllowed = quality_ != RenderQuality::Low;
    env.bitmap = [&drawing](std::uint16_t id, const RenderColorTransform& t, int level) {
        return drawing.Bitmap(id, t, level);
    };
    target.painter.setWorldTransform(target.Local(world));
    ShapeImageCache::Key name = PictureName(kDrawingKind, 0);
    name.contentHash = object.drawingSerial;
    DrawShape(target, drawing.shape, name, world, cx, coverage, env);
}

MovieRenderer::BuiltDrawing& MovieRenderer::DrawingFor(const swf::DisplayObject& object) {
    auto it = drawings_.find(&object);
    if (it != drawings_.end() && it->second.first == object.drawingSerial) return it->second.second;
    // entries of clips long gone go all at once
    if (it == drawings_.end() && drawings_.size() >= kMaxDrawings) drawings_.clear();
    DrawingShape source = ShapeOfDrawing(object);
    BuiltDrawing built;
    built.shape = BuildShape(source.shape);
    for (const auto& bitmap : source.bitmaps) {
        QImage image;
        if (bitmap && bitmap->width > 0 && bitmap->height > 0 &&
            bitmap->pixels.size() == static_cast<std::size_t>(bitmap->width) * bitmap->height) {
            image = QImage(bitmap->width, bitmap->height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < bitmap->height && !image.isNull(); ++y)
                std::copy_n(bitmap->pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap->width,
                            bitmap->width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
        }
        built.bitmaps.push_back(std::move(image));
    }
    auto& entry = drawings_[&object];
    entry = {object.drawingSerial, std::move(built)};
    return entry.second;
}

QImage MovieRenderer::BuiltDrawing::Bitmap(std::uint16_t id, const RenderColorTransform& cx,
                                           int level) {
    if (id < 1 || id > bitmaps.size()) return {};
    const QImage& full = bitmaps[id - 1u];
    if (full.isNull() || (cx.IsIdentity() && level == 0)) return full;
    const auto key = std::make_tuple(id, cx.mult, cx.add, level);
    auto variant = variants.find(key);
    if (variant == variants.end()) {
        if (variants.size() >= kMaxVariantCache) variants.clear();
        QImage image = level == 0 ? cx.Apply(full) : Bitmap(id, cx, level - 1);
        if (level > 0)
            image = image.scaled(std::max(1, (image.width() + 1) / 2),
                                 std::max(1, (image.height() + 1) / 2), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        variant = variants.emplace(key, std::move(image)).first;
    }
    return variant->second;
}

void MovieRenderer::DrawShape(Target& target, const BuiltShape& shape, ShapeImageCache::Key name,
                              const QTransform& world, const RenderColorTransform& cx,
                              bool coverage, const PaintEnv& env) {
    // A kept picture pays off for shapes that take more than a few solid fills to draw; compositing
    // it costs about what filling its area with one colour does. Strokes that follow the stage can
    // reach past the extent the picture is cut to.
    const bool worthAPicture =
        !shape.nonScalingStrokes &&
        (shape.pathElements >= kCacheFromPathElements || PaintsBeyondSolidFills(shape, env));
    DrawKept(target, name, shape.extent, worthAPicture, world, cx, coverage,
             [&](QPainter& painter) { PaintShape(painter, shape, env); });
}

void MovieRenderer::DrawKept(Target& target, ShapeImageCache::Key key, const QRectF& extent,
                             bool worthAPicture, const QTransform& world,
                             const RenderColorTransform& cx, bool coverage,
                             const std::function<void(QPainter&)>& paint) {
    if (!worthAPicture || extent.isEmpty() || !target.keepPictures) {
        paint(target.painter);
        return;
    }
    key.coverage = coverage;
    key.transform = {world.m11(), world.m12(), world.m21(), world.m22(), world.dx(), world.dy()};
    key.color = {cx.mult[0], cx.mult[1], cx.mult[2], cx.mult[3],
                 cx.add[0],  cx.add[1],  cx.add[2],  cx.add[3]};
    key.area = area_;
    const ShapeImageCache::Found found = shapeImages_.Find(key);
    if (found.image) {
        target.Composite(*found.image, QRect(found.at, found.image->size()),
                         QPainter::CompositionMode_SourceOver);
        return;
    }
    const QRect rect = found.worthKeeping
                           ? DeviceRect(world.mapRect(extent)) & QRect(QPoint(0, 0), area_)
                           : QRect();
    QImage image;
    if (!rect.isEmpty() &&
        shapeImages_.Reserve(static_cast<std::size_t>(rect.width()) * rect.height() * 4)) {
        image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) image.fill(Qt::transparent);
    }
    if (image.isNull()) {
        paint(target.painter);
        return;
    }
    {
        QPainter picture(&image);
        PrepareHints(picture, quality_);
        picture.setWorldTransform(world * QTransform::fromTranslate(-rect.x(), -rect.y()));
        paint(picture);
    }
    target.Composite(image, rect, QPainter::CompositionMode_SourceOver);
    shapeImages_.Store(key, std::move(image), rect.topLeft());
}

QRect MovieRenderer::DeviceBounds(const swf::DisplayObject& object, const QTransform& parentWorld,
                                  int nesting) const {
    return DeviceRect(CharacterBounds(object, ToQTransform(object.matrix) * parentWorld, nesting));
}

QRectF MovieRenderer::CharacterBounds(const swf::DisplayObject& object, const QTransform& world,
                                      int nesting) const {
    const QRectF content = ContentBounds(object, world, nesting);
    if (object.filters.empty() || content.isEmpty()) return content;
    const QMargins growth = FilterGrowth(object.filters, stageScale_);
    return content.marginsAdded(QMarginsF(growth));
}

QRectF MovieRenderer::ContentBounds(const swf::DisplayObject& object, const QTransform& world,
                                    int nesting) const {
    constexpr double kEverywhere = 1e7;
    const QRectF everywhere(-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere);
    auto rectOf = [](const swf::Rect& r) { return QRectF(r.xMin, r.yMin, r.Width(), r.Height()); };
    if (!object.visible || (!object.character && !IsClip(object)) || nesting > swf::kMaxNesting)
        return {};
    if (const auto* shape = object.As<swf::Shape>()) return world.mapRect(rectOf(shape->bounds));
    if (const auto* morph = object.As<swf::MorphShape>())
        return world.mapRect(rectOf(morph->startBounds).united(rectOf(morph->endBounds)));
    if (const auto* text =
            object.As<swf::Text>())  // files differ on whether the text matrix applies
        return world.mapRect(rectOf(text->bounds))
            .united((ToQTransform(text->matrix) * world).mapRect(rectOf(text->bounds)));
    if (const auto* field = object.As<swf::EditText>()) return world.mapRect(rectOf(field->bounds));
    if (const auto* bitmap = object.As<swf::Bitmap>()) {
        if (bitmap->width == 0 || bitmap->height == 0) return everywhere;
        return (QTransform::fromScale(20, 20) * world)
            .mapRect(QRectF(0, 0, bitmap->width, bitmap->height));
    }
    if (const auto* video = object.As<swf::VideoStream>())
        return world.mapRect(VideoBounds(*video));
    if (IsClip(object) || object.As<swf::Button>()) {
        QRectF all;
        if (object.drawnBounds && !object.drawnEdges.empty()) {
            // Hairlines (a straight one has no height) and strokes that keep their width on the
            // stage reach past the drawn bounds by their device width.
            double reach = 1;
            for (const swf::LineStyle& line : object.drawnLines)
                if (line.noHScale || line.noVScale)
                    reach = std::max(reach, line.width / 20.0 * stageScale_ / 2);
            all = world.mapRect(rectOf(*object.drawnBounds)).adjusted(-reach, -reach, reach, reach);
        }
        for (const auto& [depth, child] : object.Children())
            all =
                all.united(CharacterBounds(child, ToQTransform(child.matrix) * world, nesting + 1));
        return all;
    }
    return {};
}

PaintEnv MovieRenderer::EnvFor(const RenderColorTransform& cx, bool coverage) {
    PaintEnv env;
    env.cx = cx;
    env.coverage = coverage;
    env.bitmapSmoothingAllowed = movie_->version >= 8 && quality_ != RenderQuality::Low;
    env.stageScale = stageScale_;
    env.bitmap = [this](std::uint16_t id, const RenderColorTransform& t, int level) {
        return BitmapFor(id, t, level);
    };
    return env;
}

const BuiltShape& MovieRenderer::ShapeFor(const swf::Shape& shape) {
    auto it = shapes_.find(shape.id);
    if (it == shapes_.end()) it = shapes_.emplace(shape.id, BuildShape(shape)).first;
    return it->second;
}

const BuiltShape& MovieRenderer::MorphFor(const swf::MorphShape& morph, std::uint16_t ratio) {
    const auto key = std::make_pair(morph.id, ratio);
    auto it = morphs_.find(key);
    if (it == morphs_.end()) {
        if (morphs_.size() >= kMaxVariantCache) morphs_.clear();
        it = morphs_.emplace(key, BuildShape(swf::InterpolateMorph(morph, ratio))).first;
    }
    return it->second;
}

const BuiltShape* MovieRenderer::GlyphFor(const swf::Font& font, std::uint32_t index) {
    if (index >= font.glyphs.size()) return nullptr;
    const auto key = std::make_pair(font.id, index);
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) it = glyphs_.emplace(key, BuildShape(font.glyphs[index].shape)).first;
    return &it->second;
}

QImage MovieRenderer::BitmapFor(std::uint16_t id, const RenderColorTransform& cx, int level) {
    auto it = bitmaps_.find(id);
    if (it == bitmaps_.end()) {
        const auto* bitmap = movie_->Find<swf::Bitmap>(id);
        it = bitmaps_.emplace(id, bitmap ? DecodeBitmap(*bitmap) : QImage()).first;
    }
    if (it->second.isNull() || (cx.IsIdentity() && level == 0)) return it->second;
    const auto key = std::make_tuple(id, cx.mult, cx.add, level);
    auto variant = bitmapVariants_.find(key);
    if (variant == bitmapVariants_.end()) {
        if (bitmapVariants_.size() >= kMaxVariantCache) bitmapVariants_.clear();
        QImage image = level == 0 ? cx.Apply(it->second) : BitmapFor(id, cx, level - 1);
        if (level > 0)
            image = image.scaled(std::max(1, (image.width() + 1) / 2),
                                 std::max(1, (image.height() + 1) / 2), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        variant = bitmapVariants_.emplace(key, std::move(image)).first;
    }
    return variant->second;
}

}  // namespace fw
