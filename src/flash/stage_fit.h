#pragma once
// Where the stage lands in a drawing area: "show all" scaling, keeping the aspect ratio, centred,
// with the background colour filling the bands on two sides.

#include <QRect>
#include <QRectF>
#include <QTransform>

namespace fw {

// Maps twips on the main timeline to device pixels of an area of `area` pixels.
// `frameTwips` is the stage rectangle in twips (FrameSize). An empty stage maps to identity scaling.
QTransform ShowAllTransform(const QRectF& frameTwips, const QSizeF& area);

}  // namespace fw
