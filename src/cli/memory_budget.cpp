#include "cli/memory_budget.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fw::cli {

namespace {
// Copies of a frame alive while it is drawn and handed to the recording.
constexpr std::uint64_t kWorkingCopies = 4;
}  // namespace

std::uint64_t FrameWorkingBytes(QSize size) {
    return std::uint64_t(std::max(size.width(), 0)) * std::uint64_t(std::max(size.height(), 0)) *
           4 * kWorkingCopies;
}

void CheckFrameFits(QSize size, std::uint64_t budget) {
    const std::uint64_t need = FrameWorkingBytes(size);
    if (need > budget)
        throw std::runtime_error(
            "a frame of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
            " needs " + MebibyteText(need) + " while it is drawn, more than the memory budget of " +
            MebibyteText(budget) + "; give a smaller size or a larger --memory");
}

}  // namespace fw::cli
