#pragma once
// The fixed palettes that depth changes map pixels onto, and exact nearest-colour lookup.
//
// Bits8 uses the 256-colour halftone palette, built as follows:
//   0..215    a 6 x 6 x 6 colour cube: index 36*r + 6*g + b, where r, g, b in 0..5 stand for the
//             levels 0, 51, 102, 153, 204, 255 of red, green and blue;
//   216..221  the six dark colours of the 16-colour palette that the cube lacks: maroon (128,0,0),
//             green (0,128,0), olive (128,128,0), navy (0,0,128), purple (128,0,128), teal (0,128,128);
//   222..224  money green (192,220,192), sky blue (166,202,240), cream (255,251,240);
//   225..255  31 grays, levels 8, 16, 24, ..., 248 (none of them is a cube level; 128 is clGray and
//             192 is clSilver).
//   So every one of the 16 basic colours is an exact entry.
// Bits4 uses the 16-colour system palette, in this order: black, maroon, green, olive, navy,
//   purple, teal, silver (192), gray (128), red, lime, yellow, blue, fuchsia, aqua, white.
// Bits1 uses black (index 0) and white (index 1).
//
// A pixel maps to the entry with the smallest squared RGB distance; of several entries at the same
// distance the lowest index wins. NearestColorMap makes that exact search a table lookup: it splits
// the colour cube into 64 x 64 x 64 cells of 4 x 4 x 4 colours. A cell whose colours all have the
// same nearest entry points to a block that repeats that entry; any other cell gets a block of its
// own holding the nearest entry of each of its 64 colours. The blocks are found by searching only
// the entries that can be nearest to some colour of the cell (an entry qualifies when its least
// distance to the cell does not exceed the smallest greatest distance of any entry).
//
// Neighbouring pixels usually map to the same entry, so MapRow also keeps for each entry a box of
// colours that all map to it. The colours that map to one entry form a convex set (the intersection
// of the half-spaces "nearer to this entry than to that one"), so a box lies inside it as soon as
// its eight corners do; eight pixels inside the box of the entry just used need no lookup. Nor do
// eight pixels that share a cell, or a cell of 8 x 8 x 8 colours, whose colours all map to one entry.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

const std::vector<RGBQuad>& HalftonePalette();
const std::vector<RGBQuad>& SystemPalette16();
const std::vector<RGBQuad>& BlackWhitePalette();
// The fixed palette of a palettised depth; an empty palette for the others.
const std::vector<RGBQuad>& FixedPalette(PixelDepth depth);

// Exact nearest palette index for a colour, by plain search (for single colours).
uint8_t NearestIndex(std::span<const RGBQuad> palette, uint8_t red, uint8_t green, uint8_t blue);

class NearestColorMap {
public:
    explicit NearestColorMap(std::span<const RGBQuad> palette);
    // The shared map of a fixed palette (built once, on first use).
    static const NearestColorMap& ForHalftone();
    static const NearestColorMap& ForSystem16();
    static const NearestColorMap& ForBlackWhite();
    static const NearestColorMap& ForDepth(PixelDepth depth);

    uint8_t Lookup(uint8_t red, uint8_t green, uint8_t blue) const {
        const uint32_t cell = (static_cast<uint32_t>(red >> 2) << 12) |
                              (static_cast<uint32_t>(green >> 2) << 6) |
                              static_cast<uint32_t>(blue >> 2);
        const uint32_t within = ((red & 3u) << 4) | ((green & 3u) << 2) | (blue & 3u);
        return blocks_[cells_[cell] + within];
    }

    // Maps width pixels given as blue, green, red, x quadruples to one index byte each.
    void MapRow(const uint8_t* bgrx, int width, uint8_t* indexes) const;

private:
    // Colours with each of red, green and blue between those of low and high. Kept ready for the
    // comparison in MapRow: two blue, green, red, x pixels per word (x spans 0..255, so it never
    // matters), each byte with its top bit flipped.
    struct ColorBox {
        uint64_t low;
        uint64_t high;
    };
    static ColorBox MakeBox(const int low[3], const int high[3]);
    static ColorBox EmptyBox();

    uint32_t AddBlock(int r, int g, int b, const std::vector<uint8_t>& candidates);
    ColorBox GrowBox(uint8_t index) const;

    std::vector<RGBQuad> palette_;
    std::vector<uint32_t> cells_;  // offset of each cell's block in blocks_
    std::vector<uint8_t>
        blocks_;  // blocks of 64 entries, indexed by the low 2 bits of red, green, blue
    std::unordered_multimap<uint64_t, uint32_t>
        knownBlocks_;              // while building: block hash -> offset
    std::vector<ColorBox> boxes_;  // for each entry, colours that all map to it (256 boxes)
    // For each cell of 8 x 8 x 8 colours: the entry all its colours map to, or kMixed.
    std::vector<uint16_t> wideCells_;
    static constexpr uint16_t kMixed = 0xFFFF;
};

}  // namespace fw
