#pragma once
// Names of the temporaries written beside a target. A name carries the process that made it, so
// a temporary left by a run that was killed is recognised and removed by the next run that
// writes the same target, while one of a run still going is left alone.

#include <filesystem>
#include <string>
#include <vector>

namespace fw::cli {

// "/dir/.NAME.part-PID-XXXXXX": the pattern for mkstemp or mkdtemp.
std::string WorkPattern(const std::filesystem::path& target);

// Removes the temporaries beside `target` made by processes that no longer run (also those a
// writer made beside such a temporary); returns the paths removed.
std::vector<std::filesystem::path> RemoveStaleWork(const std::filesystem::path& target);

}  // namespace fw::cli
