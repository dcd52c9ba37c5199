#include "flash/fill_brush.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace fw {

namespace {

constexpr double kSquare = 16384.0;

double ToLinear(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int FromLinear(double v) {
    const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(s * 255.0)), 0, 255);
}

QColor Mix(const QColor& a, const QColor& b, double t, bool linearLight) {
    auto channel = [&](int x, int y) {
        if (!linearLight) return static_cast<int>(std::lround(x * (1 - t) + y * t));
        return FromLinear(ToLinear(x) * (1 - t) + ToLinear(y) * t);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()),
                  static_cast<int>(std::lround(a.alpha() * (1 - t) + b.alpha() * t)));
}

// The 256 colours of a ramp whose ratios may go backwards, as the reference player lays them out:
// records are taken in file order, each drawn from where the last one stopped up to its own
// ratio, and at least once, so a record whose ratio was passed already takes the next entry; the
// entries left after the last record keep its colour. Between records the colour blends from the
// record before at its ratio; a record at or below that ratio is drawn in its own colour.
std::array<QColor, 256> RampColors(const std::vector<std::pair<int, QColor>>& stops,
                                   bool linearLight) {
    std::array<QColor, 256> ramp;
    int r = 0;
    std::size_t j = 0;
    for (; j < stops.size() && r < 256; ++j) {
        const auto& [r1, c1] = stops[j];
        do {
            if (j == 0) {
                ramp[static_cast<std::size_t>(r)] = c1;
            } else {
                const auto& [r0, c0] = stops[j - 1];
                ramp[static_cast<std::size_t>(r)] =
                    r1 <= r0 ? c1
                             : Mix(c0, c1, std::clamp(double(r - r0) / (r1 - r0), 0.0, 1.0),
                                   linearLight);
            }
            ++r;
        } while (r <= r1 && r < 256);
    }
    for (; r < 256; ++r) ramp[static_cast<std::size_t>(r)] = stops[j - 1].second;
    return ramp;
}

QGradientStops BuildStops(const swf::Gradient& gradient, const RenderColorTransform& cx) {
    std::vector<std::pair<int, QColor>> colors;
    bool ascending = true;
    for (const swf::GradientStop& s : gradient.stops) {
        if (!colors.empty() && s.ratio < colors.back().first) ascending = false;
        colors.emplace_back(s.ratio, cx.Apply(ToQColor(s.color)));
    }
    const bool linearLight = gradient.interpolation == swf::InterpolationMode::LinearRgb;
    QGradientStops stops;
    if (ascending && !linearLight) {
        for (const auto& [ratio, color] : colors) stops.append({ratio / 255.0, color});
        return stops;
    }
    // Ratios out of order or interpolation in linear light: sample the ramp at every ratio.
    const std::array<QColor, 256> ramp = RampColors(colors, linearLight);
    for (int r = 0; r <= 255; ++r) stops.append({r / 255.0, ramp[static_cast<std::size_t>(r)]});
    return stops;
}

}  // namespace

QBrush GradientBrush(const swf::FillStyle& fill, const RenderColorTransform& cx) {
    const swf::Gradient& g = fill.gradient;
    if (g.stops.empty()) return QBrush(cx.Apply(QColor(0, 0, 0)));
    const QTransform matrix = ToQTransform(fill.matrix);
    if (g.stops.size() == 1 || std::abs(matrix.determinant()) < 1e-12)
        return QBrush(cx.Apply(ToQColor(g.stops.back().color)));
    QGradient gradient;
    if (fill.type == swf::FillType::LinearGradient) {
        gradient = QLinearGradient(-kSquare, 0, kSquare, 0);
    } else {
        const double focal = fill.type == swf::FillType::FocalRadialGradient
                                 ? std::clamp(g.focalPoint, -0.98, 0.98)
                                 : 0.0;
        gradient = QRadialGradient(QPointF(0, 0), kSquare, QPointF(focal * kSquare, 0));
    }
    gradient.setStops(BuildStops(g, cx));
    // Stops blend in straight colour: white at alpha 0 toward black stays white as it fades in.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    switch (g.spread) {
    case swf::SpreadMode::Reflect:
        gradient.setSpread(QGradient::ReflectSpread);
        break;
    case swf::SpreadMode::Repeat:
        gradient.setSpread(QGradient::RepeatSpread);
        break;
    default:
        gradient.setSpread(QGradient::PadSpread);
        break;
    }
    QBrush brush(gradient);
    brush.setTransform(matrix);
    return brush;
}

}  // namespace fw
