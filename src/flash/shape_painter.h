#pragma once
// Draws SWF shapes with QPainter: fills from their linked edge paths, then strokes, layer by layer.

#include <QPainter>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <vector>

#include "flash/render_color.h"
#include "flash/shape_paths.h"
#include "flash/swf/shape.h"

namespace fw {

// A shape with its paths built once, ready to paint many times.
struct BuiltShape {
    std::vector<ShapeLayer> layers;
    std::vector<std::vector<swf::FillStyle>> fillSets;  // by ShapeLayer::styleSet
    std::vector<std::vector<swf::LineStyle>> lineSets;

    // What drawing it costs and covers, for deciding whether a picture of it is worth keeping.
    qsizetype pathElements = 0;
    // Strokes whose width follows the stage rather than the shape: they may reach past `extent`.
    bool nonScalingStrokes = false;
    // Everything its fills and scaling strokes can touch, in shape twips.
    QRectF extent;
};

BuiltShape BuildShape(const swf::Shape& shape);

struct PaintEnv {
    RenderColorTransform cx;
    // Draw every fill and stroke opaque white: the coverage of a mask.
    bool coverage = false;
    // Files before version 8 do not distinguish smoothed bitmap fills; they are drawn unsmoothed.
    bool bitmapSmoothingAllowed = true;
    // Device pixels per stage pixel, for strokes that do not scale with their object.
    double stageScale = 1.0;
    // Image of a bitmap character with a colour transform applied, reduced `level` times to half
    // size (for smooth minification); null when missing or damaged.
    std::function<QImage(std::uint16_t id, const RenderColorTransform& cx, int level)> bitmap;
};

// The painter's world transform maps shape twips to device pixels.
void PaintShape(QPainter& painter, const BuiltShape& shape, const PaintEnv& env);

// True when painting the shape in `env` takes more than filling its paths with solid colours:
// strokes, or gradient and bitmap fills that draw (not in coverage, not collapsed to one colour,
// not naming a missing bitmap).
bool PaintsBeyondSolidFills(const BuiltShape& shape, const PaintEnv& env);

// Fills of a glyph or other single-colour outline with one brush.
void PaintFillsWith(QPainter& painter, const BuiltShape& shape, const QBrush& brush);

}  // namespace fw
