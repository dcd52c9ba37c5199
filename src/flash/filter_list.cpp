// A filter list applied in order, with each filter's sizes scaled from stage to device pixels.
#include <QtMath>

#include <cmath>
#include <type_traits>

#include "flash/filter_effects.h"

namespace fw {

namespace {

// Blur radii follow the stage zoom; the pass count is unchanged.
BlurSize Blur(double x, double y, int passes, double scale) {
    return {x * scale, y * scale, passes};
}

// The angle is in radians, and positive y points down. Example: angle π/4, distance 4, scale 2
// gives about (5.66, 5.66).
QPointF Offset(double angle, double distance, double scale) {
    return {std::cos(angle) * distance * scale, std::sin(angle) * distance * scale};
}

// onTop gives Full placement whatever `inner` says.
EffectPlacement BevelPlacement(bool inner, bool onTop) {
    if (onTop) return EffectPlacement::Full;
    return inner ? EffectPlacement::Inner : EffectPlacement::Outer;
}

// Growth of an effect blurred by `blur` and moved by up to `offset` either way.
QMargins Reach(const BlurSize& blur, QPointF offset) {
    constexpr double kFar = 1 << 20;
    // The offset adds the same margin on every side. Example: an offset of (3.2, −1) adds 4
    // horizontally and 1 vertically.
    const int ox = static_cast<int>(std::ceil(std::min(std::abs(offset.x()), kFar)));
    const int oy = static_cast<int>(std::ceil(std::min(std::abs(offset.y()), kFar)));
    const int rx = BlurReach(blur.x, blur.passes) + ox;
    const int ry = BlurReach(blur.y, blur.passes) + oy;
    return {rx, ry, rx, ry};
}

}  // namespace

// Margins add up across the list because each filter works on the output of the one before it.
// Glow grows by its blur alone because it is drawn with no offset. Colour matrix and convolution
// add nothing, and every other filter type adds its blur plus its angle/distance offset.
QMargins FilterGrowth(const swf::FilterList& filters, double scale) {
    QMargins total;
    for (const swf::Filter& filter : filters) {
        total += std::visit(
            [scale](const auto& f) -> QMargins {
                using T = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<T, swf::BlurFilter>) {
                    return Reach(Blur(f.blurX, f.blurY, f.passes, scale), {});
                } else if constexpr (std::is_same_v<T, swf::GlowFilter>) {
                    return Reach(Blur(f.blurX, f.blurY, f.passes, scale), {});
                } else if constexpr (std::is_same_v<T, swf::ColorMatrixFilter> ||
                                     std::is_same_v<T, swf::ConvolutionFilter>) {
                    return {};
                } else {
                    return Reach(Blur(f.blurX, f.blurY, f.passes, scale),
                                 Offset(f.angle, f.distance, scale));
                }
            },
            filter);
    }
    return total;
}

double FilterWork(const swf::FilterList& filters) {
    double work = 0;
    for (const swf::Filter& filter : filters) {
        // Each filter counts one pass. Convolution adds columns × rows and a colour matrix adds
        // nothing; the rest add 2 per blur pass. Example: a glow with 3 passes counts 7, and a 5×5
        // convolution counts 26.
        work += 1 + std::visit(
                        [](const auto& f) -> double {
                            using T = std::decay_t<decltype(f)>;
                            if constexpr (std::is_same_v<T, swf::ColorMatrixFilter>)
                                return 0;
                            else if constexpr (std::is_same_v<T, swf::ConvolutionFilter>)
                                return static_cast<double>(f.columns) * f.rows;
                            else
                                return 2.0 * f.passes;
                        },
                        filter);
    }
    return work;
}

// Filters run in place in list order, each reading what the previous one left.
void ApplyFilters(QImage& image, const swf::FilterList& filters, double scale) {
    for (const swf::Filter& filter : filters) {
        std::visit(
            [&](const auto& f) {
                using T = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<T, swf::BlurFilter>) {
                    ApplyBlur(image, Blur(f.blurX, f.blurY, f.passes, scale));
                } else if constexpr (std::is_same_v<T, swf::DropShadowFilter>) {
                    // A non-positive strength skips the filter, so its knockout and hide-object
                    // settings have no effect either.
                    if (f.strength <= 0) return;
                    ApplyShadow(image, f.color, Blur(f.blurX, f.blurY, f.passes, scale), f.strength,
                                Offset(f.angle, f.distance, scale),
                                {f.inner ? EffectPlacement::Inner : EffectPlacement::Outer,
                                 f.knockout, f.compositeSource});
                } else if constexpr (std::is_same_v<T, swf::GlowFilter>) {
                    if (f.strength <= 0) return;
                    // Glow is drawn with no offset; its compositeSource flag decides whether the
                    // object is shown.
                    ApplyShadow(image, f.color, Blur(f.blurX, f.blurY, f.passes, scale), f.strength,
                                {},
                                {f.inner ? EffectPlacement::Inner : EffectPlacement::Outer,
                                 f.knockout, f.compositeSource});
                } else if constexpr (std::is_same_v<T, swf::BevelFilter>) {
                    // Bevel and both gradient filters always keep the source. Their placement
                    // comes from inner and onTop.
                    ApplyBevel(image, f.highlightColor, f.shadowColor,
                               Blur(f.blurX, f.blurY, f.passes, scale), f.strength,
                               Offset(f.angle, f.distance, scale),
                               {BevelPlacement(f.inner, f.onTop), f.knockout, true});
                } else if constexpr (std::is_same_v<T, swf::GradientGlowFilter>) {
                    ApplyGradientGlow(image, f.stops, Blur(f.blurX, f.blurY, f.passes, scale),
                                      f.strength, Offset(f.angle, f.distance, scale),
                                      {BevelPlacement(f.inner, f.onTop), f.knockout, true});
                } else if constexpr (std::is_same_v<T, swf::GradientBevelFilter>) {
                    ApplyGradientBevel(image, f.stops, Blur(f.blurX, f.blurY, f.passes, scale),
                                       f.strength, Offset(f.angle, f.distance, scale),
                                       {BevelPlacement(f.inner, f.onTop), f.knockout, true});
                } else if constexpr (std::is_same_v<T, swf::ColorMatrixFilter>) {
                    ApplyColorMatrix(image, f);
                } else {
                    // The remaining filter kind here is the convolution.
                    ApplyConvolution(image, f);
                }
            },
            filter);
    }
}

}  // namespace fw
