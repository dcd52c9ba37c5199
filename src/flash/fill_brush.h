#pragma once
// Qt brushes for SWF fill styles, with the colour transform applied to their colours.

#include <QBrush>
#include <QImage>
#include <QTransform>

#include "flash/render_color.h"
#include "flash/swf/shape.h"

namespace fw {

inline QTransform ToQTransform(const swf::Matrix& m) {
    return QTransform(m.scaleX, m.rotateSkew0, m.rotateSkew1, m.scaleY, m.translateX, m.translateY);
}

inline QColor ToQColor(const swf::Rgba& c) {
    return QColor(c.r, c.g, c.b, c.a);
}

// Brush of a gradient fill in shape coordinates (the gradient matrix becomes the brush transform).
// No stops: solid black; a collapsed matrix: the colour of the last stop.
QBrush GradientBrush(const swf::FillStyle& fill, const RenderColorTransform& cx);

}  // namespace fw
