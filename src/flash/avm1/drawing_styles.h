#pragma once
// The styles of the drawing API read from a script's arguments: beginFill, beginGradientFill,
// beginBitmapFill, lineStyle and lineGradientStyle, as the reference player takes them.
#include <memory>
#include <optional>
#include <vector>

#include "flash/avm1/vm.h"
#include "flash/swf/drawn_edge.h"

namespace fw::avm1 {

// beginFill(rgb, alpha = 100); none without arguments.
std::optional<swf::DrawnFill> SolidFillArgs(Vm& vm, const std::vector<Value>& args);
// beginGradientFill(type, colors, alphas, ratios, matrix, spreadMethod, interpolationMethod,
// focalPointRatio); none when the type or the arrays make no gradient. lineGradientStyle takes
// the same.
std::optional<swf::FillStyle> GradientFillArgs(Vm& vm, const std::vector<Value>& args);
// beginBitmapFill(bitmap, matrix, repeat = true, smoothing = false); none without a live bitmap.
std::optional<swf::DrawnFill> BitmapFillArgs(Vm& vm, const std::vector<Value>& args);
// lineStyle(thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle, miterLimit);
// none when the thickness is missing or undefined.
std::optional<swf::LineStyle> LineStyleArgs(Vm& vm, const std::vector<Value>& args);

// The pixels of a live BitmapData (builtins_bitmap.cpp); null for anything else.
std::shared_ptr<const swf::DrawnBitmap> DrawnBitmapOf(const Value& v);

}  // namespace fw::avm1
