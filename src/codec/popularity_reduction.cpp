#include <algorithm>
#include <cstddef>
#include <vector>

#include "codec/color_reduction.h"
#include "codec/working_image.h"

namespace fw {
namespace {

// The histogram holds at most this many distinct colours; a picture with more has low bits
// dropped from the channel masks until its masked colours fit.
constexpr std::uint32_t kMaxColors = 2049;

// A colour as a key: blue | green << 8 | red << 16.
std::uint32_t MaskKey(const ChannelMasks& m) {
    return m.blue | (static_cast<std::uint32_t>(m.green) << 8) |
           (static_cast<std::uint32_t>(m.red) << 16);
}

// Drops one more low bit: from green when red keeps fewer bits than green, else from red when red
// keeps more than blue, else from blue.
void DropMaskBit(ChannelMasks& masks) {
    if (masks.red < masks.green) {
        masks.green = static_cast<std::uint8_t>(masks.green << 1);
    } else if (masks.red > masks.blue) {
        masks.red = static_cast<std::uint8_t>(masks.red << 1);
    } else {
        masks.blue = static_cast<std::uint8_t>(masks.blue << 1);
    }
}

std::uint32_t PixelKey(const std::uint8_t* bgr) {
    return bgr[0] | (static_cast<std::uint32_t>(bgr[1]) << 8) |
           (static_cast<std::uint32_t>(bgr[2]) << 16);
}

struct ColorCount {
    std::uint32_t key;
    std::uint32_t count;
};

// Distinct colours numbered in the order they are first met, with their counts, found through an
// open-addressing hash that grows with them (so at most one entry per pixel).
class ColorTable {
public:
    ColorTable() : slots_(kInitialSlots, kEmpty) {}

    std::vector<ColorCount>& Colors() { return colors_; }

    // The number of `key`, added with a count of 0 when new.
    std::uint32_t Find(std::uint32_t key) {
        std::size_t slot = Home(key);
        for (;;) {
            const std::uint32_t number = slots_[slot];
            if (number == kEmpty) {
                break;
            }
            if (colors_[number].key == key) {
                return number;
            }
            slot = (slot + 1) & (slots_.size() - 1);
        }
        const auto number = static_cast<std::uint32_t>(colors_.size());
        colors_.push_back({key, 0});
        slots_[slot] = number;
        if (colors_.size() * 2 > slots_.size()) {
            Grow();
        }
        return number;
    }

private:
    static constexpr std::size_t kInitialSlots = 4096;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    std::size_t Home(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }

    void Grow() {
        slots_.assign(slots_.size() * 2, kEmpty);
        for (std::uint32_t number = 0; number < colors_.size(); ++number) {
            std::size_t slot = Home(colors_[number].key);
            while (slots_[slot] != kEmpty) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = number;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<ColorCount> colors_;
};

// Counts the picture's colours under `mask` in pixel memory order.
void CountColors(const WorkingImage& image, std::uint32_t mask, ColorTable& table) {
    std::uint32_t lastKey = 0xFFFFFFFF;
    std::uint32_t last = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.InputRow(y);
        for (std::uint32_t x = 0; x < image.width; ++x, p += 3) {
            const std::uint32_t key = PixelKey(p) & mask;
            if (key != lastKey) {  // runs of one colour skip the hash
                last = table.Find(key);
                lastKey = key;
            }
            ++table.Colors()[last].count;
        }
    }
}

// The colours under a coarser mask. Colours come in the order they were first met, so each masked
// colour is numbered where its earliest colour was met: the numbering a scan of the pixels under
// the coarser mask would give. `numbers` maps each colour to its masked colour.
std::vector<ColorCount> FoldColors(const std::vector<ColorCount>& colors, std::uint32_t mask,
                                   std::vector<std::uint32_t>& numbers) {
    ColorTable table;
    numbers.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const std::uint32_t number = table.Find(colors[i].key & mask);
        table.Colors()[number].count += colors[i].count;
        numbers[i] = number;
    }
    return std::move(table.Colors());
}

// The most frequent colours in order of count (among equal counts the colour met first wins) get
// palette indexes 0, 1, ...; the other entries of the palette are (128, 128, 128). Returns each
// colour's index, or -1 for the colours not chosen.
std::vector<int> ChoosePalette(const std::vector<ColorCount>& colors,
                               std::span<RGBQuad, 256> palette, std::uint32_t wanted) {
    std::vector<std::uint32_t> order(colors.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&colors](std::uint32_t a, std::uint32_t b) {
        return colors[a].count > colors[b].count;
    });
    std::vector<int> index(colors.size(), -1);
    std::uint32_t i = 0;
    for (; i < wanted && i < order.size(); ++i) {
        const std::uint32_t key = colors[order[i]].key;
        index[order[i]] = static_cast<int>(i);
        palette[i] = RGBQuad{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                             static_cast<std::uint8_t>(key >> 16), 0};
    }
    for (; i < 256; ++i) {
        palette[i] = RGBQuad{128, 128, 128, 0};
    }
    return index;
}

// Every colour not chosen takes the nearest of the first `wanted` palette entries by squared RGB
// distance; among equal distances the lower index wins.
void MapUnchosenColors(const std::vector<ColorCount>& colors, std::vector<int>& index,
                       std::span<const RGBQuad, 256> palette, std::uint32_t wanted) {
    for (std::size_t c = 0; c < colors.size(); ++c) {
        if (index[c] >= 0) {
            continue;
        }
        const std::int32_t blue = colors[c].key & 0xFF;
        const std::int32_t green = (colors[c].key >> 8) & 0xFF;
        const std::int32_t red = colors[c].key >> 16;
        std::int32_t bestDistance = 3 * 256 * 256;
        int best = 0;
        for (std::uint32_t p = 0; p < wanted; ++p) {
            const std::int32_t dr = red - palette[p].red;
            const std::int32_t dg = green - palette[p].green;
            const std::int32_t db = blue - palette[p].blue;
            const std::int32_t distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(p);
            }
        }
        index[c] = best;
    }
}

}  // namespace

// The picture is counted once. Where it has more distinct colours than the histogram holds, the
// coarser masks are applied to the distinct colours instead of counting every pixel again; the
// result is the same as a count of the pixels under each mask.
void ReduceByPopularity(const BITMAPINFOHEADER& header, std::span<std::uint8_t> image,
                        std::span<RGBQuad, 256> palette, int wanted, ChannelMasks masks) {
    WorkingImage work(header, image);
    const auto wantedColors = static_cast<std::uint32_t>(std::clamp(wanted, 0, 256));
    const std::uint32_t firstMask = MaskKey(masks);

    ColorTable counted;
    CountColors(work, firstMask, counted);
    // The number under the final masks of each colour counted.
    std::vector<std::uint32_t> final(counted.Colors().size());
    for (std::uint32_t i = 0; i < final.size(); ++i) {
        final[i] = i;
    }
    std::vector<ColorCount> colors = counted.Colors();
    std::vector<std::uint32_t> folded;
    while (colors.size() > kMaxColors) {
        DropMaskBit(masks);
        colors = FoldColors(colors, MaskKey(masks), folded);
        for (std::uint32_t& number : final) {
            number = folded[number];
        }
    }

    std::vector<int> index = ChoosePalette(colors, palette, wantedColors);
    MapUnchosenColors(colors, index, palette, wantedColors);
    std::vector<std::uint8_t> countedIndex(final.size());
    for (std::size_t i = 0; i < final.size(); ++i) {
        countedIndex[i] = static_cast<std::uint8_t>(index[final[i]]);
    }

    // Every colour is in the table now, so the lookups find it. Output rows never overtake the
    // input still to be read.
    std::uint32_t lastKey = 0xFFFFFFFF;
    std::uint8_t lastIndex = 0;
    for (std::uint32_t y = 0; y < work.height; ++y) {
        const std::uint8_t* p = work.InputRow(y);
        std::uint8_t* out = work.OutputRow(y);
        for (std::uint32_t x = 0; x < work.width; ++x, p += 3) {
            const std::uint32_t key = PixelKey(p) & firstMask;
            if (key != lastKey) {
                lastIndex = countedIndex[counted.Find(key)];
                lastKey = key;
            }
            out[x] = lastIndex;
        }
    }
}

}  // namespace fw
