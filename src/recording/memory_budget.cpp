/*
 * Derives the recording memory budget from physical memory and formats the text shown when that
 * budget ends a recording.
 */
#include "recording/memory_budget.h"

#include <unistd.h>

#include <algorithm>

namespace fw {

namespace {
constexpr std::uint64_t kMiB = 1024 * 1024;
}  // namespace

std::uint64_t DefaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uint64_t physical =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 2048 * kMiB;
    return std::clamp<std::uint64_t>(physical / 2, 256 * kMiB, 8192 * kMiB);
}

std::string MebibyteText(std::uint64_t bytes) {
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

bool BudgetReached(std::uint64_t heldBytes, std::uint64_t lastFrameBytes, std::uint64_t budget) {
    // Example: 200 MiB held with a 60 MiB last frame passes a 256 MiB budget, since 260 > 256.
    return heldBytes + lastFrameBytes > budget;
}

std::string BudgetEndText(int frames, long long sourceMs, std::uint64_t budget) {
    return "the recording ended after " + std::to_string(frames) + " frames (" +
           std::to_string(sourceMs / 1000) + " s of source), where the memory budget of " +
           MebibyteText(budget) + " was reached";
}

}  // namespace fw
