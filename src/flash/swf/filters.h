#pragma once
// Bitmap filters of a placed object (PlaceObject3, button records, or a script's `filters`),
// kept as read: blur sizes and distances in stage pixels, angles in radians with y down.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "flash/swf/types.h"

namespace fw::swf {

struct DropShadowFilter {
    Rgba color{0, 0, 0, 255};
    double blurX = 4, blurY = 4;
    double angle = 0.785398163397448;  // π/4: right and down
    double distance = 4;
    double strength = 1;
    int passes = 1;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;  // false: the shadow alone (hide object)
    friend bool operator==(const DropShadowFilter&, const DropShadowFilter&) = default;
};

struct BlurFilter {
    double blurX = 4, blurY = 4;
    int passes = 1;
    friend bool operator==(const BlurFilter&, const BlurFilter&) = default;
};

struct GlowFilter {
    Rgba color{255, 0, 0, 255};
    double blurX = 6, blurY = 6;
    double strength = 2;
    int passes = 1;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;
    friend bool operator==(const GlowFilter&, const GlowFilter&) = default;
};

struct BevelFilter {
    Rgba highlightColor{255, 255, 255, 255};
    Rgba shadowColor{0, 0, 0, 255};
    double blurX = 4, blurY = 4;
    double angle = 0.785398163397448;
    double distance = 4;
    double strength = 1;
    int passes = 1;
    bool inner = true;
    bool knockout = false;
    bool onTop = false;  // type "full"; neither inner nor onTop: "outer"
    friend bool operator==(const BevelFilter&, const BevelFilter&) = default;
};

struct GradientFilterStop {
    Rgba color;
    std::uint8_t ratio = 0;
    friend bool operator==(const GradientFilterStop&, const GradientFilterStop&) = default;
};

// GradientGlow and GradientBevel share their fields.
struct GradientFilter {
    std::vector<GradientFilterStop> stops;
    double blurX = 4, blurY = 4;
    double angle = 0.785398163397448;
    double distance = 4;
    double strength = 1;
    int passes = 1;
    bool inner = true;
    bool knockout = false;
    bool onTop = false;
    friend bool operator==(const GradientFilter&, const GradientFilter&) = default;
};
struct GradientGlowFilter : GradientFilter {
    friend bool operator==(const GradientGlowFilter&, const GradientGlowFilter&) = default;
};
struct GradientBevelFilter : GradientFilter {
    friend bool operator==(const GradientBevelFilter&, const GradientBevelFilter&) = default;
};

struct ConvolutionFilter {
    int columns = 0, rows = 0;
    float divisor = 1, bias = 0;
    std::vector<float> matrix;  // rows × columns, row by row
    Rgba defaultColor{0, 0, 0, 0};
    bool clamp = true;
    bool preserveAlpha = true;
    friend bool operator==(const ConvolutionFilter&, const ConvolutionFilter&) = default;
};

struct ColorMatrixFilter {
    // Rows for R, G, B, A: four factors and an offset in 0..255 units.
    std::array<float, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    friend bool operator==(const ColorMatrixFilter&, const ColorMatrixFilter&) = default;
};

// Alternatives in the order of the file's filter ids 0..7.
using Filter =
    std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientGlowFilter,
                 ConvolutionFilter, ColorMatrixFilter, GradientBevelFilter>;
using FilterList = std::vector<Filter>;

}  // namespace fw::swf
