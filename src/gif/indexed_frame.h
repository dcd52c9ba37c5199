#pragma once
// A frame as a decoder sees it: one palette index per pixel, the colour table the indexes refer
// to and the index drawn as transparent. The optimising writer works on these, so that what it
// compares between frames is exactly what a reader composes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

class TGIFFrame;

struct IndexedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> indexes;  // width * height, rows top-down
    RgbTable colors;
    int32_t transparent = -1;  // -1: every pixel is drawn
    uint16_t delayMs = 0;
    double error = 0;  // how far the indexes are from the picture they were made of, if known
};

// The pixels of a BMP file image of 1, 4 or 8 bits (rows bottom-up, 2^bits palette entries), the
// form the frame encoders produce. Raises EInvalidGraphicOperation for anything else.
IndexedFrame IndexedFromDib(std::span<const uint8_t> bmp);

// The frame exactly as the full-frame writer stores it: its encoded data when it has some,
// otherwise its bitmap reduced the same way; key colour and delay as the writer writes them.
IndexedFrame IndexedFromFrame(TGIFFrame& frame);

// Frames read in order, one at a time: the reference `At` returns lasts until the next call.
class IndexedFrameSequence {
public:
    virtual ~IndexedFrameSequence() = default;
    virtual size_t Count() const = 0;
    virtual const IndexedFrame& At(size_t i) = 0;
};

// Frames the caller holds whole.
class IndexedFrameSpan final : public IndexedFrameSequence {
public:
    explicit IndexedFrameSpan(std::span<const IndexedFrame> frames) : frames_(frames) {}
    size_t Count() const override { return frames_.size(); }
    const IndexedFrame& At(size_t i) override { return frames_[i]; }

private:
    std::span<const IndexedFrame> frames_;
};

}  // namespace fw
