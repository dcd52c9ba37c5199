#pragma once
// Shapes as stored in DefineShape 1-4: fill and line styles and the shape records (edge soup).
// Turning the records into fillable paths is the renderer's job.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "flash/swf/types.h"

namespace fw::swf {

enum class SpreadMode : std::uint8_t { Pad = 0, Reflect = 1, Repeat = 2 };
enum class InterpolationMode : std::uint8_t { Normal = 0, LinearRgb = 1 };

struct GradientStop {
    std::uint8_t ratio = 0;  // 0..255 across the gradient square
    Rgba color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Gradient in the gradient square (-16384..16384); the fill's matrix maps it to shape space.
struct Gradient {
    SpreadMode spread = SpreadMode::Pad;
    InterpolationMode interpolation = InterpolationMode::Normal;
    std::vector<GradientStop>
        stops;                // sorted as in the file; may be empty in damaged files (draw black)
    double focalPoint = 0.0;  // -1..1, focal radial only
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum class FillType : std::uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalRadialGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapHard = 0x42,  // not smoothed
    ClippedBitmapHard = 0x43,    // not smoothed
};

struct FillStyle {
    FillType type = FillType::Solid;
    Rgba color;                  // Solid
    Matrix matrix;               // gradient square -> shape, or bitmap pixels -> shape (twips)
    Gradient gradient;           // gradient types
    std::uint16_t bitmapId = 0;  // bitmap types; may name a missing character (draw nothing)

    bool IsGradient() const {
        return type == FillType::LinearGradient || type == FillType::RadialGradient ||
               type == FillType::FocalRadialGradient;
    }
    bool IsBitmap() const { return static_cast<std::uint8_t>(type) >= 0x40; }
    bool BitmapClipped() const {
        return IsBitmap() && (static_cast<std::uint8_t>(type) & 0x01) != 0;
    }
    bool BitmapSmoothed() const {
        return IsBitmap() && (static_cast<std::uint8_t>(type) & 0x02) == 0;
    }
    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

enum class CapStyle : std::uint8_t { Round = 0, None = 1, Square = 2 };
enum class JoinStyle : std::uint8_t { Round = 0, Bevel = 1, Miter = 2 };

// LINESTYLE (shapes 1-3: round caps and joins, plain colour) and LINESTYLE2 (shape 4).
struct LineStyle {
    std::uint16_t width = 0;  // twips; 0 is a hairline
    Rgba color;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3.0;  // factor x width, JoinStyle::Miter only
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
    std::optional<FillStyle> fill;  // stroke painted with a fill style instead of color
    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

// Style change. Indices select from the style arrays in force (after newStyles if present);
// the reader guarantees every index is 0 (none) or 1..size of its array.
struct StyleChangeRecord {
    std::optional<std::int32_t> moveX, moveY;  // absolute position (twips); both set or both unset
    std::optional<std::uint32_t> fillStyle0;   // fill on the left of following edges
    std::optional<std::uint32_t> fillStyle1;   // fill on the right
    std::optional<std::uint32_t> lineStyle;
    bool hasNewStyles = false;  // flush the layer; then use the arrays below
    std::vector<FillStyle> newFillStyles;
    std::vector<LineStyle> newLineStyles;
    bool HasMove() const { return moveX.has_value(); }
    friend bool operator==(const StyleChangeRecord&, const StyleChangeRecord&) = default;
};

// Straight edge from the pen by (deltaX, deltaY) twips.
struct StraightEdgeRecord {
    std::int32_t deltaX = 0, deltaY = 0;
    friend bool operator==(const StraightEdgeRecord&, const StraightEdgeRecord&) = default;
};

// Quadratic curve: control = pen + controlDelta, anchor = control + anchorDelta.
struct CurvedEdgeRecord {
    std::int32_t controlDeltaX = 0, controlDeltaY = 0, anchorDeltaX = 0, anchorDeltaY = 0;
    friend bool operator==(const CurvedEdgeRecord&, const CurvedEdgeRecord&) = default;
};

using ShapeRecord = std::variant<StyleChangeRecord, StraightEdgeRecord, CurvedEdgeRecord>;

struct Shape {
    std::uint16_t id = 0;
    std::uint8_t version = 1;          // 1..4 (DefineShape, 2, 3, 4); glyphs use 1
    Rect bounds;                       // includes strokes
    Rect edgeBounds;                   // without strokes (shape 4; equals bounds otherwise)
    bool usesFillWindingRule = false;  // non-zero fill rule instead of even-odd (shape 4)
    bool usesNonScalingStrokes = false, usesScalingStrokes = false;
    std::vector<FillStyle> fillStyles;  // referenced from 1
    std::vector<LineStyle> lineStyles;  // referenced from 1
    std::vector<ShapeRecord> records;   // without the end record
};

}  // namespace fw::swf
