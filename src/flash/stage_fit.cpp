/*
 * Builds the uniform scale that fits the stage, at 20 twips a pixel, into an area and centres it.
 */
#include "flash/stage_fit.h"

#include <algorithm>

namespace fw {

QTransform ShowAllTransform(const QRectF& frameTwips, const QSizeF& area) {
    const double w = frameTwips.width() / 20.0;
    const double h = frameTwips.height() / 20.0;
    double s = 1.0;
    // Example: a 550×400 px stage in 1100×600 gives s = min(2, 1.5) = 1.5, ox = 137.5, oy = 0.
    if (w > 0 && h > 0) s = std::min(area.width() / w, area.height() / h);
    const double ox = (area.width() - w * s) / 2.0;
    const double oy = (area.height() - h * s) / 2.0;
    // QTransform applies these calls last first: shift to the stage origin, scale, then centre.
    QTransform t;
    t.translate(ox, oy);
    t.scale(s / 20.0, s / 20.0);
    t.translate(-frameTwips.left(), -frameTwips.top());
    return t;
}

}  // namespace fw
