#pragma once
// The memory a conversion may use: every recorded frame is held until the file is written, so a
// long or large recording is stopped before it takes more than the budget.

#include "recording/memory_budget.h"

#include <QSize>

#include <cstdint>
#include <string>

namespace fw::cli {

// Memory one frame of `size` needs while it is drawn and captured (the picture, its bitmap and
// the drawing's layers, at 32 bits a pixel).
std::uint64_t FrameWorkingBytes(QSize size);

// Throws std::runtime_error when a single frame of `size` does not fit in `budget` bytes.
void CheckFrameFits(QSize size, std::uint64_t budget);

}  // namespace fw::cli
