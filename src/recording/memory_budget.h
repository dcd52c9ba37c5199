#pragma once
// The memory a recording may take: every frame is held until the file is written, so a long or
// large recording is ended before it takes more than the budget, and what it holds stays
// saveable. The window and the converter share the rule and what they say when it ends one.

#include <cstdint>
#include <string>

namespace fw {

// Half the machine's memory, at most 8 GiB and at least 256 MiB.
std::uint64_t DefaultMemoryBudget();

// "12 MiB" (rounded up).
std::string MebibyteText(std::uint64_t bytes);

// Whether a recording holding `heldBytes`, whose last frame took `lastFrameBytes`, must end
// before the next frame: that one, as large again, would pass `budget`.
bool BudgetReached(std::uint64_t heldBytes, std::uint64_t lastFrameBytes, std::uint64_t budget);

// "the recording ended after 120 frames (12 s of source), where the memory budget of 256 MiB
// was reached"
std::string BudgetEndText(int frames, long long sourceMs, std::uint64_t budget);

}  // namespace fw
