#pragma once
// Blend modes that QPainter has no composition mode for, as per-pixel loops on premultiplied
// ARGB32 images.
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <optional>

namespace fw {

enum class PixelBlend {
    Add,       // min(1, S + D) per colour channel
    Subtract,  // max(0, D − S) per colour channel
    Invert,    // the backdrop inverted where the object covers it
};

// How a layer joins what lies under it: a QPainter composition mode, or one of the loops above.
struct LayerBlend {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    std::optional<PixelBlend> pixels;
};

// Blends `layer` into `dest` with its top-left corner at `at` (in dest's pixels); alpha is
// S.a + D.a·(1 − S.a) for every mode.
void BlendPixels(QImage& dest, QPoint at, const QImage& layer, PixelBlend blend);

}  // namespace fw
