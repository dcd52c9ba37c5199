// Colour matrix and convolution filters: per-pixel arithmetic on straight colour.
#include <QRgb>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "flash/filter_effects.h"

namespace fw {

namespace {

using Straight = std::array<float, 4>;  // R, G, B, A in 0..255

// Recovers straight colour by scaling each channel by 255/alpha. Fully transparent pixels return
// all zeros because their colour is lost. Example: premultiplied red 64 at alpha 128 gives f ≈
// 1.992, so red ≈ 127.5.
Straight Unpremultiplied(QRgb p) {
    const int a = qAlpha(p);
    if (a == 0) return {0, 0, 0, 0};
    const float f = 255.0f / static_cast<float>(a);
    return {static_cast<float>(qRed(p)) * f, static_cast<float>(qGreen(p)) * f,
            static_cast<float>(qBlue(p)) * f, static_cast<float>(a)};
}

// Alpha is rounded and clamped first, then each channel is clamped and multiplied by it with
// rounding. Out-of-range matrix or convolution results therefore saturate instead of wrapping.
// Example: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
QRgb Premultiplied(const Straight& c) {
    auto clamp = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    const int a = clamp(c[3]);
    auto channel = [&](float v) { return (clamp(v) * a + 127) / 255; };
    return qRgba(channel(c[0]), channel(c[1]), channel(c[2]), a);
}

}  // namespace

// Reads `m` as four rows of five. Each output R, G, B, A is a weighted sum of the straight R, G,
// B, A plus the fifth entry as an offset in 0..255 units. Each pixel depends only on itself, so
// the pass runs in place.
void ApplyColorMatrix(QImage& image, const swf::ColorMatrixFilter& filter) {
    const auto& m = filter.m;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Transparent pixels enter as all zeros. A nonzero offset in the alpha row can still
            // make them visible.
            const Straight s = Unpremultiplied(line[x]);
            Straight out{};
            for (std::size_t row = 0; row < 4; ++row) {
                const float* f = &m[row * 5];
                out[row] = f[0] * s[0] + f[1] * s[1] + f[2] * s[2] + f[3] * s[3] + f[4];
            }
            line[x] = Premultiplied(out);
        }
    }
}

void ApplyConvolution(QImage& image, const swf::ConvolutionFilter& filter) {
    const int cols = filter.columns;
    const int rows = filter.rows;
    // Larger matrices are skipped, keeping the work per pixel bounded on damaged files.
    constexpr int kMaxSide = 15;
    // Both sides must be 1..15, and the matrix must hold exactly cols × rows weights; otherwise
    // the image is left unchanged.
    if (cols <= 0 || rows <= 0 || cols > kMaxSide || rows > kMaxSide ||
        filter.matrix.size() != static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows))
        return;
    const int width = image.width();
    const int height = image.height();
    // Holds a straight-colour snapshot, because the output is written in place. Reading neighbours
    // from the image would mix already-filtered pixels into later sums.
    std::vector<Straight> source(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            source[static_cast<std::size_t>(y) * width + x] = Unpremultiplied(line[x]);
    }
    // Straight colour used for every sample beyond the edge when clamping is off.
    const Straight outside{
        static_cast<float>(filter.defaultColor.r), static_cast<float>(filter.defaultColor.g),
        static_cast<float>(filter.defaultColor.b), static_cast<float>(filter.defaultColor.a)};
    // Off-image samples are either the default colour or the nearest edge pixel.
    auto at = [&](int x, int y) -> const Straight& {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            if (!filter.clamp) return outside;
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
        }
        return source[static_cast<std::size_t>(y) * width + x];
    };
    // A zero or non-finite divisor counts as 1, so the division cannot yield infinity or NaN.
    const float divisor =
        filter.divisor == 0 || !std::isfinite(filter.divisor) ? 1 : filter.divisor;
    // With preserveAlpha, alpha (index 3) is neither summed nor changed.
    const int channels = filter.preserveAlpha ? 3 : 4;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            Straight sum{};
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    const float w = filter.matrix[static_cast<std::size_t>(j) * cols + i];
                    // The kernel is centred on cols/2. A 3-wide kernel reads x−1..x+1; a 4-wide
                    // one reads x−2..x+1.
                    const Straight& s = at(x + i - cols / 2, y + j - rows / 2);
                    for (int c = 0; c < channels; ++c) sum[c] += w * s[c];
                }
            // Starts from the centre pixel so that channels left out of the sum keep their own
            // value.
            Straight out = at(x, y);
            // Bias is added after division, in 0..255 units.
            for (int c = 0; c < channels; ++c) out[c] = sum[c] / divisor + filter.bias;
            line[x] = Premultiplied(out);
        }
    }
}

}  // namespace fw
