#pragma once
// Recorded pictures reduced by the adaptive palette as frames of one animation: each picture gets
// its own reduction, then, in order, becomes the continuation of the frame before where that
// costs little, so that still areas keep their indexes and an optimised file stores only what
// moved. The converter reduces while it records; the window reduces its recording when it saves.

#include <cstdint>
#include <vector>

#include "codec/adaptive_palette.h"
#include "gif/indexed_frame.h"
#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

class TBitmap;
class TGIFImage;

// The picture of a 32-bit bitmap reduced on its own to at most `colors` entries, `key` (clNone:
// none) as its transparent entry.
IndexedFrame ReduceAdaptively(const TBitmap& bitmap, int colors, TColor key, DitherMode dither,
                              uint16_t delayMs);

// Makes `frame` (reduced on its own from `picture`) the continuation of `before` (reduced from
// `beforePicture`) where that keeps its error within a small margin of its own. Frames of
// different sizes, and dithered frames, stay as they are.
void ContinueFrame(IndexedFrame& frame, const TBitmap& picture, const IndexedFrame& before,
                   const TBitmap& beforePicture, int colors, TColor key, DitherMode dither);

// Every frame of a recording (32-bit bitmaps) reduced so, on all cores, in order. `progress`, when
// set, is told Starting, Running on this thread as frames are done (the share done) and Ending
// (100); an exception it throws ends the reduction.
std::vector<IndexedFrame> ReduceRecording(TGIFImage& image, int colors, DitherMode dither,
                                          const ProgressCallback& progress = {});

}  // namespace fw
