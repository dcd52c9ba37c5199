/*
 * Turns shape records into Qt paths once and paints them with brushes and pens chosen per style.
 * BuildShape walks the records, adding up the relative edge deltas into absolute twip positions
 * that it feeds to ShapePathBuilder, and collects every style set in the order the records
 * introduce them; it then closes closed strokes and measures extent and cost. PaintShape paints
 * each layer's fills and then its strokes, using the layer's style set and a PaintEnv that
 * supplies the colour transform, coverage mode, bitmap lookup and stage scale.
 * PaintsBeyondSolidFills and PaintFillsWith serve callers that paint every fill of a shape with
 * one brush.
 */
#include "flash/shape_painter.h"

#include <QPen>

#include <algorithm>
#include <cmath>

#include "flash/fill_brush.h"

namespace fw {

namespace {

// Positions are added up in 64 bits and clamped to plus or minus 2^30 so they fit in QPoint's int.
QPoint Pt(std::int64_t x, std::int64_t y) {
    auto clamp = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30));
    };
    return QPoint(clamp(x), clamp(y));
}

// At most eight halvings when picking a reduced copy of a bitmap.
constexpr int kMaxBitmapLevel = 8;

double DeviceScale(const QTransform& t) {
    // The square root of the area scale is the average linear scale: scaling by 2 one way and by
    // 0.5 the other gives 1.
    return std::sqrt(std::abs(t.determinant()));
}

Qt::PenCapStyle CapOf(swf::CapStyle cap) {
    switch (cap) {
    case swf::CapStyle::None:
        return Qt::FlatCap;
    case swf::CapStyle::Square:
        return Qt::SquareCap;
    // Every other cap style, round included, ends up round.
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinOf(swf::JoinStyle join) {
    switch (join) {
    case swf::JoinStyle::Bevel:
        return Qt::BevelJoin;
    case swf::JoinStyle::Miter:
        // SvgMiterJoin honours the miter limit set in StrokePen.
        return Qt::SvgMiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

// Brush of a fill style, or Qt::NoBrush when it draws nothing (missing bitmap).
QBrush FillBrush(QPainter& painter, const swf::FillStyle& fill, const PaintEnv& env) {
    // Masks only need the covered area, so every fill becomes plain white.
    if (env.coverage) return QBrush(Qt::white);
    if (fill.IsGradient()) return GradientBrush(fill, env.cx);
    if (fill.IsBitmap()) {
        // No bitmap, or a matrix that squeezes it to nothing: nothing to draw.
        if (!env.bitmap || std::abs(ToQTransform(fill.matrix).determinant()) < 1e-12)
            return Qt::NoBrush;
        const bool smooth = fill.BitmapSmoothed() && env.bitmapSmoothingAllowed;
        // A smoothed bitmap shown much smaller than its pixels is drawn from a reduced copy, as
        // mipmapping does; sampling the full image would alias.
        int level = 0;
        if (smooth) {
            // The bitmap's scale on the device, from the fill matrix combined with the painter's
            // transform. Example: a scale of 0.1 doubles to 0.2, 0.4 and 0.8, giving level 3.
            double scale = std::sqrt(
                std::abs((ToQTransform(fill.matrix) * painter.worldTransform()).determinant()));
            // The check for scale above zero and the level cap keep this loop finite for a
            // degenerate transform.
            while (scale < 0.5 && scale > 0 && level < kMaxBitmapLevel) {
                scale *= 2;
                ++level;
            }
        }
        // The full image is fetched first: null means the bitmap is missing, and its size is
        // needed to stretch a reduced copy back.
        const QImage full = env.bitmap(fill.bitmapId, env.cx, 0);
        if (full.isNull()) return Qt::NoBrush;
        const QImage image = level == 0 ? full : env.bitmap(fill.bitmapId, env.cx, level);
        // This hint changes the caller's painter; PaintShape saves and restores it around all of
        // its fills.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        QBrush brush(image);
        // The reduced copy is scaled up by the ratio of full size to its size before the fill
        // matrix, so it covers the same area as the full image.
        brush.setTransform(QTransform::fromScale(double(full.width()) / image.width(),
                                                 double(full.height()) / image.height()) *
                           ToQTransform(fill.matrix));
        return brush;
    }
    return QBrush(env.cx.Apply(ToQColor(fill.color)));
}

void FillPath(QPainter& painter, const QPainterPath& path, const swf::FillStyle& fill,
              const PaintEnv& env) {
    const QBrush brush = FillBrush(painter, fill, env);
    if (brush.style() == Qt::NoBrush) return;
    // In coverage mode the brush is plain white, with no image to cut to.
    if (fill.BitmapClipped() && !env.coverage) {
        // A clipped bitmap does not repeat: keep the fill inside the image when the shape reaches past it.
        const QRectF image(QPointF(0, 0), brush.textureImage().size());
        const QTransform toShape = brush.transform();
        bool inverted = false;
        const QTransform toImage = toShape.inverted(&inverted);
        // The path is intersected with the image only when its bounds, mapped into image pixels,
        // reach beyond the image grown by one pixel on each side.
        if (inverted &&
            !image.adjusted(-1, -1, 1, 1).contains(toImage.mapRect(path.boundingRect()))) {
            QPainterPath imageArea;
            // The image rectangle in shape space, so the fill stops at the bitmap's edges.
            imageArea.addPolygon(toShape.map(QPolygonF(image)));
            imageArea.closeSubpath();
            painter.fillPath(path.intersected(imageArea), brush);
            return;
        }
    }
    painter.fillPath(path, brush);
}

QPen StrokePen(QPainter& painter, const swf::LineStyle& line, const PaintEnv& env) {
    QBrush brush;
    if (env.coverage)
        brush = QBrush(Qt::white);
    else if (line.fill)
        brush = FillBrush(painter, *line.fill, env);
    else
        brush = QBrush(env.cx.Apply(ToQColor(line.color)));
    // A Qt pen has one cap for both ends, so only the start cap is used.
    QPen pen(brush, 1.0, Qt::SolidLine, CapOf(line.startCap), JoinOf(line.join));
    // A miter limit below 1 is raised to 1.
    if (line.join == swf::JoinStyle::Miter) pen.setMiterLimit(std::max(line.miterLimit, 1.0));
    const double deviceScale = DeviceScale(painter.worldTransform());
    if (line.noHScale || line.noVScale) {
        // Width comes in twips: 40 twips at a stage scale of 1.5 gives a cosmetic pen 3 device
        // pixels wide, and never less than 1.
        pen.setWidthF(std::max(1.0, line.width / 20.0 * env.stageScale));
        pen.setCosmetic(true);
    } else if (line.width * deviceScale < 1.0) {
        // Flash draws strokes thinner than a pixel, and width 0, as one-pixel hairlines.
        pen.setWidthF(1.0);
        pen.setCosmetic(true);
    } else {
        // Left in shape units so the painter's transform scales it with the shape.
        pen.setWidthF(line.width);
    }
    return pen;
}

// Fills the cost and extent fields of a shape whose layers are built.
void Measure(BuiltShape& built) {
    for (const ShapeLayer& layer : built.layers) {
        const auto set = static_cast<std::size_t>(layer.styleSet);
        // lineSets is filled alongside fillSets, so this check also covers the line set read next.
        if (set >= built.fillSets.size()) continue;
        const auto& lines = built.lineSets[set];
        for (const ShapeFillPath& fill : layer.fills) {
            built.pathElements += fill.path.elementCount();
            // The control point rectangle also holds every curve, so the extent never falls short.
            built.extent |= fill.path.controlPointRect();
        }
        for (const ShapeStrokePath& stroke : layer.strokes) {
            if (stroke.lineIndex < 1 || static_cast<std::size_t>(stroke.lineIndex) > lines.size())
                continue;
            const swf::LineStyle& line = lines[static_cast<std::size_t>(stroke.lineIndex) - 1];
            // pathElements serves as a measure of drawing cost; polyline points count like path
            // elements.
            built.pathElements += stroke.path.elementCount() + stroke.straight.size();
            if (line.noHScale || line.noVScale) built.nonScalingStrokes = true;
            // Half the width, stretched by miter joins and square caps.
            double reach = line.width / 2.0;
            if (line.join == swf::JoinStyle::Miter) reach *= std::max(line.miterLimit, 1.0);
            if (line.startCap == swf::CapStyle::Square || line.endCap == swf::CapStyle::Square)
                reach *= std::sqrt(2.0);
            const QRectF points = stroke.straight.isEmpty() ? stroke.path.controlPointRect()
                                                            : stroke.straight.boundingRect();
            built.extent |= points.adjusted(-reach, -reach, reach, reach);
        }
    }
}

}  // namespace

BuiltShape BuildShape(const swf::Shape& shape) {
    BuiltShape built;
    // Set 0 holds the shape's own styles; each later style change with new styles adds the next
    // set, which layers name by index.
    built.fillSets.push_back(shape.fillStyles);
    built.lineSets.push_back(shape.lineStyles);
    ShapePathBuilder builder(shape.usesFillWindingRule);
    std::int64_t x = 0, y = 0;
    for (const swf::ShapeRecord& record : shape.records) {
        if (const auto* change = std::get_if<swf::StyleChangeRecord>(&record)) {
            if (change->HasMove()) {
                // Moves are absolute, while edges below are relative to the current point.
                x = *change->moveX;
                y = *change->moveY;
                builder.MoveTo(Pt(x, y));
            }
            if (change->hasNewStyles) {
                // The builder moves to the new set before the fill and line picks below, so those
                // picks index the new styles.
                builder.NewStyles();
                built.fillSets.push_back(change->newFillStyles);
                built.lineSets.push_back(change->newLineStyles);
            }
            if (change->fillStyle0) builder.SetFill0(static_cast<int>(*change->fillStyle0));
            if (change->fillStyle1) builder.SetFill1(static_cast<int>(*change->fillStyle1));
            if (change->lineStyle) builder.SetLine(static_cast<int>(*change->lineStyle));
        } else if (const auto* line = std::get_if<swf::StraightEdgeRecord>(&record)) {
            x += line->deltaX;
            y += line->deltaY;
            builder.LineTo(Pt(x, y));
        } else if (const auto* curve = std::get_if<swf::CurvedEdgeRecord>(&record)) {
            // The control point is relative to the current point and the anchor is relative to the
            // control point: from (100, 0) with control delta (50, 50) and anchor delta (50, -50),
            // the control is (150, 50) and the end is (200, 0).
            const std::int64_t cx = x + curve->controlDeltaX, cy = y + curve->controlDeltaY;
            x = cx + curve->anchorDeltaX;
            y = cy + curve->anchorDeltaY;
            builder.CurveTo(Pt(cx, cy), Pt(x, y));
        }
    }
    built.layers = builder.Finish();
    // Closed once here rather than on a copy at every paint.
    for (ShapeLayer& layer : built.layers) {
        const auto set = static_cast<std::size_t>(layer.styleSet);
        if (set >= built.lineSets.size()) continue;
        const auto& lines = built.lineSets[set];
        for (ShapeStrokePath& stroke : layer.strokes)
            if (stroke.closed && stroke.lineIndex >= 1 &&
                static_cast<std::size_t>(stroke.lineIndex) <= lines.size() &&
                !lines[static_cast<std::size_t>(stroke.lineIndex) - 1].noClose)
                stroke.path.closeSubpath();
    }
    // Measured after closing, so the extent includes the closed paths.
    Measure(built);
    return built;
}

void PaintShape(QPainter& painter, const BuiltShape& shape, const PaintEnv& env) {
    // Saving keeps this function's pen and the smoothing hint set by FillBrush from reaching the
    // caller's painter.
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const ShapeLayer& layer : shape.layers) {
        const auto set = static_cast<std::size_t>(layer.styleSet);
        if (set >= shape.fillSets.size()) continue;
        const auto& fills = shape.fillSets[set];
        const auto& lines = shape.lineSets[set];
        for (const ShapeFillPath& fill : layer.fills) {
            // Style indices count from 1; 0 means no fill, and indices beyond the set are skipped.
            if (fill.fillIndex < 1 || static_cast<std::size_t>(fill.fillIndex) > fills.size())
                continue;
            FillPath(painter, fill.path, fills[static_cast<std::size_t>(fill.fillIndex) - 1], env);
        }
        for (const ShapeStrokePath& stroke : layer.strokes) {
            if (stroke.lineIndex < 1 || static_cast<std::size_t>(stroke.lineIndex) > lines.size())
                continue;
            const swf::LineStyle& line = lines[static_cast<std::size_t>(stroke.lineIndex) - 1];
            const QPen pen = StrokePen(painter, line, env);
            // A stroke whose bitmap fill draws nothing is skipped.
            if (pen.brush().style() == Qt::NoBrush) continue;
            // A closed polyline keeps its path: drawn as a polyline it would get caps, not a join.
            if (!stroke.straight.isEmpty()) {
                painter.setPen(pen);
                painter.drawPolyline(stroke.straight);
            } else {
                painter.strokePath(stroke.path, pen);
            }
        }
    }
    painter.restore();
}

// True as soon as any layer has a stroke with a valid style, or, outside coverage mode, a gradient
// or bitmap fill that draws; false means every painted part is a solid colour fill.
bool PaintsBeyondSolidFills(const BuiltShape& shape, const PaintEnv& env) {
    auto drawnMatrix = [](const swf::Matrix& m) {
        // The same near-zero determinant test FillBrush uses to draw nothing.
        return std::abs(ToQTransform(m).determinant()) >= 1e-12;
    };
    for (const ShapeLayer& layer : shape.layers) {
        const auto set = static_cast<std::size_t>(layer.styleSet);
        if (set >= shape.fillSets.size()) continue;
        const auto& lines = shape.lineSets[set];
        for (const ShapeStrokePath& stroke : layer.strokes)
            if (stroke.lineIndex >= 1 && static_cast<std::size_t>(stroke.lineIndex) <= lines.size())
                return true;
        if (env.coverage) continue;  // every fill is plain white
        const auto& fills = shape.fillSets[set];
        for (const ShapeFillPath& path : layer.fills) {
            if (path.fillIndex < 1 || static_cast<std::size_t>(path.fillIndex) > fills.size())
                continue;
            const swf::FillStyle& fill = fills[static_cast<std::size_t>(path.fillIndex) - 1];
            // A gradient with fewer than two stops is not counted here.
            if (fill.IsGradient() && fill.gradient.stops.size() >= 2 && drawnMatrix(fill.matrix))
                return true;
            if (fill.IsBitmap() && env.bitmap && drawnMatrix(fill.matrix) &&
                !env.bitmap(fill.bitmapId, RenderColorTransform{}, 0).isNull())
                return true;
        }
    }
    return false;
}

// Fills every fill path of every layer with `brush`, ignoring style indices and strokes, and
// leaves the painter's pen and state as they were.
void PaintFillsWith(QPainter& painter, const BuiltShape& shape, const QBrush& brush) {
    for (const ShapeLayer& layer : shape.layers)
        for (const ShapeFillPath& fill : layer.fills) painter.fillPath(fill.path, brush);
}

}  // namespace fw
