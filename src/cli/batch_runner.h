#pragma once
// Runs the conversions of a batch, each in a process of its own (the players are Qt widgets,
// which live on one thread per process, and a crash in one input must not take the others with
// it), at most `jobs` at once. Reports each file as it finishes and a closing summary.

#include "cli/batch_options.h"

#include <string>
#include <vector>

namespace fw::cli {

// Parses and runs a batch command line; returns the exit status: 0 when every input was
// converted, 1 when any failed, 2 for a wrong command line. An interruption ends the process by
// its signal once the running jobs have cleaned up.
int RunBatchCommandLine(const std::vector<std::string>& args);

int RunBatch(const BatchRequest& request);

}  // namespace fw::cli
