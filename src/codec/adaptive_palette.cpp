#include "codec/adaptive_palette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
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
// channel until there are `wanted` boxes. `boxOf` gets each entry's box (its palette entry), in
// the entries' final order.
std::vector<std::array<int, 3>> MedianCut(std::vector<Entry>& entries, int wanted,
                                          std::vector<std::uint8_t>& boxOf) {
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
    boxOf.resize(entries.size());
    for (const Box& box : boxes) {
        std::fill(boxOf.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  boxOf.begin() + static_cast<std::ptrdiff_t>(box.end),
                  static_cast<std::uint8_t>(palette.size()));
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

// Nearest-entry search over the palette sorted by green: the scan walks out from the query's
// green both ways and stops where green alone is farther than the best match.
class PaletteSearch {
public:
    explicit PaletteSearch(const std::vector<std::array<int, 3>>& palette) : palette_(palette) {
        for (int i = 0; i < static_cast<int>(palette.size()); ++i) order_.push_back(i);
        std::sort(order_.begin(), order_.end(), [&](int a, int b) {
            return palette[std::size_t(a)][1] < palette[std::size_t(b)][1];
        });
        for (const int i : order_) greens_.push_back(palette[std::size_t(i)][1]);
    }

    int Find(int r, int g, int b) const { return Find(r, g, b, -1); }

    // The same entry, with `guess` (an entry likely near, or -1) bounding the scan from the start:
    // entries are visited in the same order and the first nearest still wins, but fewer are.
    int Find(int r, int g, int b, int guess) const {
        const int n = static_cast<int>(order_.size());
        const int start =
            static_cast<int>(std::lower_bound(greens_.begin(), greens_.end(), g) - greens_.begin());
        int best = order_[std::size_t(std::min(start, n - 1))];
        int bestDistance = Distance(palette_[std::size_t(best)], r, g, b);
        if (guess >= 0 && guess < n) {
            // Anything nearer than the guess, or as near and met first, is found as before.
            const int bound = Distance(palette_[std::size_t(guess)], r, g, b) + 1;
            if (bound <= bestDistance) {
                best = -1;
                bestDistance = bound;
            }
        }
        for (int up = start, down = start - 1; up < n || down >= 0;) {
            if (up < n) {
                const int dg = greens_[std::size_t(up)] - g;
                if (3 * dg * dg >= bestDistance) {
                    up = n;
                } else {
                    const int i = order_[std::size_t(up++)];
                    if (const int d = Distance(palette_[std::size_t(i)], r, g, b);
                        d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
            }
            if (down >= 0) {
                const int dg = g - greens_[std::size_t(down)];
                if (3 * dg * dg >= bestDistance) {
                    down = -1;
                } else {
                    const int i = order_[std::size_t(down--)];
                    if (const int d = Distance(palette_[std::size_t(i)], r, g, b);
                        d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
            }
        }
        return best;
    }

private:
    const std::vector<std::array<int, 3>>& palette_;
    std::vector<int> order_;
    std::vector<int> greens_;
};

// Moves each entry to the mean of the colours nearest to it; every colour's nearest entry lands
// in `nearest`, which comes in holding an entry near each colour (its median cut box).
void Refine(const std::vector<Entry>& entries, std::vector<std::array<int, 3>>& palette,
            std::vector<std::uint8_t>& nearest, int rounds) {
    for (int round = 0; round <= rounds; ++round) {
        std::vector<Centroid> centroids(palette.size());
        const PaletteSearch search(palette);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t rgb = entries[i].rgb;
            // The entries move little between rounds: the entry near before bounds the search.
            const int n =
                search.Find(Channel(rgb, 0), Channel(rgb, 1), Channel(rgb, 2), nearest[i]);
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

// The distinct colours of a picture with their counts: open addressing on the colour, grown
// to stay at most half full. A slot's entry number is where its colour sits in the entry list.
class ColorCounts {
public:
    ColorCounts() { Resize(4096); }

    void Add(std::uint32_t rgb, std::uint32_t n) {
        std::size_t slot = Slot(rgb);
        if (keys_[slot] == 0) {
            if ((used_ + 1) * 2 > keys_.size()) {
                Resize(keys_.size() * 2);
                slot = Slot(rgb);
            }
            keys_[slot] = rgb | kUsed;
            ++used_;
        }
        counts_[slot] += n;
    }

    // The distinct colours in table order; each one's place is kept for EntryOf.
    std::vector<Entry> Entries() {
        std::vector<Entry> entries;
        entries.reserve(used_);
        entryOf_.assign(keys_.size(), 0);
        for (std::size_t slot = 0; slot < keys_.size(); ++slot) {
            if (keys_[slot] == 0) continue;
            entryOf_[slot] = static_cast<std::uint32_t>(entries.size());
            entries.push_back({keys_[slot] & 0xFFFFFF, counts_[slot]});
        }
        return entries;
    }

    // After Entries: the place of a colour that was added.
    std::uint32_t EntryOf(std::uint32_t rgb) const { return entryOf_[Slot(rgb)]; }

private:
    static constexpr std::uint32_t kUsed = 0x1000000;

    std::size_t Slot(std::uint32_t rgb) const {
        std::size_t slot = (rgb * 0x9E3779B1u) >> shift_;
        const std::uint32_t key = rgb | kUsed;
        while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (keys_.size() - 1);
        return slot;
    }

    void Resize(std::size_t size) {
        std::vector<std::uint32_t> keys(std::move(keys_)), counts(std::move(counts_));
        keys_.assign(size, 0);
        counts_.assign(size, 0);
        shift_ = 32 - static_cast<unsigned>(std::countr_zero(size));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            const std::size_t slot = Slot(keys[i] & 0xFFFFFF);
            keys_[slot] = keys[i];
            counts_[slot] = counts[i];
        }
    }

    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> entryOf_;
    std::size_t used_ = 0;
    unsigned shift_ = 0;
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

// Working pictures of up to this many pixels keep their buffer between calls on a thread: a
// recording reduces picture after picture of one size, and a fresh buffer each time costs its
// clearing and page faults.
constexpr std::size_t kKeptPixels = std::size_t{1} << 22;

// One thread's reusable buffer for a role; given back (and let go when large) on leaving.
class ScratchPixels {
public:
    explicit ScratchPixels(int role) : store_(Store(role)) {}
    ~ScratchPixels() {
        if (store_.capacity() > kKeptPixels) std::vector<std::uint32_t>().swap(store_);
    }
    ScratchPixels(const ScratchPixels&) = delete;
    ScratchPixels& operator=(const ScratchPixels&) = delete;

    // The 24-bit pixels of a picture of 32-bit pixels, rows top-down.
    std::span<const std::uint32_t> Read(std::span<const std::uint8_t> pixels, std::int32_t width,
                                        std::int32_t height, std::size_t stride) {
        if (width <= 0 || height <= 0 || stride < std::size_t(width) * 4 ||
            pixels.size() < stride * std::size_t(height - 1) + std::size_t(width) * 4)
            throw std::invalid_argument("picture does not fit its pixels");
        store_.resize(std::size_t(width) * std::size_t(height));
        std::uint32_t* out = store_.data();
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = pixels.data() + stride * std::size_t(y);
            for (std::int32_t x = 0; x < width; ++x, row += 4)
                *out++ = (std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0];
        }
        return store_;
    }

private:
    static std::vector<std::uint32_t>& Store(int role) {
        thread_local std::array<std::vector<std::uint32_t>, 2> stores;
        return stores[std::size_t(role)];
    }
    std::vector<std::uint32_t>& store_;
};

// What was worked out for each colour met so far, in a table of fixed size: a picture repeats
// its colours (a photo-like frame has a few thousand in a hundred thousand pixels), so most are
// worked out once. A colour whose slot another took is worked out again.
template <typename T>
class ColorMemo {
public:
    ColorMemo() { keys_.fill(kEmpty); }
    template <typename Compute>
    const T& Get(std::uint32_t rgb, Compute&& compute) {
        const std::size_t slot = (rgb * 0x9E3779B1u) >> (32 - kBits);
        if (keys_[slot] != rgb) {
            keys_[slot] = rgb;
            values_[slot] = compute(rgb);
        }
        return values_[slot];
    }

private:
    static constexpr int kBits = 15;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no 24-bit colour
    std::array<std::uint32_t, std::size_t{1} << kBits> keys_;
    std::array<T, std::size_t{1} << kBits> values_{};
};

// Squared distance of a colour from a table entry, channels unweighted.
inline std::int64_t PixelError(std::uint32_t rgb, const std::uint8_t* entry) {
    std::int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int d = Channel(rgb, c) - entry[c];
        sum += d * d;
    }
    return sum;
}

double SquaredError(std::span<const std::uint32_t> rgb, const std::vector<std::uint8_t>& indexes,
                    const RgbTable& colors) {
    double sum = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        const std::uint8_t* e = colors.Entries[indexes[i]];
        for (int c = 0; c < 3; ++c) {
            const int d = Channel(rgb[i], c) - e[c];
            sum += d * d;
        }
    }
    return sum;
}

}  // namespace

std::optional<AdaptivePicture> ContinuePicture(std::span<const std::uint8_t> pixels,
                                               std::int32_t width, std::int32_t height,
                                               std::size_t stride, const ReducedBefore& before,
                                               const AdaptivePicture& own, int maxColors,
                                               std::optional<std::uint32_t> key, double margin) {
    ScratchPixels rgbStore(0), oldStore(1);
    const std::span<const std::uint32_t> rgb = rgbStore.Read(pixels, width, height, stride);
    const std::span<const std::uint32_t> old = oldStore.Read(before.pixels, width, height, stride);
    const std::size_t count = rgb.size();
    if (before.colors == nullptr || before.indexes.size() != count || own.indexes.size() != count)
        return std::nullopt;
    const RgbTable& table = *before.colors;
    const int keyIndex = before.key;
    maxColors = std::clamp(maxColors, std::max(2, std::min(table.Count, 256)), 256);

    // Entries kept pixels hold, and how often the moved pixels take each entry of their own.
    std::array<bool, 256> kept{};
    std::array<std::uint32_t, 256> wanted{};
    std::size_t moved = 0;
    // The kept pixels' error: their entries are the same in every table tried below.
    std::int64_t keptError = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (rgb[i] == old[i]) {
            kept[before.indexes[i]] = true;
            keptError += PixelError(rgb[i], table.Entries[before.indexes[i]]);
        } else if (key && rgb[i] == *key) {
            if (keyIndex < 0) return std::nullopt;
        } else {
            ++wanted[own.indexes[i]];
            ++moved;
        }
    }

    const auto build = [&](const RgbTable& colors) {
        AdaptivePicture out;
        out.colors = colors;
        out.key = keyIndex;
        out.indexes.assign(before.indexes.begin(), before.indexes.end());
        std::vector<std::array<int, 3>> palette;
        std::vector<std::uint8_t> indexOf;
        for (int i = 0; i < colors.Count; ++i) {
            if (i == keyIndex) continue;
            palette.push_back({colors.Entries[i][0], colors.Entries[i][1], colors.Entries[i][2]});
            indexOf.push_back(static_cast<std::uint8_t>(i));
        }
        const PaletteSearch search(palette);
        // A moved pixel is near the entry of its own reduction, and that near this table's entry
        // nearest to it: which bounds the search.
        std::array<int, 256> guessOf{};
        for (int j = 0; j < std::min(own.colors.Count, 256); ++j) {
            const std::uint8_t* e = own.colors.Entries[j];
            guessOf[std::size_t(j)] = search.Find(e[0], e[1], e[2]);
        }
        int guess = -1;
        // A colour's entry in the low byte, its squared error (at most 3 * 255^2) above it.
        auto memo = std::make_unique<ColorMemo<std::uint32_t>>();
        const auto reduce = [&](std::uint32_t c) {
            const std::uint8_t index =
                key && c == *key ? static_cast<std::uint8_t>(keyIndex)
                                 : indexOf[std::size_t(search.Find(Channel(c, 0), Channel(c, 1),
                                                                   Channel(c, 2), guess))];
            return static_cast<std::uint32_t>(PixelError(c, colors.Entries[index]) << 8) | index;
        };
        // The error is summed in integers as it goes, exactly as a second pass would give it.
        std::int64_t error = keptError;
        std::uint32_t last = ~0u;
        std::uint32_t lastReduced = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (rgb[i] == old[i]) continue;  // keeps its index
            if (rgb[i] != last) {
                last = rgb[i];
                guess = guessOf[own.indexes[i]];
                lastReduced = memo->Get(rgb[i], reduce);
            }
            out.indexes[i] = static_cast<std::uint8_t>(lastReduced);
            error += lastReduced >> 8;
        }
        out.error = static_cast<double>(error);
        return out;
    };
    // Besides the margin, a mean squared error of half a step per channel, which no eye sees: a
    // picture reduced nearly exactly still shares a table that serves it nearly as well. A
    // picture kept exactly stays exact.
    const double allowed = own.error == 0 ? 0 : own.error * margin + 1.5 * double(count);
    if (table.Count < 2 || table.Count > 256) return std::nullopt;
    AdaptivePicture same = build(table);
    if (same.error <= allowed) return same;
    if (moved == 0) return std::nullopt;

    // The moved pixels' own colours, most taken first, into the entries no kept pixel holds.
    std::vector<int> order;
    for (int i = 0; i < std::min(own.colors.Count, 256); ++i)
        if (wanted[std::size_t(i)] > 0 && i != own.key) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return wanted[std::size_t(a)] > wanted[std::size_t(b)]; });
    RgbTable colors = table;
    int slot = 0;
    const auto nextFree = [&] {
        while (slot < maxColors &&
               ((slot < table.Count && kept[std::size_t(slot)]) || slot == keyIndex))
            ++slot;
        return slot;
    };
    for (const int i : order) {
        bool present = false;
        for (int k = 0; k < colors.Count && !present; ++k)
            present = k != keyIndex && (k < slot || (k < table.Count && kept[std::size_t(k)])) &&
                      std::memcmp(colors.Entries[k], own.colors.Entries[i], 3) == 0;
        if (present) continue;
        if (nextFree() >= maxColors) break;
        std::memcpy(colors.Entries[slot], own.colors.Entries[i], 3);
        colors.Count = std::max(colors.Count, slot + 1);
        ++slot;
    }
    AdaptivePicture shared = build(colors);
    if (shared.error <= allowed) return shared;
    return std::nullopt;
}

AdaptivePicture QuantizePicture(std::span<const std::uint8_t> pixels, std::int32_t width,
                                std::int32_t height, std::size_t stride, int maxColors,
                                std::optional<std::uint32_t> key, DitherMode dither) {
    if (maxColors < 2 || maxColors > 256) throw std::invalid_argument("colour count out of range");
    ScratchPixels store(0);
    const std::span<const std::uint32_t> rgb = store.Read(pixels, width, height, stride);
    const std::size_t count = rgb.size();

    // The histogram: distinct colours with their counts, the key colour set apart.
    ColorCounts counts;
    bool hasKey = false;
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && rgb[j] == rgb[i]) ++j;
        if (key && rgb[i] == *key)
            hasKey = true;
        else
            counts.Add(rgb[i], static_cast<std::uint32_t>(j - i));
        i = j;
    }
    std::vector<Entry> entries = counts.Entries();
    const int wanted = maxColors - (hasKey ? 1 : 0);

    AdaptivePicture out;
    out.indexes.resize(count);
    std::vector<std::array<int, 3>> palette;
    const bool exact = static_cast<int>(entries.size()) <= wanted;
    std::vector<std::uint8_t> nearest;  // for each entry, its palette index
    if (exact) {
        // In colour order, so that frames of the same colours get the same table.
        std::vector<std::uint32_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return entries[a].rgb < entries[b].rgb;
        });
        nearest.resize(entries.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::uint32_t c = entries[order[k]].rgb;
            palette.push_back({Channel(c, 0), Channel(c, 1), Channel(c, 2)});
            nearest[order[k]] = static_cast<std::uint8_t>(k);
        }
    } else {
        std::vector<Entry> work = entries;
        std::vector<std::uint8_t> boxOf;
        palette = MedianCut(work, wanted, boxOf);
        nearest.resize(entries.size());
        for (std::size_t k = 0; k < work.size(); ++k)
            nearest[counts.EntryOf(work[k].rgb)] = boxOf[k];
        Refine(entries, palette, nearest, 2);
    }
    const int keyIndex = hasKey ? static_cast<int>(palette.size()) : -1;
    // No other entry may carry the key colour: it would be drawn transparent too.
    if (hasKey) {
        const std::array<int, 3> k{Channel(*key, 0), Channel(*key, 1), Channel(*key, 2)};
        for (auto& color : palette)
            if (color == k) color[0] += color[0] > 0 ? -1 : 1;
    }

    const auto entryOf = [&](std::uint32_t color) { return nearest[counts.EntryOf(color)]; };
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
        const PaletteSearch cache(palette);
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
        const PaletteSearch cache(palette);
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
    if (exact || dither == DitherMode::None) {
        // Every pixel of a colour took the same entry (the key's has no error): summed over the
        // distinct colours, in integers, it is the same sum as over the pixels.
        std::int64_t error = 0;
        for (std::size_t k = 0; k < entries.size(); ++k)
            error += std::int64_t{entries[k].count} *
                     PixelError(entries[k].rgb, out.colors.Entries[nearest[k]]);
        out.error = static_cast<double>(error);
    } else {
        out.error = SquaredError(rgb, out.indexes, out.colors);
    }
    return out;
}

}  // namespace fw
