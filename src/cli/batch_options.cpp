/*
 * Turns a command line into a batch of conversions. SplitArguments sorts the arguments into
 * inputs, batch options with their values, and options passed unchanged to every conversion.
 * IsBatchCommandLine and SingleOutputArguments use that split to tell a batch from a single
 * conversion. ParseBatchCommandLine then builds the request: inputs from the line and from an
 * optional list, an output name for each, the --shard slice, and each item's options from the
 * single-conversion parser.
 */
#include "cli/batch_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <sched.h>
#include <set>
#include <thread>

namespace fw::cli {

namespace fs = std::filesystem;

namespace {

constexpr int kMostJobs = 256;

// SplitArguments handles --json before it calls this, so only -q and --quiet reach perInput
// through this test.
bool IsFlag(const std::string& arg) {
    return arg == "-q" || arg == "--quiet" || arg == "--json";
}

// These options take a value and belong to the batch itself; they are never passed to the
// conversions.
bool BatchValued(const std::string& name) {
    return name == "-o" || name == "--output" || name == "-j" || name == "--jobs" ||
           name == "--list" || name == "--format" || name == "--shard";
}

// The command line split into plain arguments, batch options and the options of each conversion.
struct Split {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> batch;
    std::vector<std::string> perInput;
    bool json = false;
    bool help = false;
};

Split SplitArguments(const std::vector<std::string>& args) {
    Split split;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help" || arg == "--version") {
            split.help = true;
            continue;
        }
        if (arg == "--json") {
            split.json = true;
            continue;
        }
        if (IsFlag(arg)) {
            split.perInput.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Only arguments starting with "--" are split at '=': "--jobs=4" gives the name "--jobs"
        // and the value "4".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // "-j4" as well as "-j 4".
        if (arg.size() > 2 && (arg.starts_with("-j") || arg.starts_with("-o")) && arg[1] != '-') {
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        if (BatchValued(name)) {
            // With no attached value the next argument is taken, whatever it looks like: "-o -q"
            // makes "-q" the output.
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
                value = args[++i];
            }
            split.batch.emplace_back(name, *value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Left for the conversion's own parser to accept or refuse, with its value.
            split.perInput.push_back(arg);
            // The next argument goes along only when OptionTakesValue says this name takes one, so
            // it is not read as an input path.
            if (!value && OptionTakesValue(name) && i + 1 < args.size())
                split.perInput.push_back(args[++i]);
        } else {
            split.positional.push_back(arg);
        }
    }
    return split;
}

// Value of the last batch option given under any of names, so a repeated option's later value
// wins; empty when none was given.
std::optional<std::string> Last(const Split& split, std::initializer_list<const char*> names) {
    std::optional<std::string> found;
    for (const auto& [name, value] : split.batch)
        if (std::ranges::find(names, name) != names.end()) found = value;
    return found;
}

int JobsOption(const std::string& text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "4x" and "" are refused, as are 0 and values
    // above kMostJobs.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < 1 ||
        value > kMostJobs)
        throw UsageError("-j: \"" + text + "\" is not a number of jobs from 1 to " +
                         std::to_string(kMostJobs));
    return value;
}

// Both numbers must fill their side of the first slash exactly: "1/4" passes, while "0/4", "5/4",
// "1/" and "1/4/2" throw.
Shard ShardOption(const std::string& text) {
    const auto slash = text.find('/');
    Shard shard{0, 0};
    if (slash != std::string::npos) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        const auto k = std::from_chars(begin, begin + slash, shard.index);
        const auto n = std::from_chars(begin + slash + 1, end, shard.count);
        if (k.ec == std::errc() && k.ptr == begin + slash && n.ec == std::errc() && n.ptr == end &&
            shard.count >= 1 && shard.index >= 1 && shard.index <= shard.count)
            return shard;
    }
    throw UsageError("--shard: \"" + text +
                     "\" is not a part of the list; write K/N with 1 <= K <= N (1/4 is the first "
                     "of four parts)");
}

// One path a line; blank lines are skipped, a line's closing CR too (lists written on Windows).
std::vector<std::string> ReadList(const std::string& path) {
    std::ifstream file;
    std::istream* in = &std::cin;
    // "-" reads standard input; any other path must already be a regular file before it is opened.
    if (path != "-") {
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            throw UsageError("--list: \"" + path + "\" does not exist or is not a file");
        file.open(path);
        if (!file) throw UsageError("--list: \"" + path + "\" cannot be read");
        in = &file;
    }
    std::vector<std::string> inputs;
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of only spaces and tabs are skipped; other lines are kept as written, including
        // any leading or trailing spaces.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        inputs.push_back(line);
    }
    // The check is bad(), not fail(), because getline sets failbit at the normal end of input.
    if (in->bad()) throw UsageError("--list: \"" + path + "\" cannot be read");
    return inputs;
}

std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool IsBatchCommandLine(const std::vector<std::string>& args) {
    Split split;
    try {
        split = SplitArguments(args);
    } catch (const UsageError&) {
        return true;  // the batch parser says what is missing
    }
    if (split.help) return false;
    // Help wins over everything else. --json, more than two plain arguments, or any batch option
    // other than -o always means a batch.
    if (split.json || split.positional.size() > 2) return true;
    for (const auto& [name, value] : split.batch)
        if (name != "-o" && name != "--output") return true;
    // One input with -o: a single conversion. Two plain arguments and -o: two inputs.
    return !split.batch.empty() && split.positional.size() != 1;
}

// Rewrites "INPUT -o OUT options" as "INPUT OUT options" for the single-conversion parser, using
// the last -o given; any other line comes back unchanged.
std::vector<std::string> SingleOutputArguments(const std::vector<std::string>& args) {
    if (IsBatchCommandLine(args)) return args;
    const Split split = SplitArguments(args);
    const auto output = Last(split, {"-o", "--output"});
    if (split.help || !output || split.positional.size() != 1) return args;
    std::vector<std::string> single{split.positional[0], *output};
    single.insert(single.end(), split.perInput.begin(), split.perInput.end());
    return single;
}

std::vector<std::string> OutputNames(const std::vector<std::string>& inputs, const fs::path& folder,
                                     const std::string& extension) {
    std::vector<std::string> natural;
    natural.reserve(inputs.size());
    for (const std::string& input : inputs) natural.push_back(fs::path(input).stem().string());
    // Every input's own name is kept for the first input that has it; a later one takes the first
    // free "-N" that no input has as its own name either.
    std::set<std::string> taken(natural.begin(), natural.end());
    std::set<std::string> given;
    std::map<std::string, int> nextNumber;
    std::vector<std::string> outputs;
    outputs.reserve(inputs.size());
    // Example: inputs a.avi, a.swf and a-2.gif give the stems a, a and a-2. The first keeps "a".
    // The second skips "a-2", which the third input owns, and becomes "a-3". The third keeps
    // "a-2".
    for (const std::string& stem : natural) {
        std::string name = stem;
        if (!given.insert(name).second) {
            int& number = nextNumber.try_emplace(stem, 2).first->second;
            do {
                name = stem + "-" + std::to_string(number++);
            } while (taken.contains(name) || !given.insert(name).second);
        }
        // An empty extension (png) makes each output a folder path ending in '/'.
        outputs.push_back((folder / (name + extension)).string() + (extension.empty() ? "/" : ""));
    }
    return outputs;
}

// Returns the 1-based part k of n nearly equal, back-to-back parts of [0, count). For 10 inputs
// and 2/3 this is (1*10/3, 2*10/3) = (3, 6). The n parts cover the list with no gap and no
// overlap.
std::pair<std::size_t, std::size_t> ShardRange(std::size_t count, Shard shard) {
    const auto k = static_cast<std::size_t>(shard.index);
    const auto n = static_cast<std::size_t>(shard.count);
    return {(k - 1) * count / n, k * count / n};
}

// Counts the CPUs this process may run on, which can be fewer than the machine has. It falls back
// to hardware_concurrency and never returns less than 1, since that call may report 0.
int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

BatchRequest ParseBatchCommandLine(const std::vector<std::string>& args) {
    const Split split = SplitArguments(args);
    BatchRequest request;
    request.json = split.json;
    request.quiet = std::ranges::any_of(
        split.perInput, [](const std::string& a) { return a == "-q" || a == "--quiet"; });
    request.jobs = AvailableCores();
    if (const auto jobs = Last(split, {"-j", "--jobs"})) request.jobs = JobsOption(*jobs);

    std::vector<std::string> inputs = split.positional;
    if (const auto list = Last(split, {"--list"})) {
        const auto listed = ReadList(*list);
        inputs.insert(inputs.end(), listed.begin(), listed.end());
    }
    const auto output = Last(split, {"-o", "--output"});
    const auto format = Last(split, {"--format"});
    std::string extension = ".gif";
    if (format) {
        static constexpr std::array kFormats{"gif", "avi", "png", "mp4", "webm"};
        const std::string value = Lower(*format);
        if (std::ranges::find(kFormats, value) == kFormats.end())
            throw UsageError("--format: \"" + *format +
                             "\" is not one of gif, avi, png, mp4, webm");
        // png has no file extension: its outputs are folders.
        extension = value == "png" ? "" : "." + value;
    }
    if (!output)
        throw UsageError("give the output folder with -o DIR for many inputs (see --help)");
    // One input with -o and --json: -o names the file unless a format asks for a folder.
    const bool single =
        inputs.size() == 1 && split.positional.size() == 1 && !format && !Last(split, {"--list"});
    // Only a batch needs -o to name an existing folder; for a single input, -o is the output file
    // itself.
    if (!single) {
        std::error_code error;
        if (!fs::is_directory(*output, error))
            throw UsageError("output folder \"" + *output +
                             "\" does not exist or is not a folder; make it first");
    }
    if (inputs.empty()) throw UsageError("no inputs: give input files or --list FILE");

    const std::vector<std::string> outputs =
        single ? std::vector<std::string>{*output} : OutputNames(inputs, *output, extension);
    // listSize counts the whole list, and output names are made over the whole list, so each shard
    // gives its items the same names an unsharded run would.
    request.listSize = inputs.size();
    std::size_t begin = 0;
    std::size_t end = inputs.size();
    if (const auto shard = Last(split, {"--shard"}))
        std::tie(begin, end) = ShardRange(inputs.size(), ShardOption(*shard));

    for (std::size_t i = begin; i < end; ++i) {
        BatchItem item;
        item.input = inputs[i];
        item.output = outputs[i];
        const std::string ext = Lower(fs::path(item.input).extension().string());
        if (ext != ".avi" && ext != ".swf") {
            item.error = "unknown extension \"" + ext + "\"; give an .avi or .swf file";
        } else {
            // A path that starts like an option is still a path.
            const std::string input = item.input.starts_with('-') ? "./" + item.input : item.input;
            std::vector<std::string> one{input, item.output};
            one.insert(one.end(), split.perInput.begin(), split.perInput.end());
            // The shared options follow the input and the output, as in a single conversion;
            // afterwards the input is set back to the path as given, without the added "./".
            ConvertOptions options = ParseCommandLine(one).options;
            options.input = item.input;
            item.options = std::move(options);
        }
        request.items.push_back(std::move(item));
    }
    return request;
}

}  // namespace fw::cli
