#pragma once
// The converter's command line for many inputs: `IN... -o DIR [--format F]`, `--list FILE`,
// `-j N`, `--shard K/N` and `--json`. Every other option applies to each input as it would to a
// single conversion and is checked the same way.

#include "cli/convert_options.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fw::cli {

// One input of a batch: the conversion to run, or why it cannot run (its own fault, such as an
// unknown extension; the others still run).
struct BatchItem {
    std::string input;
    std::string output;
    std::optional<ConvertOptions> options;
    std::string error;
};

struct BatchRequest {
    std::vector<BatchItem> items;  // this shard's part of the list, in list order
    int jobs = 1;
    bool json = false;
    bool quiet = false;
    std::size_t listSize = 0;  // inputs in the whole list, before sharding
};

// K-th of N parts.
struct Shard {
    int index = 1;
    int count = 1;
};

// True when the command line asks for a batch: more than two plain arguments, or any of -o,
// -j, --list, --format, --shard, --json, unless it is one input with -o naming its output (then
// ParseCommandLine reads it as before, see SingleOutputArguments).
bool IsBatchCommandLine(const std::vector<std::string>& args);

// `IN -o OUT [options]` with nothing else of a batch becomes `IN OUT [options]`; other command
// lines come back unchanged.
std::vector<std::string> SingleOutputArguments(const std::vector<std::string>& args);

// Reads a batch command line. Throws UsageError for a wrong one (an option every input would
// refuse, no output folder, an unreadable list).
BatchRequest ParseBatchCommandLine(const std::vector<std::string>& args);

// The output of each input in `folder`, named by the input's name with `extension` (".gif"; an
// empty extension names PNG folders). A name taken by an earlier input of the list gets "-2",
// "-3", ... before the extension; names are given over the whole list so that every shard names
// the same input alike.
std::vector<std::string> OutputNames(const std::vector<std::string>& inputs,
                                     const std::filesystem::path& folder,
                                     const std::string& extension);

// The [begin, end) range of the K-th of N nearly equal consecutive parts of `count` inputs.
std::pair<std::size_t, std::size_t> ShardRange(std::size_t count, Shard shard);

// The cores this process may run on (at least 1).
int AvailableCores();

}  // namespace fw::cli
