#pragma once
// Where recorded frames go. A sink writes nothing at the target until Commit: work goes to a
// temporary beside it, removed again if the conversion does not finish.

#include "cli/convert_options.h"
#include "platform/bitmap.h"
#include "recording/recording.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace fw::cli {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Records the captured picture (a Device bitmap) as the next frame.
    virtual void Append(const TBitmap& captured, const FrameSettings& settings) = 0;
    // The same, given the picture to keep: a sink that holds frames takes it instead of a copy.
    virtual void Append(std::unique_ptr<TBitmap> captured, const FrameSettings& settings) {
        Append(*captured, settings);
    }
    // A soundtrack for the result (44.1 kHz stereo 16-bit samples); sinks without sound ignore it.
    virtual void SetSoundtrack(std::vector<std::int16_t> samples) { (void)samples; }
    // Memory the recorded frames hold until Commit.
    virtual std::uint64_t HeldBytes() const { return 0; }
    // Writes the result in place of the target; returns the bytes written.
    virtual std::uintmax_t Commit() = 0;
};

// Checks that the output can be written (its folder exists; a PNG folder is new or empty) before
// any work starts; throws std::runtime_error otherwise.
void CheckOutputPlace(const ConvertOptions& options);

std::unique_ptr<FrameSink> MakeSink(const ConvertOptions& options);

}  // namespace fw::cli
