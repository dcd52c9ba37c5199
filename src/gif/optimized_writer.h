#pragma once
// Writing indexed frames as a small GIF file. With optimisation each frame after the first stores
// only the rectangle that changed in the picture a reader composes, pixels left as they were
// inside it written as transparent where that codes smaller, and frames are never disposed: the
// composed pictures stay those of the frames written whole. A table all frames share becomes the
// global one; other frames get local tables holding only the colours they use.
//
// Frames are LZW-coded in parallel, a bounded batch at a time.

#include <cstdint>
#include <span>

#include "gif/indexed_frame.h"

namespace fw {

class TStream;

struct OptimizedGifSettings {
    bool optimize = true;
    bool loop = false;  // a looping extension, endless, with more than one frame
};

// Writes header, screen (the largest frame), tables, frames and trailer in one write to target.
// No frames: EInvalidGraphicOperation, nothing written.
void WriteIndexedGif(std::span<const IndexedFrame> frames, const OptimizedGifSettings& settings,
                     TStream& target);
// The same from frames read in order, each read twice (a first pass for tables and colours),
// so that they need not all be held whole.
void WriteIndexedGif(IndexedFrameSequence& frames, const OptimizedGifSettings& settings,
                     TStream& target);

}  // namespace fw
