#include "cli/memory_budget.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fw::cli {

namespace {
constexpr std::uint64_t kMiB = 1024 * 1024;
// Copies of a frame alive while it is drawn and handed to the recording.
constexpr std::uint64_t kWorkingCopies = 4;
}  // namespace

std::uint64_t DefaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uint64_t physical =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * pageSize : 2048 * kMiB;
    return std::clamp<std::uint64_t>(physical / 2, 256 * kMiB, 8192 * kMiB);
}

std::uint64_t FrameWorkingBytes(QSize size) {
    return std::uint64_t(std::max(size.width(), 0)) * std::uint64_t(std::max(size.height(), 0)) *
           4 * kWorkingCopies;
}

std::string MebibyteText(std::uint64_t bytes) {
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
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
