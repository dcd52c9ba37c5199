/*
 * Builds the fixed palettes (a 256-entry halftone, 16 colours, black and white) and finds the
 * entry nearest to a colour by squared RGB distance. NearestColorMap precomputes, for each cell of
 * 4 levels a side, either one entry or the offset of a 64-byte block with one entry per colour,
 * after pruning candidates through nested boxes. It then marks regions of 8 levels a side that map
 * to one entry, and grows around each entry a box of colours mapping to it. MapRow uses these
 * tables to convert eight pixels per step.
 */
#include "platform/palettes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {
namespace {

RGBQuad Quad(uint8_t red, uint8_t green, uint8_t blue) {
    return RGBQuad{blue, green, red, 0};
}

// Six levels per channel (0, 51, ..., 255) give 216 entries. The 9 listed colours and the 31 greys
// from 8 to 248 bring the total to 256.
std::vector<RGBQuad> MakeHalftone() {
    std::vector<RGBQuad> p;
    p.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(Quad(static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                                 static_cast<uint8_t>(51 * b)));
    p.push_back(Quad(128, 0, 0));
    p.push_back(Quad(0, 128, 0));
    p.push_back(Quad(128, 128, 0));
    p.push_back(Quad(0, 0, 128));
    p.push_back(Quad(128, 0, 128));
    p.push_back(Quad(0, 128, 128));
    p.push_back(Quad(192, 220, 192));
    p.push_back(Quad(166, 202, 240));
    p.push_back(Quad(255, 251, 240));
    for (int level = 8; level <= 248; level += 8) {
        const auto v = static_cast<uint8_t>(level);
        p.push_back(Quad(v, v, v));
    }
    return p;
}

std::vector<RGBQuad> MakeSystem16() {
    return {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
            Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
            Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
            Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
}

inline uint32_t Square(int v) {
    return static_cast<uint32_t>(v * v);
}

inline uint32_t Distance(const RGBQuad& e, int red, int green, int blue) {
    return Square(e.red - red) + Square(e.green - green) + Square(e.blue - blue);
}

// Least and greatest squared distance along one channel from value c to the range [lo, hi].
inline uint32_t MinAxis(int c, int lo, int hi) {
    if (c < lo) return Square(lo - c);
    if (c > hi) return Square(c - hi);
    return 0;
}
inline uint32_t MaxAxis(int c, int lo, int hi) {
    return std::max(Square(c - lo), Square(c - hi));
}

struct Box {
    int lo[3];
    int hi[3];
};

// The entries (from `from`, ascending) that can be nearest to some colour of the box.
void Candidates(std::span<const RGBQuad> palette, const std::vector<uint8_t>& from, const Box& box,
                std::vector<uint8_t>& out) {
    // An entry whose nearest possible distance to the box exceeds the smallest farthest distance
    // of any entry can win nowhere in the box. The <= keeps ties. Example: in box 0..31 with black
    // present, minMax is at most 3 x 31² = 2883, so white, at least 3 x 224² away, is dropped.
    uint32_t minMax = UINT32_MAX;
    for (uint8_t i : from) {
        const RGBQuad& e = palette[i];
        const uint32_t far = MaxAxis(e.red, box.lo[0], box.hi[0]) +
                             MaxAxis(e.green, box.lo[1], box.hi[1]) +
                             MaxAxis(e.blue, box.lo[2], box.hi[2]);
        minMax = std::min(minMax, far);
    }
    out.clear();
    for (uint8_t i : from) {
        const RGBQuad& e = palette[i];
        const uint32_t near = MinAxis(e.red, box.lo[0], box.hi[0]) +
                              MinAxis(e.green, box.lo[1], box.hi[1]) +
                              MinAxis(e.blue, box.lo[2], box.hi[2]);
        if (near <= minMax) out.push_back(i);
    }
}

}  // namespace

const std::vector<RGBQuad>& HalftonePalette() {
    static const std::vector<RGBQuad> palette = MakeHalftone();
    return palette;
}

const std::vector<RGBQuad>& SystemPalette16() {
    static const std::vector<RGBQuad> palette = MakeSystem16();
    return palette;
}

const std::vector<RGBQuad>& BlackWhitePalette() {
    static const std::vector<RGBQuad> palette = {Quad(0, 0, 0), Quad(255, 255, 255)};
    return palette;
}

// Only the three palettised depths have a fixed palette; any other depth gets a shared empty
// vector.
const std::vector<RGBQuad>& FixedPalette(PixelDepth depth) {
    static const std::vector<RGBQuad> none;
    switch (depth) {
    case PixelDepth::Bits1:
        return BlackWhitePalette();
    case PixelDepth::Bits4:
        return SystemPalette16();
    case PixelDepth::Bits8:
        return HalftonePalette();
    default:
        return none;
    }
}

// Scans at most 256 entries. Strict < keeps the lowest index among equal distances, an exact match
// ends the scan, and an empty palette gives 0.
uint8_t NearestIndex(std::span<const RGBQuad> palette, uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t best = UINT32_MAX;
    uint8_t bestIndex = 0;
    const size_t count = std::min<size_t>(palette.size(), 256);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t d = Distance(palette[i], red, green, blue);
        if (d < best) {
            best = d;
            bestIndex = static_cast<uint8_t>(i);
            if (d == 0) break;
        }
    }
    return bestIndex;
}

NearestColorMap::NearestColorMap(std::span<const RGBQuad> palette)
    : palette_(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min<size_t>(palette.size(), 256))),
      cells_(64 * 64 * 64, 0) {
    // An empty palette gets one default entry, so every lookup has something to return and no
    // candidate list comes out empty.
    if (palette_.empty()) palette_.push_back(RGBQuad{});
    // Ascending indexes keep every candidate list ascending, which is what makes AddBlock favour
    // the lowest index on ties.
    std::vector<uint8_t> all(palette_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    // Blocks 0 .. count-1 repeat one entry each, for the cells with a single nearest entry.
    blocks_.reserve(all.size() * 64);
    for (uint8_t i : all) blocks_.insert(blocks_.end(), 64, i);

    std::vector<uint8_t> coarse;
    std::vector<uint8_t> middle;
    std::vector<uint8_t> fine;
    // Boxes of 32 and then 8 colours a side narrow the search for the cells inside them.
    for (int cr = 0; cr < 8; ++cr)
        for (int cg = 0; cg < 8; ++cg)
            for (int cb = 0; cb < 8; ++cb) {
                const Box big{{cr * 32, cg * 32, cb * 32},
                              {cr * 32 + 31, cg * 32 + 31, cb * 32 + 31}};
                Candidates(palette_, all, big, coarse);
                // Each box of 32 holds 4 x 4 x 4 boxes of 8, and each of those holds 2 x 2 x 2
                // cells of 4. A cell's coordinates are the top six bits of each channel, so red
                // 200, green 13, blue 7 falls in cell 50, 3, 1.
                for (int mr = cr * 4; mr < cr * 4 + 4; ++mr)
                    for (int mg = cg * 4; mg < cg * 4 + 4; ++mg)
                        for (int mb = cb * 4; mb < cb * 4 + 4; ++mb) {
                            const Box mid{{mr * 8, mg * 8, mb * 8},
                                          {mr * 8 + 7, mg * 8 + 7, mb * 8 + 7}};
                            Candidates(palette_, coarse, mid, middle);
                            for (int r = mr * 2; r < mr * 2 + 2; ++r)
                                for (int g = mg * 2; g < mg * 2 + 2; ++g)
                                    for (int b = mb * 2; b < mb * 2 + 2; ++b) {
                                        const Box cell{{r * 4, g * 4, b * 4},
                                                       {r * 4 + 3, g * 4 + 3, b * 4 + 3}};
                                        // A single middle candidate already decides every cell
                                        // inside, so the per-cell pruning is skipped.
                                        if (middle.size() == 1) {
                                            fine = middle;
                                        } else {
                                            Candidates(palette_, middle, cell, fine);
                                        }
                                        // A value below 64 times the palette size names a preset
                                        // uniform block, and value / 64 is its entry. Any other
                                        // value is the offset of a stored block.
                                        cells_[(static_cast<uint32_t>(r) << 12) |
                                               (static_cast<uint32_t>(g) << 6) |
                                               static_cast<uint32_t>(b)] =
                                            fine.size() == 1 ? 64u * fine.front()
                                                             : AddBlock(r, g, b, fine);
                                    }
                        }
            }
    blocks_.shrink_to_fit();
    knownBlocks_.clear();
    // Each wideCells_ slot covers 2 x 2 x 2 cells. It holds an entry only when all eight cells are
    // the same uniform block; otherwise it stays kMixed.
    wideCells_.assign(32 * 32 * 32, kMixed);
    for (uint32_t r = 0; r < 32; ++r)
        for (uint32_t g = 0; g < 32; ++g)
            for (uint32_t b = 0; b < 32; ++b) {
                // This is cell (2r, 2g, 2b); the bits of k then add 1 to r, g or b to reach the
                // other seven cells.
                const uint32_t first = cells_[(r << 13) | (g << 7) | (b << 1)];
                bool same = first < 64 * palette_.size();
                for (uint32_t k = 1; k < 8 && same; ++k) {
                    same = cells_[((2 * r + (k >> 2)) << 12) | ((2 * g + ((k >> 1) & 1)) << 6) |
                                  (2 * b + (k & 1))] == first;
                }
                if (same) wideCells_[(r << 10) | (g << 5) | b] = static_cast<uint16_t>(first / 64);
            }
    // Indexes past the palette, which no colour maps to, keep an empty box.
    boxes_.assign(256, EmptyBox());
    // Boxes are built after the cell tables are complete, because GrowBox probes colours through
    // Lookup.
    for (size_t i = 0; i < palette_.size(); ++i) boxes_[i] = GrowBox(static_cast<uint8_t>(i));
}

// Grows, from the entry's own colour, a box of colours that all map to this entry. MapRow takes
// eight pixels in one step when they all lie inside it.
NearestColorMap::ColorBox NearestColorMap::GrowBox(uint8_t index) const {
    const RGBQuad& e = palette_[index];
    int low[3] = {e.red, e.green, e.blue};
    int high[3] = {e.red, e.green, e.blue};
    // An entry whose colour an earlier entry repeats is never chosen.
    if (Lookup(e.red, e.green, e.blue) != index) return EmptyBox();
    // Push each face out by one level in turn while the new corners still map to the entry; the box
    // stays roughly cubic, which suits pixels that drift in any direction.
    for (bool grown = true; grown;) {
        grown = false;
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                int* bound = side == 0 ? &low[axis] : &high[axis];
                const int moved = *bound + (side == 0 ? -1 : 1);
                if (moved < 0 || moved > 255) continue;
                bool inside = true;
                // Only the four corners of the new face are looked up. This relies on the colours
                // mapping to one entry forming a convex set, as they do for a nearest choice by
                // squared distance.
                for (int corner = 0; corner < 4 && inside; ++corner) {
                    int c[3];
                    c[axis] = moved;
                    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                    c[a] = (corner & 1) ? high[a] : low[a];
                    c[b] = (corner & 2) ? high[b] : low[b];
                    inside = Lookup(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                    static_cast<uint8_t>(c[2])) == index;
                }
                if (inside) {
                    *bound = moved;
                    grown = true;
                }
            }
        }
    }
    return MakeBox(low, high);
}

// Low lies above high on every channel, so MapRow's comparison puts every pixel outside.
NearestColorMap::ColorBox NearestColorMap::EmptyBox() {
    const int white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    return MakeBox(white, black);
}

// Each corner becomes a word laid out like a pixel in memory (blue, green, red, fourth byte),
// repeated in both 32-bit halves so one word tests two pixels. The fourth byte is 0 in low and
// 0xFF in high, so it never fails the test.
NearestColorMap::ColorBox NearestColorMap::MakeBox(const int low[3], const int high[3]) {
    const auto words = [](const int rgb[3], uint64_t x) {
        const uint64_t pixel = static_cast<uint64_t>(rgb[2]) |
                               (static_cast<uint64_t>(rgb[1]) << 8) |
                               (static_cast<uint64_t>(rgb[0]) << 16) | (x << 24);
        // Flipping each byte's top bit turns unsigned order into signed order. Blue 10 is stored
        // as 0x8A (-118 as a signed byte) and blue 200 as 0x48 (72), so the order is kept.
        return (pixel | (pixel << 32)) ^ 0x8080808080808080ull;
    };
    return ColorBox{words(low, 0), words(high, 0xFF)};
}

// Block entry 16 dr + 4 dg + db is the colour (4r + dr, 4g + dg, 4b + db). Each is the nearest
// candidate by squared distance, with ties going to the lowest index.
uint32_t NearestColorMap::AddBlock(int r, int g, int b, const std::vector<uint8_t>& candidates) {
    uint8_t block[64];
    int k = 0;
    for (int dr = 0; dr < 4; ++dr)
        for (int dg = 0; dg < 4; ++dg)
            for (int db = 0; db < 4; ++db) {
                const int red = r * 4 + dr, green = g * 4 + dg, blue = b * 4 + db;
                uint32_t best = UINT32_MAX;
                uint8_t bestIndex = candidates.front();
                for (uint8_t i : candidates) {
                    const uint32_t d = Distance(palette_[i], red, green, blue);
                    if (d < best) {
                        best = d;
                        bestIndex = i;
                    }
                }
                block[k++] = bestIndex;
            }
    // Several candidates may still leave one nearest entry for the whole cell.
    if (std::all_of(block, block + 64, [&](uint8_t v) { return v == block[0]; }))
        return 64u * block[0];
    // Cells along the same boundaries often get equal blocks: keep one copy of each.
    uint64_t hash = 1469598103934665603ull;
    // This is FNV-1a over the 64 bytes. One hash may hold several offsets, so a match is confirmed
    // byte for byte before it is reused.
    for (uint8_t v : block) hash = (hash ^ v) * 1099511628211ull;
    auto [first, last] = knownBlocks_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (std::memcmp(&blocks_[it->second], block, sizeof block) == 0) return it->second;
    }
    const auto offset = static_cast<uint32_t>(blocks_.size());
    blocks_.insert(blocks_.end(), block, block + 64);
    knownBlocks_.emplace(hash, offset);
    return offset;
}

// bgrx holds width pixels of four bytes each: blue, green, red and an ignored byte. indexes
// receives width entries.
void NearestColorMap::MapRow(const uint8_t* bgrx, int width, uint8_t* indexes) const {
    if (width <= 0) return;
    // Local copies of the table pointers: the stores below could otherwise alias them.
    const uint32_t* cells = cells_.data();
    const uint8_t* blocks = blocks_.data();
    const ColorBox* boxes = boxes_.data();
    const uint16_t* wideCells = wideCells_.data();
    const auto uniformEnd =
        static_cast<uint32_t>(64 * palette_.size());  // blocks repeating one entry
    using Lanes = uint32_t __attribute__((vector_size(32)));
    using Half = int8_t __attribute__((vector_size(16)));  // four pixels as signed bytes
    using Words = uint64_t __attribute__((vector_size(16)));
    using Quads = uint64_t __attribute__((vector_size(32)));
    uint8_t current = Lookup(bgrx[2], bgrx[1], bgrx[0]);
    bool tryBox = true;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        Lanes v;
        // Loads eight pixels, one per 32-bit lane read little-endian: blue in bits 0-7, green in
        // 8-15, red in 16-23.
        std::memcpy(&v, bgrx + 4 * x, sizeof v);
        if (tryBox) {
            // Eight pixels inside the box of the entry just used all map to it. The bytes are compared
            // as signed values with the top bit flipped (the boxes are stored that way), which orders
            // them as unsigned.
            const ColorBox box = boxes[current];
            Half first, second;
            std::memcpy(&first, bgrx + 4 * x, sizeof first);
            std::memcpy(&second, bgrx + 4 * x + 16, sizeof second);
            first ^= static_cast<int8_t>(-128);
            second ^= static_cast<int8_t>(-128);
            // Adding the scalar corner to a zero two-lane vector repeats it, giving four copies of
            // the corner to compare with four pixels.
            const auto low = reinterpret_cast<Half>(Words{} + box.low);
            const auto high = reinterpret_cast<Half>(Words{} + box.high);
            const auto outside = reinterpret_cast<Words>((low > first) | (first > high) |
                                                         (low > second) | (second > high));
            if ((outside[0] | outside[1]) == 0) {
                std::memset(indexes + x, current, 8);
                continue;
            }
        }
        // Or all eight in one cell, or in one cell of 8 x 8 x 8, whose colours map to a single entry.
        const Lanes cell = ((v >> 2) & 0x3Fu) | ((v >> 4) & 0xFC0u) | ((v >> 6) & 0x3F000u);
        // The bits where each pixel's cell index differs from the first pixel's are ORed two lanes
        // per 64-bit word, so every mask below repeats its 32-bit pattern twice.
        const Quads apart = reinterpret_cast<Quads>(cell ^ cell[0]);
        const uint64_t spread = apart[0] | apart[1] | apart[2] | apart[3];
        // Eight colours that differ in the top bits of a channel make a noisy area, where the next
        // eight are unlikely to fit a box either: that test only slows the lookups down there.
        tryBox = (spread & 0x00030C3000030C30ull) == 0;
        int entry = -1;
        // A spread of 0 means all eight pixels share one cell, and a value below uniformEnd means
        // that cell maps to one entry.
        if (spread == 0 && cells[cell[0]] < uniformEnd) {
            entry = static_cast<int>(cells[cell[0]] / 64);
        } else if ((spread & 0x0003EFBE0003EFBEull) == 0) {
            const uint32_t c = cell[0];
            const uint16_t wide =
                wideCells[((c >> 3) & 0x7C00u) | ((c >> 2) & 0x3E0u) | ((c >> 1) & 0x1Fu)];
            if (wide != kMixed) entry = wide;
        }
        if (entry >= 0) {
            current = static_cast<uint8_t>(entry);
            std::memset(indexes + x, current, 8);
            continue;
        }
        // Otherwise each pixel's entry is looked up in its cell's block.
        const Lanes within = (v & 3u) | ((v >> 6) & 0xCu) | ((v >> 12) & 0x30u);
#pragma GCC unroll 8
        // within is 16 dr + 4 dg + db from the low two bits of red, green and blue, which matches
        // the order AddBlock fills a block in.
        for (int k = 0; k < 8; ++k) indexes[x + k] = blocks[cells[cell[k]] + within[k]];
        current = indexes[x + 7];
    }
    // The last one to seven pixels go through Lookup one at a time.
    for (; x < width; ++x) indexes[x] = Lookup(bgrx[4 * x + 2], bgrx[4 * x + 1], bgrx[4 * x]);
}

const NearestColorMap& NearestColorMap::ForHalftone() {
    static const NearestColorMap map(HalftonePalette());
    return map;
}

const NearestColorMap& NearestColorMap::ForSystem16() {
    static const NearestColorMap map(SystemPalette16());
    return map;
}

const NearestColorMap& NearestColorMap::ForBlackWhite() {
    static const NearestColorMap map(BlackWhitePalette());
    return map;
}

// Every depth other than Bits1 and Bits4, not only Bits8, gets the halftone map, although
// FixedPalette gives those other depths an empty palette.
const NearestColorMap& NearestColorMap::ForDepth(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Bits1:
        return ForBlackWhite();
    case PixelDepth::Bits4:
        return ForSystem16();
    default:
        return ForHalftone();
    }
}

}  // namespace fw
