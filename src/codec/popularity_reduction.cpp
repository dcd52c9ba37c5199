#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "codec/color_reduction.h"
#include "codec/working_image.h"

namespace fw {
namespace {

constexpr std::uint32_t kMaxColors = 2049;
constexpr std::uint32_t kSlots = 5191;
constexpr std::uint16_t kEmptySlot = 0xFFFF;

// Distinct (masked) colours of the picture with their pixel counts, found through a hash on the
// colour. Its fixed capacity bounds memory; a picture with more colours is counted again with
// coarser masks.
class ColorHistogram {
 public:
  struct Entry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t index = 0;  // palette index once assigned
    std::uint32_t count = 0;
  };

  explicit ColorHistogram(ChannelMasks masks) : masks_(masks) { Clear(); }

  const ChannelMasks& Masks() const { return masks_; }
  std::uint32_t Size() const { return size_; }
  Entry& At(std::uint32_t i) { return entries_[i]; }

  // Counts every pixel; false when the picture has more colours than fit.
  bool Build(const WorkingImage& image) {
    Clear();
    std::uint32_t lastKey = 0xFFFFFFFF;
    Entry* last = nullptr;
    for (std::uint32_t y = 0; y < image.height; ++y) {
      const std::uint8_t* p = image.InputRow(y);
      for (std::uint32_t x = 0; x < image.width; ++x, p += 3) {
        const std::uint32_t key = Key(p);
        if (key == lastKey) {  // runs of one colour skip the hash
          ++last->count;
          continue;
        }
        const std::uint32_t slot = Probe(key);
        std::uint16_t number = slots_[slot];
        if (number == kEmptySlot) {
          if (size_ == kMaxColors) {
            return false;
          }
          number = static_cast<std::uint16_t>(size_++);
          slots_[slot] = number;
          keys_[number] = key;
          entries_[number] = Entry{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                   static_cast<std::uint8_t>(key >> 16), 0, 0};
        }
        last = &entries_[number];
        ++last->count;
        lastKey = key;
      }
    }
    return true;
  }

  // Drops one more low bit: from green when red keeps fewer bits than green, else from red when
  // red keeps more than blue, else from blue.
  void DropMaskBit() {
    if (masks_.red < masks_.green) {
      masks_.green = static_cast<std::uint8_t>(masks_.green << 1);
    } else if (masks_.red > masks_.blue) {
      masks_.red = static_cast<std::uint8_t>(masks_.red << 1);
    } else {
      masks_.blue = static_cast<std::uint8_t>(masks_.blue << 1);
    }
  }

  // Writes every pixel's palette index; every colour is known after a successful build.
  void MapPixels(WorkingImage& image) {
    std::uint32_t lastKey = 0xFFFFFFFF;
    std::uint8_t lastIndex = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
      const std::uint8_t* p = image.InputRow(y);
      std::uint8_t* out = image.OutputRow(y);
      for (std::uint32_t x = 0; x < image.width; ++x, p += 3) {
        const std::uint32_t key = Key(p);
        if (key != lastKey) {
          lastIndex = entries_[slots_[Probe(key)]].index;
          lastKey = key;
        }
        out[x] = lastIndex;
      }
    }
  }

 private:
  void Clear() {
    size_ = 0;
    slots_.fill(kEmptySlot);
  }

  std::uint32_t Key(const std::uint8_t* bgr) const {
    return (bgr[0] & masks_.blue) | (static_cast<std::uint32_t>(bgr[1] & masks_.green) << 8) |
           (static_cast<std::uint32_t>(bgr[2] & masks_.red) << 16);
  }

  // The slot holding `key`, or the empty slot where it belongs.
  std::uint32_t Probe(std::uint32_t key) const {
    const std::uint32_t b = key & 0xFF;
    const std::uint32_t g = (key >> 8) & 0xFF;
    const std::uint32_t r = key >> 16;
    std::uint32_t slot = ((r + g) * (g + b) * (b + r)) % kSlots;
    for (;;) {
      const std::uint16_t number = slots_[slot];
      if (number == kEmptySlot || keys_[number] == key) {
        return slot;
      }
      if (++slot == kSlots) {
        slot = 0;
      }
    }
  }

  ChannelMasks masks_;
  std::uint32_t size_ = 0;
  std::array<Entry, kMaxColors> entries_{};
  std::array<std::uint32_t, kMaxColors> keys_{};
  std::array<std::uint16_t, kSlots> slots_{};
};

// The most frequent colours in order of count; among equal counts the colour met first wins.
void ChoosePalette(ColorHistogram& histogram, std::span<RGBQuad, 256> palette, std::uint32_t wanted) {
  std::vector<std::uint16_t> order(histogram.Size());
  for (std::uint32_t e = 0; e < order.size(); ++e) {
    order[e] = static_cast<std::uint16_t>(e);
  }
  std::stable_sort(order.begin(), order.end(), [&histogram](std::uint16_t a, std::uint16_t b) {
    return histogram.At(a).count > histogram.At(b).count;
  });
  std::uint32_t i = 0;
  for (; i < wanted && i < order.size(); ++i) {
    ColorHistogram::Entry& chosen = histogram.At(order[i]);
    chosen.index = static_cast<std::uint8_t>(i);
    chosen.count = 0;  // marks it as chosen
    palette[i] = RGBQuad{chosen.blue, chosen.green, chosen.red, 0};
  }
  for (; i < 256; ++i) {
    palette[i] = RGBQuad{128, 128, 128, 0};
  }
}

void MapUnchosenColors(ColorHistogram& histogram, std::span<const RGBQuad, 256> palette, std::uint32_t wanted) {
  for (std::uint32_t e = 0; e < histogram.Size(); ++e) {
    ColorHistogram::Entry& entry = histogram.At(e);
    if (entry.count == 0) {
      continue;
    }
    std::int32_t bestDistance = 3 * 256 * 256;
    std::uint32_t best = 0;
    for (std::uint32_t p = 0; p < wanted; ++p) {
      const std::int32_t dr = entry.red - palette[p].red;
      const std::int32_t dg = entry.green - palette[p].green;
      const std::int32_t db = entry.blue - palette[p].blue;
      const std::int32_t distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = p;
      }
    }
    entry.index = static_cast<std::uint8_t>(best);
  }
}

}  // namespace

void ReduceByPopularity(const BITMAPINFOHEADER& header, std::span<std::uint8_t> image,
                        std::span<RGBQuad, 256> palette, int wanted, ChannelMasks masks) {
  WorkingImage work(header, image);
  const auto wantedColors = static_cast<std::uint32_t>(std::clamp(wanted, 0, 256));

  auto histogram = std::make_unique<ColorHistogram>(masks);
  while (!histogram->Build(work)) {
    histogram->DropMaskBit();
  }
  ChoosePalette(*histogram, palette, wantedColors);
  MapUnchosenColors(*histogram, palette, wantedColors);
  histogram->MapPixels(work);
}

}  // namespace fw
