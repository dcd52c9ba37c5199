#include "flash/filter_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fw {

namespace {

constexpr double kMaxWidth = 255;

// A box of total width b centred on the pixel: weight 1 out to ⌊r⌋, the fraction r − ⌊r⌋ on the
// two taps beyond, r = (b − 1) / 2; kept in 16.16 fixed point so the weights sum to the divisor
// exactly.
struct Box {
    int reach = 0;                // ⌊r⌋
    std::int64_t edgeWeight = 0;  // fraction · 65536
    std::int64_t divisor = 0;     // Σ weights · 65536
    double inverse = 0;           // 1 / divisor

    explicit Box(double width) {
        const double r = (std::min(width, kMaxWidth) - 1) / 2;
        reach = static_cast<int>(std::floor(r));
        edgeWeight = std::llround((r - reach) * 65536.0);
        divisor = (2 * static_cast<std::int64_t>(reach) + 1) * 65536 + 2 * edgeWeight;
        inverse = 1.0 / static_cast<double>(divisor);
    }

    // ⌊sum / divisor⌋ capped at 255, by a multiplication: an integer division per value was most
    // of a blur's time. sum < 2^32 and the divisor < 2^25, so the half added keeps the quotient
    // clear of the rounding error of the product and the result exact.
    std::uint8_t Average(std::int64_t sum) const {
        const auto q = static_cast<std::int64_t>((static_cast<double>(sum) + 0.5) * inverse);
        return static_cast<std::uint8_t>(std::min<std::int64_t>(255, q));
    }
};

// One horizontal box step over a row of `n` pixels of `c` interleaved values each, through
// `line` as scratch: the row with reach + 1 transparent pixels on either side, so the taps need
// no bounds checks, and every channel's running sum kept side by side.
template <std::size_t c>
void BlurRow(std::uint8_t* row, int n, const Box& box, std::vector<std::uint8_t>& line) {
    const auto pad = static_cast<std::size_t>(box.reach) + 1;
    const std::size_t values = static_cast<std::size_t>(n) * c;
    line.assign(values + 2 * pad * c, 0);
    std::copy_n(row, values, line.data() + pad * c);
    // Tap i of the row (from -pad to n - 1 + pad) is at line[(i + pad) * c].
    const std::uint8_t* at = line.data() + pad * c;
    const std::ptrdiff_t reach = box.reach;
    const auto stride = static_cast<std::ptrdiff_t>(c);
    std::int64_t inner[c] = {};
    for (std::ptrdiff_t i = -reach; i <= reach; ++i)
        for (std::size_t k = 0; k < c; ++k)
            inner[k] += at[i * stride + static_cast<std::ptrdiff_t>(k)];
    const std::uint8_t* before = at - (reach + 1) * stride;  // tap x - reach - 1
    const std::uint8_t* after = at + (reach + 1) * stride;   // tap x + reach + 1
    const std::uint8_t* leaving = at - reach * stride;       // tap x - reach
    for (int x = 0; x < n; ++x) {
        for (std::size_t k = 0; k < c; ++k) {
            const std::int64_t edges = before[k] + after[k];
            row[k] = box.Average(inner[k] * 65536 + box.edgeWeight * edges);
            inner[k] += after[k] - leaving[k];
        }
        row += c;
        before += c;
        after += c;
        leaving += c;
    }
}

// One vertical box step over all columns at once, row by row, so memory is read in order.
void BlurColumns(std::uint8_t* data, int height, std::ptrdiff_t stride, std::size_t rowBytes,
                 const Box& box, std::vector<std::uint8_t>& copy) {
    copy.resize(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(data + y * stride, rowBytes,
                    copy.data() + rowBytes * static_cast<std::size_t>(y));
    auto row = [&](int y) -> const std::uint8_t* {
        return y < 0 || y >= height ? nullptr
                                    : copy.data() + rowBytes * static_cast<std::size_t>(y);
    };
    std::vector<std::int32_t> inner(rowBytes, 0);
    for (int i = -box.reach; i <= box.reach; ++i)
        if (const std::uint8_t* r = row(i))
            for (std::size_t k = 0; k < rowBytes; ++k) inner[k] += r[k];
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* before = row(y - box.reach - 1);
        const std::uint8_t* after = row(y + box.reach + 1);
        const std::uint8_t* leaving = row(y - box.reach);
        std::uint8_t* out = data + y * stride;
        for (std::size_t k = 0; k < rowBytes; ++k) {
            const std::int64_t edges = (before ? before[k] : 0) + (after ? after[k] : 0);
            const std::int64_t sum = std::int64_t{inner[k]} * 65536 + box.edgeWeight * edges;
            out[k] = box.Average(sum);
            inner[k] += (after ? after[k] : 0) - (leaving ? leaving[k] : 0);
        }
    }
}

}  // namespace

int BlurReach(double width, int passes) {
    if (width <= 1 || passes <= 0) return 0;
    return passes * (Box(width).reach + 1);
}

void BoxBlur(std::uint8_t* data, int width, int height, std::ptrdiff_t stride, int channels,
             const BlurSize& blur) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 4)) return;
    const bool horizontal = blur.x > 1;
    const bool vertical = blur.y > 1;
    if (!horizontal && !vertical) return;
    const Box boxX(blur.x);
    const Box boxY(blur.y);
    std::vector<std::uint8_t> line;
    for (int pass = 0; pass < blur.passes; ++pass) {
        if (horizontal)
            for (int y = 0; y < height; ++y) {
                if (channels == 4)
                    BlurRow<4>(data + y * stride, width, boxX, line);
                else
                    BlurRow<1>(data + y * stride, width, boxX, line);
            }
        if (vertical)
            BlurColumns(data, height, stride,
                        static_cast<std::size_t>(width) * static_cast<std::size_t>(channels), boxY,
                        line);
    }
}

}  // namespace fw
