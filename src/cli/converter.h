#pragma once
// One conversion: play the source by the virtual clock, record a frame every frame delay, write.

#include "cli/convert_options.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

namespace fw::cli {

struct ConvertSummary {
    int frames = 0;
    QSize size;
    std::uintmax_t bytes = 0;
    long long sourceMs = 0;  // source time recorded
    std::string note;        // something the user should know about the result, or empty
    bool cut = false;        // the memory budget ended the recording before the source did
};

// Called after each recorded frame with the frame count and the source time reached.
using ProgressFn = std::function<void(int frames, long long sourceMs, long long endMs)>;
// Called at once for each thing the user should know before the result (damage in the input).
using WarnFn = std::function<void(const std::string& warning)>;

// Throws std::runtime_error (or the source's own error) when the conversion fails; the target is
// then left as it was.
ConvertSummary Convert(const ConvertOptions& options, const ProgressFn& progress = {},
                       const WarnFn& warn = {});

}  // namespace fw::cli
