#pragma once
// Bitmap filters drawn on premultiplied ARGB32 images: the object drawn alone in device pixels,
// with room around it for what the filters add.
#include <QImage>
#include <QMargins>
#include <QPointF>

#include "flash/filter_blur.h"
#include "flash/swf/filters.h"

namespace fw {

// Device pixels the filters add around the object on each side, applied in order; `scale` is
// device pixels per stage pixel (filter sizes follow the stage zoom, not the object's matrix).
QMargins FilterGrowth(const swf::FilterList& filters, double scale);

// Rough work per pixel of applying the filters (passes over the bitmap), to bound the work a
// damaged file can ask for.
double FilterWork(const swf::FilterList& filters);

// Applies the filters in order to `image`, which holds the object with FilterGrowth around it.
void ApplyFilters(QImage& image, const swf::FilterList& filters, double scale);

// The single filters, with sizes already in device pixels.
enum class EffectPlacement {
    Inner,  // on the object, where it is opaque
    Outer,  // behind the object, outside it
    Full,   // over the object and around it
};
struct EffectComposite {
    EffectPlacement placement = EffectPlacement::Outer;
    bool knockout = false;   // the effect alone, cut to where it shows
    bool showSource = true;  // false: the effect without the object (drop shadow's hide object)
};

// Glow and drop shadow: the blurred alpha, shifted by `offset`, in one colour.
void ApplyShadow(QImage& image, swf::Rgba color, const BlurSize& blur, double strength,
                 QPointF offset, const EffectComposite& composite);
// Bevel: highlight where the blurred alpha rises toward +offset, shadow where it falls.
void ApplyBevel(QImage& image, swf::Rgba highlight, swf::Rgba shadow, const BlurSize& blur,
                double strength, QPointF offset, const EffectComposite& composite);
// Gradient glow and gradient bevel: the same amounts indexing a colour ramp.
void ApplyGradientGlow(QImage& image, const std::vector<swf::GradientFilterStop>& stops,
                       const BlurSize& blur, double strength, QPointF offset,
                       const EffectComposite& composite);
void ApplyGradientBevel(QImage& image, const std::vector<swf::GradientFilterStop>& stops,
                        const BlurSize& blur, double strength, QPointF offset,
                        const EffectComposite& composite);
void ApplyBlur(QImage& image, const BlurSize& blur);
void ApplyColorMatrix(QImage& image, const swf::ColorMatrixFilter& filter);
void ApplyConvolution(QImage& image, const swf::ConvolutionFilter& filter);

}  // namespace fw
