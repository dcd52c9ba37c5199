#include "fill_brush.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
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

QGradientStops BuildStops(const swf::Gradient &gradient, const RenderColorTransform &cx) {
  QGradientStops stops;
  for (const swf::GradientStop &s : gradient.stops) {
    const double pos = s.ratio / 255.0;
    // Ratios going backwards are pulled up to the previous one, which makes a hard step.
    const double at = stops.isEmpty() ? pos : std::max(pos, stops.back().first);
    stops.append({at, cx.Apply(ToQColor(s.color))});
  }
  if (gradient.interpolation != swf::InterpolationMode::LinearRgb || stops.size() < 2) return stops;
  // Interpolation in linear light, approximated by extra stops between each pair.
  QGradientStops dense;
  constexpr int kSteps = 8;
  for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
    const auto &[p0, c0] = stops[i];
    const auto &[p1, c1] = stops[i + 1];
    for (int k = 0; k < kSteps; ++k) {
      const double t = double(k) / kSteps;
      auto mix = [t](int a, int b) { return FromLinear(ToLinear(a) * (1 - t) + ToLinear(b) * t); };
      dense.append({p0 + (p1 - p0) * t,
                    QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()),
                           static_cast<int>(std::lround(c0.alpha() * (1 - t) + c1.alpha() * t)))});
    }
  }
  dense.append(stops.back());
  return dense;
}

}  // namespace

QBrush GradientBrush(const swf::FillStyle &fill, const RenderColorTransform &cx) {
  const swf::Gradient &g = fill.gradient;
  if (g.stops.empty()) return QBrush(cx.Apply(QColor(0, 0, 0)));
  const QTransform matrix = ToQTransform(fill.matrix);
  if (g.stops.size() == 1 || std::abs(matrix.determinant()) < 1e-12)
    return QBrush(cx.Apply(ToQColor(g.stops.back().color)));
  QGradient gradient;
  if (fill.type == swf::FillType::LinearGradient) {
    gradient = QLinearGradient(-kSquare, 0, kSquare, 0);
  } else {
    const double focal = fill.type == swf::FillType::FocalRadialGradient ? std::clamp(g.focalPoint, -0.98, 0.98) : 0.0;
    gradient = QRadialGradient(QPointF(0, 0), kSquare, QPointF(focal * kSquare, 0));
  }
  gradient.setStops(BuildStops(g, cx));
  switch (g.spread) {
    case swf::SpreadMode::Reflect: gradient.setSpread(QGradient::ReflectSpread); break;
    case swf::SpreadMode::Repeat: gradient.setSpread(QGradient::RepeatSpread); break;
    default: gradient.setSpread(QGradient::PadSpread); break;
  }
  QBrush brush(gradient);
  brush.setTransform(matrix);
  return brush;
}

QBrush BitmapBrush(const QImage &image, const swf::Matrix &matrix) {
  QBrush brush(image);
  brush.setTransform(ToQTransform(matrix));
  return brush;
}

}  // namespace fw
