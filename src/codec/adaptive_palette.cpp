#include "codec/adaptive_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace fw {
namespace {

struct Entry {
    std::uint32_t rgb;  // 0xRRGGBB
    std::uint32_t count;
};

inline int Channel(std::uint32_t rgb, int c) {
    return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
}

struct Centroid {
    std::array<double, 3> sum{};
    double weight = 0;
};

// Weighted spread of a run of entries: total squared distance from its mean, and the channel
// that spreads most.
struct Spread {
    double error = 0;
    int channel = 0;
};

Spread SpreadOf(std::span<const Entry> entries) {
    std::array<double, 3> sum{}, squares{};
    double weight = 0;
    for (const Entry& e : entries) {
        for (int c = 0; c < 3; ++c) {
            const double v = Channel(e.rgb, c);
            sum[c] += v * e.count;
            squares[c] += v * v * e.count;
        }
        weight += e.count;
    }
    Spread spread;
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        const double variance = squares[c] - sum[c] * sum[c] / weight;
        spread.error += variance;
        if (variance > widest) {
            widest = variance;
            spread.channel = c;
        }
    }
    return spread;
}

struct Box {
    std::size_t begin, end;
    Spread spread;
};

// Median cut: the box with the largest error is split at the weighted median of its widest
// channel until there are `wanted` boxes.
std::vector<std::array<int, 3>> MedianCut(std::vector<Entry>& entries, int wanted) {
    std::vector<Box> boxes{{0, entries.size(), SpreadOf(entries)}};
    while (static_cast<int>(boxes.size()) < wanted) {
        auto worst = boxes.end();
        for (auto it = boxes.begin(); it != boxes.end(); ++it)
            if (it->end - it->begin > 1 &&
                (worst == boxes.end() || it->spread.error > worst->spread.error))
                worst = it;
        if (worst == boxes.end() || worst->spread.error <= 0) break;
        const Box box = *worst;
        const int c = box.spread.channel;
        auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [c](const Entry& a, const Entry& b) {
            return Channel(a.rgb, c) < Channel(b.rgb, c);
        });
        double total = 0;
        for (auto it = first; it != last; ++it) total += it->count;
        double run = 0;
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            run += entries[i].count;
            split = i + 1;
            if (run >= total / 2) break;
        }
        const std::span<const Entry> all(entries);
        *worst = Box{box.begin, split, SpreadOf(all.subspan(box.begin, split - box.begin))};
        boxes.push_back(Box{split, box.end, SpreadOf(all.subspan(split, box.end - split))});
    }
    std::vector<std::array<int, 3>> palette;
    for (const Box& box : boxes) {
        Centroid centroid;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c)
                centroid.sum[c] += Channel(entries[i].rgb, c) * double(entries[i].count);
            centroid.weight += entries[i].count;
        }
        std::array<int, 3> color{};
        for (int c = 0; c < 3; ++c)
            color[c] = static_cast<int>(std::lround(centroid.sum[c] / centroid.weight));
        palette.push_back(color);
    }
    return palette;
}

int Distance(const std::array<int, 3>& a, int r, int g, int b) {
    const int dr = a[0] - r, dg = a[1] - g, db = a[2] - b;
    return dr * dr * 2 + dg * dg * 3 + db * db;
}

int Nearest(const std::vector<std::array<int, 3>>& palette, int r, int g, int b) {
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        const int d = Distance(palette[static_cast<std::size_t>(i)], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Moves each entry to the mean of the colours nearest to it; every colour's nearest entry lands
// in `nearest`.
void Refine(const std::vector<Entry>& entries, std::vector<std::array<int, 3>>& palette,
            std::vector<std::uint8_t>& nearest, int rounds) {
    nearest.resize(entries.size());
    for (int round = 0; round <= rounds; ++round) {
        std::vector<Centroid> centroids(palette.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t rgb = entries[i].rgb;
            const int n = Nearest(palette, Channel(rgb, 0), Channel(rgb, 1), Channel(rgb, 2));
            nearest[i] = static_cast<std::uint8_t>(n);
            Centroid& centroid = centroids[static_cast<std::size_t>(n)];
            for (int c = 0; c < 3; ++c)
                centroid.sum[c] += Channel(rgb, c) * double(entries[i].count);
            centroid.weight += entries[i].count;
        }
        if (round == rounds) break;
        for (std::size_t p = 0; p < palette.size(); ++p) {
            if (centroids[p].weight == 0) continue;
            for (int c = 0; c < 3; ++c)
                palette[p][c] =
                    static_cast<int>(std::lround(centroids[p].sum[c] / centroids[p].weight));
        }
    }
}

// Nearest entries of quantised colours, looked up once per 6-bit cell.
class NearestCache {
public:
    explicit NearestCache(const std::vector<std::array<int, 3>>& palette)
        : palette_(palette), cells_(std::size_t{1} << 18, -1) {}
    int Find(int r, int g, int b) {
        const std::size_t cell =
            (std::size_t(r >> 2) << 12) | (std::size_t(g >> 2) << 6) | std::size_t(b >> 2);
        if (cells_[cell] < 0)
            cells_[cell] = static_cast<std::int16_t>(
                Nearest(palette_, (r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2));
        return cells_[cell];
    }

private:
    const std::vector<std::array<int, 3>>& palette_;
    std::vector<std::int16_t> cells_;
};

constexpr std::array<std::array<int, 8>, 8> kBayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

}  // namespace

AdaptivePicture QuantizePicture(std::span<const std::uint8_t> pixels, std::int32_t width,
                                std::int32_t height, std::size_t stride, int maxColors,
                                std::optional<std::uint32_t> key, DitherMode dither) {
    if (width <= 0 || height <= 0 || maxColors < 2 || maxColors > 256 ||
        stride < std::size_t(width) * 4 ||
        pixels.size() < stride * std::size_t(height - 1) + std::size_t(width) * 4)
        throw std::invalid_argument("picture does not fit its pixels");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<std::uint32_t> rgb(count);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + stride * std::size_t(y);
        for (std::int32_t x = 0; x < width; ++x, row += 4)
            rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                (std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0];
    }

    // The histogram: distinct colours with their counts, the key colour set apart.
    std::vector<std::uint32_t> sorted = rgb;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Entry> entries;
    bool hasKey = false;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        if (key && sorted[i] == *key)
            hasKey = true;
        else
            entries.push_back({sorted[i], static_cast<std::uint32_t>(j - i)});
        i = j;
    }
    const int wanted = maxColors - (hasKey ? 1 : 0);

    AdaptivePicture out;
    out.indexes.resize(count);
    std::vector<std::array<int, 3>> palette;
    const bool exact = static_cast<int>(entries.size()) <= wanted;
    std::vector<std::uint8_t> nearest;  // for each entry, sorted by colour
    if (exact) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            palette.push_back({Channel(entries[i].rgb, 0), Channel(entries[i].rgb, 1),
                               Channel(entries[i].rgb, 2)});
            nearest.push_back(static_cast<std::uint8_t>(i));
        }
    } else {
        std::vector<Entry> work = entries;
        palette = MedianCut(work, wanted);
        Refine(entries, palette, nearest, 3);
    }
    const int keyIndex = hasKey ? static_cast<int>(palette.size()) : -1;
    // No other entry may carry the key colour: it would be drawn transparent too.
    if (hasKey) {
        const std::array<int, 3> k{Channel(*key, 0), Channel(*key, 1), Channel(*key, 2)};
        for (auto& color : palette)
            if (color == k) color[0] += color[0] > 0 ? -1 : 1;
    }

    const auto entryOf = [&](std::uint32_t color) {
        const auto it = std::lower_bound(entries.begin(), entries.end(), color,
                                         [](const Entry& e, std::uint32_t v) { return e.rgb < v; });
        return nearest[static_cast<std::size_t>(it - entries.begin())];
    };
    if (exact || dither == DitherMode::None) {
        std::uint32_t last = ~0u;
        std::uint8_t lastIndex = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (rgb[i] != last) {
                last = rgb[i];
                lastIndex = hasKey && rgb[i] == *key ? static_cast<std::uint8_t>(keyIndex)
                                                     : entryOf(rgb[i]);
            }
            out.indexes[i] = lastIndex;
        }
    } else if (dither == DitherMode::Ordered) {
        NearestCache cache(palette);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                if (hasKey && rgb[i] == *key) {
                    out.indexes[i] = static_cast<std::uint8_t>(keyIndex);
                    continue;
                }
                const int n = entryOf(rgb[i]);
                const int r = Channel(rgb[i], 0), g = Channel(rgb[i], 1), b = Channel(rgb[i], 2);
                const auto& p = palette[std::size_t(n)];
                // Only where the nearest entry is off by more than a step: flat areas stay flat.
                if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) <= 3) {
                    out.indexes[i] = static_cast<std::uint8_t>(n);
                    continue;
                }
                const int t = (kBayer[std::size_t(y & 7)][std::size_t(x & 7)] - 32) / 4;
                out.indexes[i] = static_cast<std::uint8_t>(cache.Find(std::clamp(r + t, 0, 255),
                                                                      std::clamp(g + t, 0, 255),
                                                                      std::clamp(b + t, 0, 255)));
            }
        }
    } else {
        NearestCache cache(palette);
        // Errors of this row and the next, in 1/16ths, with a margin of one pixel each side.
        std::vector<std::array<int, 3>> current(std::size_t(width) + 2),
            next(std::size_t(width) + 2);
        for (std::int32_t y = 0; y < height; ++y) {
            std::fill(next.begin(), next.end(), std::array<int, 3>{});
            for (std::int32_t x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                if (hasKey && rgb[i] == *key) {
                    out.indexes[i] = static_cast<std::uint8_t>(keyIndex);
                    continue;
                }
                std::array<int, 3> want{};
                for (int c = 0; c < 3; ++c)
                    want[std::size_t(c)] = std::clamp(
                        Channel(rgb[i], c) + current[std::size_t(x) + 1][std::size_t(c)] / 16, 0,
                        255);
                const int n = cache.Find(want[0], want[1], want[2]);
                out.indexes[i] = static_cast<std::uint8_t>(n);
                for (int c = 0; c < 3; ++c) {
                    int e = want[std::size_t(c)] - palette[std::size_t(n)][std::size_t(c)];
                    // Small errors are dropped and the rest damped, so flat areas stay flat.
                    if (std::abs(e) < 3) continue;
                    e = e * 7 / 8;
                    current[std::size_t(x) + 2][std::size_t(c)] += e * 7;
                    next[std::size_t(x)][std::size_t(c)] += e * 3;
                    next[std::size_t(x) + 1][std::size_t(c)] += e * 5;
                    next[std::size_t(x) + 2][std::size_t(c)] += e;
                }
            }
            std::swap(current, next);
        }
    }

    for (const auto& color : palette) {
        for (int c = 0; c < 3; ++c)
            out.colors.Entries[out.colors.Count][c] =
                static_cast<std::uint8_t>(std::clamp(color[std::size_t(c)], 0, 255));
        ++out.colors.Count;
    }
    if (hasKey) {
        for (int c = 0; c < 3; ++c)
            out.colors.Entries[out.colors.Count][c] = static_cast<std::uint8_t>(Channel(*key, c));
        ++out.colors.Count;
    }
    if (out.colors.Count < 2) out.colors.Count = 2;  // a table has at least two entries
    out.key = keyIndex;
    return out;
}

}  // namespace fw
