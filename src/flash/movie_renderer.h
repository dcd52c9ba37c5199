#pragma once
// Draws the display tree of a playing SWF movie with QPainter: the stage fitted "show all" into
// the target, the background colour around and under it, antialiased unless the quality is low. Keeps per-movie caches of
// decoded bitmaps and built shape paths, so a renderer lives as long as its movie.

#include <QImage>
#include <QPainter>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "flash/blend_pixels.h"
#include "flash/layer_pool.h"
#include "flash/render_color.h"
#include "flash/render_quality.h"
#include "flash/shape_image_cache.h"
#include "flash/shape_painter.h"
#include "flash/swf/movie.h"
#include "flash/swf/player.h"
#include "flash/text_painter.h"
#include "flash/video_painter.h"

namespace fw {

class MovieRenderer {
public:
    explicit MovieRenderer(std::shared_ptr<const swf::Movie> movie);

    // Fills `area` (device pixels from the painter's origin) with the background and draws the
    // display list fitted into it, over what scripts drew into `root` (the list's owner) when
    // given. The painter must paint on a raster device (a QImage).
    void Render(QPainter& painter, const swf::DisplayList& list, QSize area,
                const swf::DisplayObject* root = nullptr);

    // The current frame of `player` as an opaque image of `size` pixels, at the quality the player
    // asks for.
    QImage RenderFrame(const swf::Player& player, QSize size);

    const swf::Movie& Movie() const { return *movie_; }

    // High by default, as a player embedded without a quality setting draws.
    void SetQuality(RenderQuality quality);
    RenderQuality Quality() const { return quality_; }

    // Memory for pictures of shapes and texts kept between frames (0 keeps none: every frame is
    // drawn from the paths).
    void SetPictureMemory(std::size_t bytes) { shapeImages_.SetMaxBytes(bytes); }

private:
    struct Target;
    using Iter = swf::DisplayList::const_iterator;

    void DrawRange(Target& target, Iter begin, Iter end, const QTransform& world,
                   const RenderColorTransform& cx, bool coverage, int nesting);
    void DrawObject(Target& target, const swf::DisplayObject& object, const QTransform& world,
                    const RenderColorTransform& cx, bool coverage, int nesting);
    // `cx` is the colour transform composed down to and including the object's own.
    void DrawCharacter(Target& target, const swf::DisplayObject& object, const QTransform& world,
                       const RenderColorTransform& cx, bool coverage, int nesting);
    // Draws an object with filters through a layer of its own, then composites it with
    // `composition` (normal when empty); false when it is too large to filter.
    bool DrawFiltered(Target& target, const swf::DisplayObject& object, const QTransform& world,
                      const RenderColorTransform& cx, int nesting,
                      const std::optional<LayerBlend>& composition);

    // Draws a character with `paint`, which paints it given a painter whose world transform maps
    // the character's space to the painter's device. When the character is `worthAPicture`, a
    // picture of it (cut to `extent` in the character's space) is kept once it was seen at the
    // same place before, and composited from then on; `name` (kind, id, ratio) names it.
    void DrawKept(Target& target, ShapeImageCache::Key name, const QRectF& extent,
                  bool worthAPicture, const QTransform& world, const RenderColorTransform& cx,
                  bool coverage, const std::function<void(QPainter&)>& paint);
    void DrawShape(Target& target, const BuiltShape& shape, ShapeImageCache::Key name,
                   const QTransform& world, const RenderColorTransform& cx, bool coverage,
                   const PaintEnv& env);
    // What scripts drew into a clip with the drawing API, below its children; `world` maps the
    // clip's space to the device.
    void DrawDrawing(Target& target, const swf::DisplayObject& object, const QTransform& world,
                     const RenderColorTransform& cx, bool coverage);

    // Device pixels the object can touch (empty when it draws nothing).
    QRect DeviceBounds(const swf::DisplayObject& object, const QTransform& parentWorld,
                       int nesting) const;
    // Device bounds including what the object's filters add, and without it.
    QRectF CharacterBounds(const swf::DisplayObject& object, const QTransform& world,
                           int nesting) const;
    QRectF ContentBounds(const swf::DisplayObject& object, const QTransform& world,
                         int nesting) const;

    const BuiltShape& ShapeFor(const swf::Shape& shape);
    const BuiltShape& MorphFor(const swf::MorphShape& morph, std::uint16_t ratio);
    const BuiltShape* GlyphFor(const swf::Font& font, std::uint32_t index);
    // A drawing's paths, with the pixels of its bitmap fills as images (by bitmap id - 1) and
    // their colour-transformed and reduced variants.
    struct BuiltDrawing {
        BuiltShape shape;
        std::vector<QImage> bitmaps;
        std::map<std::tuple<std::uint16_t, std::array<double, 4>, std::array<double, 4>, int>,
                 QImage>
            variants;
        QImage Bitmap(std::uint16_t id, const RenderColorTransform& cx, int level);
    };
    BuiltDrawing& DrawingFor(const swf::DisplayObject& object);
    QImage BitmapFor(std::uint16_t id, const RenderColorTransform& cx, int level = 0);
    PaintEnv EnvFor(const RenderColorTransform& cx, bool coverage);
    // A transparent layer holding `rect` of the device; null when the rect is empty.
    QImage LayerImage(const QRect& rect);

    std::shared_ptr<const swf::Movie> movie_;
    LayerPool layers_;
    ShapeImageCache shapeImages_;
    // Frames handed out by RenderFrame; one no longer held elsewhere is drawn into again.
    std::array<QImage, 2> frames_;
    RenderQuality quality_ = RenderQuality::High;
    double stageScale_ = 1.0;
    QSize area_;  // of the frame being drawn
    std::unordered_map<std::uint16_t, BuiltShape> shapes_;
    std::map<std::pair<std::uint16_t, std::uint16_t>, BuiltShape> morphs_;
    std::map<std::pair<std::uint16_t, std::uint32_t>, BuiltShape> glyphs_;
    // The drawing of each clip as last built, with its serial: a drawing that grows every frame
    // replaces its clip's entry rather than piling up versions.
    std::unordered_map<const swf::DisplayObject*, std::pair<std::uint64_t, BuiltDrawing>> drawings_;
    std::unordered_map<std::uint16_t, TextMeasure> textMeasures_;
    std::unordered_map<std::uint16_t, QImage> bitmaps_;
    std::map<std::tuple<std::uint16_t, std::array<double, 4>, std::array<double, 4>, int>, QImage>
        bitmapVariants_;
    VideoPictures videos_;
};

}  // namespace fw
