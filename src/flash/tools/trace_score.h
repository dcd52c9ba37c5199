#pragma once
// The ActionScript trace samples (MANIFEST.tsv with `case` and `ticks`, each case a folder with
// test.swf and the reference player's output.txt) and their score: a case passes when the
// collected trace text equals the reference exactly.
#include <filesystem>
#include <string>
#include <vector>

namespace fw {

struct TraceCase {
    std::string name;
    int ticks = 1;
};

// Rows of MANIFEST.tsv; empty when the file is missing.
std::vector<TraceCase> ReadTraceManifest(const std::filesystem::path& dir);

// Runs a movie for `ticks` frames (1 = its first frame) and returns its trace text, one line
// per trace() with '\n' after each, in the time zone the reference outputs were recorded in. Throws swf::SwfError for a file that cannot be read.
std::string RunMovieTrace(const std::filesystem::path& swf, int ticks);

struct TraceResult {
    TraceCase sample;
    bool passed = false;
    int firstDifference = 0;  // 1-based line, 0 when equal
    std::string expected;     // that line of the reference, and of ours
    std::string actual;
    std::string error;
};

std::vector<TraceResult> ScoreTraces(const std::filesystem::path& dir);

}  // namespace fw
