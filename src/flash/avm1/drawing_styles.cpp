/*
 * Turns the arguments of drawing-API calls into SWF fill and line style records. Numeric arguments
 * go through Number, which puts a default in place of undefined or non-finite values. Colours are
 * 0xRRGGBB split into bytes, alphas are percentages scaled to bytes, and pixel lengths become
 * twips by multiplying by 20. GradientMatrix accepts three shapes of matrix object, and Items
 * reads array-like arguments by their length. Each public function gives nullopt when the
 * arguments describe nothing to draw.
 */
#include "flash/avm1/drawing_styles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flash/avm1/builtins.h"

namespace fw::avm1 {

namespace {

// A gradient holds at most this many stops (SWF 8).
constexpr std::size_t kMaxGradientStops = 15;
// The gradient square spans this many pixels (32768 twips).
constexpr double kGradientSquare = 1638.4;

// Only undefined and non-finite results fall back. Null and other values are converted as usual,
// so null gives 0 rather than the fallback.
double Number(Vm& vm, const Value& v, double fallback) {
    if (v.IsUndefined()) return fallback;
    const double d = vm.ToNumber(v);
    return std::isfinite(d) ? d : fallback;
}

// An alpha of 0..100 as a byte.
std::uint8_t Alpha100(double a) {
    // Example: 50 gives 127.5, rounded to 128; 150 is clamped to 100 first and gives 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 100.0) * 255 / 100));
}

// Only the low 24 bits count: 0xFF8000 gives red 255, green 128 and blue 0.
swf::Rgba Rgb(std::uint32_t rgb, std::uint8_t alpha) {
    return swf::Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb), alpha};
}

// A member set explicitly to undefined counts as absent.
bool Has(Vm& vm, const Value& obj, const char* name) {
    return !vm.GetMember(obj, name).IsUndefined();
}

// A gradient's matrix in pixels: {matrixType: "box", x, y, w, h, r}, the square scaled to w by h
// and turned by r about the box's centre, the 3x3 form {a, b, d, e, g, h} over a unit square, or a flash.geom.Matrix over the
// gradient square; as the SWF matrix from the square to twips.
swf::Matrix GradientMatrix(Vm& vm, const Value& m) {
    swf::Matrix out;
    if (!m.AsObject()) return out;
    auto get = [&](const char* name, double fallback) {
        return Number(vm, vm.GetMember(m, name), fallback);
    };
    // Example: x = y = 0, w = h = 100, r = 0 gives a scale of 100 / 1638.4, about 0.061, and a
    // translation of 50 pixels, which is 1000 twips, to the box's centre.
    if (vm.ToString(vm.GetMember(m, "matrixType")) == "box") {
        const double w = get("w", 0), h = get("h", 0), r = get("r", 0);
        out.scaleX = std::cos(r) * w / kGradientSquare;
        out.rotateSkew0 = std::sin(r) * w / kGradientSquare;
        out.rotateSkew1 = -std::sin(r) * h / kGradientSquare;
        out.scaleY = std::cos(r) * h / kGradientSquare;
        out.translateX = (get("x", 0) + w / 2) * 20;
        out.translateY = (get("y", 0) + h / 2) * 20;
    } else if (!Has(vm, m, "tx") && (Has(vm, m, "g") || Has(vm, m, "e"))) {
        out.scaleX = get("a", 1) / kGradientSquare;
        out.rotateSkew0 = get("b", 0) / kGradientSquare;
        out.rotateSkew1 = get("d", 0) / kGradientSquare;
        out.scaleY = get("e", 1) / kGradientSquare;
        out.translateX = get("g", 0) * 20;
        out.translateY = get("h", 0) * 20;
    } else {
        // A Matrix maps from the gradient square, so a to d are used as given.
        out.scaleX = get("a", 1);
        out.rotateSkew0 = get("b", 0);
        out.rotateSkew1 = get("c", 0);
        out.scaleY = get("d", 1);
        out.translateX = get("tx", 0) * 20;
        out.translateY = get("ty", 0) * 20;
    }
    return out;
}

// Entries of an array argument, as many as its length says (up to `limit`).
std::vector<Value> Items(Vm& vm, const Value& v, std::size_t limit) {
    std::vector<Value> items;
    if (!v.AsObject()) return items;
    // A length that is zero, negative or NaN gives no items.
    const double n = vm.ToNumber(vm.GetMember(v, "length"));
    const std::size_t count =
        n > 0 ? static_cast<std::size_t>(std::min(n, static_cast<double>(limit))) : 0;
    for (std::size_t i = 0; i < count; ++i) items.push_back(vm.GetMember(v, std::to_string(i)));
    return items;
}

}  // namespace

std::optional<swf::DrawnFill> SolidFillArgs(Vm& vm, const std::vector<Value>& args) {
    if (args.empty()) return std::nullopt;
    swf::DrawnFill fill;
    fill.style.type = swf::FillType::Solid;
    fill.style.color = Rgb(ToUint32(vm.ToNumber(args[0])), Alpha100(Number(vm, Arg(args, 1), 100)));
    return fill;
}

std::optional<swf::FillStyle> GradientFillArgs(Vm& vm, const std::vector<Value>& args) {
    if (args.size() < 5) return std::nullopt;
    const std::string type = vm.ToString(args[0]);
    swf::FillStyle fill;
    if (type == "linear")
        fill.type = swf::FillType::LinearGradient;
    else if (type == "radial")
        fill.type = swf::FillType::RadialGradient;
    else
        return std::nullopt;
    // One more than the stop limit is read, so the size check below can see an oversized array
    // instead of cutting it quietly: 20 colours read as 16 and are refused.
    const std::vector<Value> colors = Items(vm, args[1], kMaxGradientStops + 1);
    const std::vector<Value> alphas = Items(vm, args[2], kMaxGradientStops + 1);
    const std::vector<Value> ratios = Items(vm, args[3], kMaxGradientStops + 1);
    // arrays of different lengths, or more stops than a gradient holds, draw no fill
    if (colors.empty() || colors.size() != alphas.size() || colors.size() != ratios.size() ||
        colors.size() > kMaxGradientStops)
        return std::nullopt;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        swf::GradientStop stop;
        stop.color = Rgb(ToUint32(vm.ToNumber(colors[i])), Alpha100(Number(vm, alphas[i], 0)));
        // Ratios are clamped to 0..255 and truncated, so 127.9 gives 127.
        stop.ratio = static_cast<std::uint8_t>(std::clamp(Number(vm, ratios[i], 0), 0.0, 255.0));
        fill.gradient.stops.push_back(stop);
    }
    fill.matrix = GradientMatrix(vm, args[4]);
    // Unknown spread and interpolation strings leave the gradient's defaults as they are.
    const std::string spread = vm.ToString(Arg(args, 5));
    if (spread == "reflect") fill.gradient.spread = swf::SpreadMode::Reflect;
    if (spread == "repeat") fill.gradient.spread = swf::SpreadMode::Repeat;
    if (vm.ToString(Arg(args, 6)) == "linearRGB")
        fill.gradient.interpolation = swf::InterpolationMode::LinearRgb;
    const double focal = std::clamp(Number(vm, Arg(args, 7), 0), -1.0, 1.0);
    // A non-zero focal point turns a radial gradient into a focal one; linear gradients ignore it.
    if (fill.type == swf::FillType::RadialGradient && focal != 0) {
        fill.type = swf::FillType::FocalRadialGradient;
        fill.gradient.focalPoint = focal;
    }
    return fill;
}

std::optional<swf::DrawnFill> BitmapFillArgs(Vm& vm, const std::vector<Value>& args) {
    swf::DrawnFill fill;
    fill.bitmap = DrawnBitmapOf(Arg(args, 0));
    if (!fill.bitmap) return std::nullopt;
    // the matrix maps the bitmap's pixels into the clip's
    swf::Matrix& m = fill.style.matrix;
    // Without a matrix, the bitmap is drawn unscaled at the origin, with one bitmap pixel per 20
    // twips. A given matrix is scaled by 20 in the same way.
    m.scaleX = m.scaleY = 20;
    if (const Value& given = Arg(args, 1); given.AsObject()) {
        auto get = [&](const char* name, double fallback) {
            return Number(vm, vm.GetMember(given, name), fallback);
        };
        m.scaleX = get("a", 1) * 20;
        m.rotateSkew0 = get("b", 0) * 20;
        m.rotateSkew1 = get("c", 0) * 20;
        m.scaleY = get("d", 1) * 20;
        m.translateX = get("tx", 0) * 20;
        m.translateY = get("ty", 0) * 20;
    }
    // Repeat is on unless a third argument is given and is falsy. Smoothing is off unless a fourth
    // argument is truthy.
    const bool repeat = args.size() < 3 || args[2].IsUndefined() || vm.ToBoolean(args[2]);
    const bool smooth = args.size() >= 4 && vm.ToBoolean(args[3]);
    fill.style.type =
        repeat ? (smooth ? swf::FillType::RepeatingBitmap : swf::FillType::RepeatingBitmapHard)
               : (smooth ? swf::FillType::ClippedBitmap : swf::FillType::ClippedBitmapHard);
    return fill;
}

std::optional<swf::LineStyle> LineStyleArgs(Vm& vm, const std::vector<Value>& args) {
    if (args.empty() || args[0].IsNullish()) return std::nullopt;
    swf::LineStyle line;
    const double width = vm.ToNumber(args[0]);
    // The thickness is clamped to 0..255 pixels and stored in twips: 2.5 gives 50. NaN gives 0.
    line.width = static_cast<std::uint16_t>(
        std::lround((std::isfinite(width) ? std::clamp(width, 0.0, 255.0) : 0) * 20));
    line.color =
        Rgb(ToUint32(Number(vm, Arg(args, 1), 0)), Alpha100(Number(vm, Arg(args, 2), 100)));
    line.pixelHinting = vm.ToBoolean(Arg(args, 3));
    const std::string scale = vm.ToString(Arg(args, 4));
    // "none" turns off scaling in both directions. Any value other than "none", "horizontal" or
    // "vertical" leaves both directions scaling.
    line.noHScale = scale == "none" || scale == "horizontal";
    line.noVScale = scale == "none" || scale == "vertical";
    const std::string caps = vm.ToString(Arg(args, 5));
    // Other caps strings, and the join strings below other than "miter" and "bevel", leave the
    // style's defaults.
    if (caps == "none") line.startCap = line.endCap = swf::CapStyle::None;
    if (caps == "square") line.startCap = line.endCap = swf::CapStyle::Square;
    const std::string joint = vm.ToString(Arg(args, 6));
    if (joint == "miter") line.join = swf::JoinStyle::Miter;
    if (joint == "bevel") line.join = swf::JoinStyle::Bevel;
    // Missing or non-finite limits give 3; all limits are then clamped to 1..255.
    line.miterLimit = std::clamp(Number(vm, Arg(args, 7), 3), 1.0, 255.0);
    return line;
}

}  // namespace fw::avm1
