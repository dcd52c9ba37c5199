#pragma once
// Morph shapes (DefineMorphShape 1 and 2): start and end styles and edges, interpolated by the
// ratio of the placed instance.
#include <cstdint>
#include <optional>
#include <vector>

#include "flash/swf/shape.h"

namespace fw::swf {

struct MorphGradientStop {
    std::uint8_t startRatio = 0, endRatio = 0;
    Rgba startColor, endColor;
};

struct MorphFillStyle {
    FillType type = FillType::Solid;
    Rgba startColor, endColor;
    Matrix startMatrix, endMatrix;
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<MorphGradientStop> stops;
    double startFocalPoint = 0.0, endFocalPoint = 0.0;
    std::uint16_t bitmapId = 0;
};

struct MorphLineStyle {
    std::uint16_t startWidth = 0, endWidth = 0;
    Rgba startColor, endColor;
    CapStyle startCap = CapStyle::Round, endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3.0;
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    std::optional<MorphFillStyle> fill;
};

struct MorphShape {
    std::uint16_t id = 0;
    std::uint8_t version = 1;  // 1 = DefineMorphShape, 2 = DefineMorphShape2
    Rect startBounds, endBounds, startEdgeBounds, endEdgeBounds;
    bool usesNonScalingStrokes = false, usesScalingStrokes = false;
    std::vector<MorphFillStyle> fillStyles;
    std::vector<MorphLineStyle> lineStyles;
    // Start records carry every style change; end records only moves and the end edges.
    // Style indices in startRecords are valid for the arrays above (0 or 1..size).
    std::vector<ShapeRecord> startRecords;
    std::vector<ShapeRecord> endRecords;
};

// The ordinary shape the morph shows at ratio (0 = start, 65535 = end): styles and geometry
// interpolated, edge coordinates rounded to whole twips. Never throws on damaged edge lists:
// pairing stops where either side runs out.
Shape InterpolateMorph(const MorphShape& morph, std::uint16_t ratio);

}  // namespace fw::swf
