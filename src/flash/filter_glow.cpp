// Glow, drop shadow, bevel and their gradient forms: an effect made from the blurred alpha of the
// object, composed inside, behind or over it.
#include <QRgb>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "flash/filter_effects.h"
#include "flash/filter_pixel.h"

namespace fw {

using namespace filter_pixel;

namespace {

// The object's alpha, blurred.
class BlurredAlpha {
public:
    // Copies only the alpha channel, one byte per pixel with row stride `width_`. It then blurs
    // that copy in place, so the image itself is untouched.
    BlurredAlpha(const QImage& image, const BlurSize& blur)
        : width_(image.width()), height_(image.height()),
          alpha_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        for (int y = 0; y < height_; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::uint8_t* out = alpha_.data() + static_cast<std::size_t>(y) * width_;
            for (int x = 0; x < width_; ++x) out[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
        BoxBlur(alpha_.data(), width_, height_, width_, 1, blur);
    }
    // Outside the bitmap is transparent.
    std::uint32_t At(int x, int y) const {
        // Offset lookups that land past the edge read as transparent.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return alpha_[static_cast<std::size_t>(y) * width_ + x];
    }

private:
    int width_, height_;
    std::vector<std::uint8_t> alpha_;
};

// The source pixel joined with the effect pixel (both premultiplied).
QRgb Compose(QRgb source, QRgb effect, const EffectComposite& c) {
    const auto sourceAlpha = static_cast<std::uint32_t>(qAlpha(source));
    const auto effectAlpha = static_cast<std::uint32_t>(qAlpha(effect));
    // Inner cuts the effect to the source's alpha; Outer cuts it to where the source is not; Full
    // leaves it uncut. When the source is kept, the effect sits over it in Inner and Full, and
    // behind it in Outer.
    switch (c.placement) {
    case EffectPlacement::Inner: {
        const QRgb effectOn = Scale(effect, sourceAlpha);
        // Knockout or a hidden source leaves only the effect, cut to the object.
        if (c.knockout || !c.showSource) return effectOn;
        return Add(effectOn, Scale(source, 255 - effectAlpha));
    }
    case EffectPlacement::Outer: {
        const QRgb effectBehind = Scale(effect, 255 - sourceAlpha);
        if (c.knockout) return effectBehind;
        // With the object hidden and no knockout, the whole effect shows, including under the
        // object.
        if (!c.showSource) return effect;
        return Add(source, effectBehind);
    }
    case EffectPlacement::Full:
        if (c.knockout || !c.showSource) return effect;
        return Add(effect, Scale(source, 255 - effectAlpha));
    }
    // Reached only for a placement outside the three cases; the pixel is kept as it was.
    return source;
}

// Strength in 8.8 fixed point, as the file stores it.
std::uint32_t StrengthFixed(double strength) {
    // Rounds strength × 256 and clamps it to 0..65280. Example: strength 1.0 gives 256, and 2.5
    // gives 640.
    return static_cast<std::uint32_t>(std::clamp(std::lround(strength * 256.0), 0L, 255L * 256));
}

std::uint32_t Amplify(std::int64_t value, std::uint32_t strength) {
    // Scales by the 8.8 strength and clamps to 0..255; negative values give 0. Example: 100 at k =
    // 512 gives 200, and 200 gives 400, clamped to 255.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>((value * strength) >> 8, 0, 255));
}

struct Offset {
    int x, y;
};
Offset Whole(QPointF offset) {
    // The offset is clamped to ±2^20 before rounding so that the result fits in int.
    constexpr double kFar = 1 << 20;
    return {static_cast<int>(std::lround(std::clamp(offset.x(), -kFar, kFar))),
            static_cast<int>(std::lround(std::clamp(offset.y(), -kFar, kFar)))};
}

// Runs `effect(x, y)` -> effect pixel over the image and composes each with its source pixel.
template <class Effect>
void ComposeEach(QImage& image, const EffectComposite& composite, Effect effect) {
    // Each pixel is overwritten in place. The effect lambdas read only the blurred copy or the
    // ramp, never the image, so the order of writes does not matter.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = Compose(line[x], effect(x, y), composite);
    }
}

// 256 straight colours from the stops, as a linear gradient spreads them.
std::array<QRgb, 256> Ramp(const std::vector<swf::GradientFilterStop>& stops) {
    // An empty stop list gives an all-transparent ramp.
    std::array<QRgb, 256> ramp{};
    if (stops.empty()) return ramp;
    std::size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        while (next < stops.size() && stops[next].ratio < i) ++next;
        const swf::GradientFilterStop& hi = stops[std::min(next, stops.size() - 1)];
        const swf::GradientFilterStop& lo = stops[next == 0 ? 0 : next - 1];
        // Before the first stop, past the last, or between stops with equal ratios, the ramp takes
        // a single stop's colour.
        if (next == 0 || next >= stops.size() || hi.ratio == lo.ratio) {
            const swf::Rgba c = next >= stops.size() ? stops.back().color : hi.color;
            ramp[static_cast<std::size_t>(i)] = Premultiplied(c, c.a);
            continue;
        }
        // Example: stops at ratio 0 (alpha 0) and 255 (alpha 255). At i = 128, t = 128/255, so
        // alpha = 128.
        const double t = static_cast<double>(i - lo.ratio) / (hi.ratio - lo.ratio);
        auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
        const swf::Rgba c{static_cast<std::uint8_t>(mix(lo.color.r, hi.color.r)),
                          static_cast<std::uint8_t>(mix(lo.color.g, hi.color.g)),
                          static_cast<std::uint8_t>(mix(lo.color.b, hi.color.b)),
                          static_cast<std::uint8_t>(mix(lo.color.a, hi.color.a))};
        ramp[static_cast<std::size_t>(i)] = Premultiplied(c, c.a);
    }
    return ramp;
}

}  // namespace

void ApplyShadow(QImage& image, swf::Rgba color, const BlurSize& blur, double strength,
                 QPointF offset, const EffectComposite& composite) {
    // The blurred alpha is read at (x − o.x, y − o.y), so the shadow appears shifted by +offset.
    const BlurredAlpha blurred(image, blur);
    const std::uint32_t k = StrengthFixed(strength);
    const Offset o = Whole(offset);
    const bool inner = composite.placement == EffectPlacement::Inner;
    ComposeEach(image, composite, [&](int x, int y) {
        const std::uint32_t b = blurred.At(x - o.x, y - o.y);
        // Inner effects use the inverse coverage, so they are strongest just inside the object's
        // edge. Example: b = 255 at strength 1 gives amount 255; colour alpha 128 then makes
        // effect alpha 128.
        const std::uint32_t amount = Amplify(inner ? 255 - b : b, k);
        return Premultiplied(color, Mul255(amount, color.a));
    });
}

void ApplyBevel(QImage& image, swf::Rgba highlight, swf::Rgba shadow, const BlurSize& blur,
                double strength, QPointF offset, const EffectComposite& composite) {
    const BlurredAlpha blurred(image, blur);
    const std::uint32_t k = StrengthFixed(strength);
    const Offset o = Whole(offset);
    ComposeEach(image, composite, [&](int x, int y) {
        // Compares the blurred alpha on the two sides of each pixel along the offset. A flat area
        // gives rise 0 and so a fully transparent shadow pixel.
        const std::int64_t rise =
            static_cast<std::int64_t>(blurred.At(x + o.x, y + o.y)) - blurred.At(x - o.x, y - o.y);
        // Example: rise 40 at strength 2 (k = 512) gives amount 80, which is then scaled by the
        // colour's alpha.
        if (rise > 0) return Premultiplied(highlight, Mul255(Amplify(rise, k), highlight.a));
        return Premultiplied(shadow, Mul255(Amplify(-rise, k), shadow.a));
    });
}

void ApplyGradientGlow(QImage& image, const std::vector<swf::GradientFilterStop>& stops,
                       const BlurSize& blur, double strength, QPointF offset,
                       const EffectComposite& composite) {
    const BlurredAlpha blurred(image, blur);
    const std::uint32_t k = StrengthFixed(strength);
    const Offset o = Whole(offset);
    const std::array<QRgb, 256> ramp = Ramp(stops);
    const bool inner = composite.placement == EffectPlacement::Inner;
    ComposeEach(image, composite, [&](int x, int y) {
        const std::uint32_t b = blurred.At(x - o.x, y - o.y);
        // The amplified amount indexes the ramp directly. Where the blurred alpha gives amount 0,
        // the pixel takes ramp[0], whatever colour that stop holds.
        return ramp[Amplify(inner ? 255 - b : b, k)];
    });
}

void ApplyGradientBevel(QImage& image, const std::vector<swf::GradientFilterStop>& stops,
                        const BlurSize& blur, double strength, QPointF offset,
                        const EffectComposite& composite) {
    const BlurredAlpha blurred(image, blur);
    const std::uint32_t k = StrengthFixed(strength);
    const Offset o = Whole(offset);
    const std::array<QRgb, 256> ramp = Ramp(stops);
    ComposeEach(image, composite, [&](int x, int y) {
        // Half way is flat; the highlight side runs toward ratio 0, the shadow side toward 255.
        const std::int64_t fall =
            static_cast<std::int64_t>(blurred.At(x - o.x, y - o.y)) - blurred.At(x + o.x, y + o.y);
        // Uses half the gain of Amplify, centred on 128. Example: fall 100 at k = 256 gives 128 +
        // 50 = 178, toward the shadow end. A negative fall moves the index below 128.
        const std::int64_t index = 128 + ((fall * k) >> 9);
        return ramp[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, 255))];
    });
}

void ApplyBlur(QImage& image, const BlurSize& blur) {
    // Blurs all four premultiplied bytes of each pixel in place, at the image's own line stride,
    // so colour and alpha spread together.
    BoxBlur(image.bits(), image.width(), image.height(), image.bytesPerLine(), 4, blur);
}

}  // namespace fw
