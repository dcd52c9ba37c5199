#pragma once
// MP4 (H.264, else MPEG-4 part 2) and WebM (VP9, else VP8) through FFmpeg's libraries. Frames are
// encoded as they are recorded and the packets kept; the file is written at Commit, the sound
// interleaved with the pictures, into a temporary renamed over the target.

#include "cli/frame_sink.h"
#include "platform/atomic_output_file.h"

#include <memory>
#include <string>
#include <vector>

namespace fw::cli {

class VideoFileSink final : public FrameSink {
public:
    // Chooses the encoders and checks the soundtrack before anything is recorded; throws
    // std::runtime_error naming what is missing.
    explicit VideoFileSink(const ConvertOptions& options);
    ~VideoFileSink() override;
    void Append(const TBitmap& captured, const FrameSettings& settings) override;
    void SetSoundtrack(std::vector<std::int16_t> samples) override;
    std::uint64_t HeldBytes() const override;
    std::uintmax_t Commit() override;

private:
    struct State;
    std::unique_ptr<State> state_;
    AtomicOutputFile file_;
};

// The video encoder this FFmpeg has for `kind` (the first of the usual ones), or `asked` when
// given and usable. Throws std::runtime_error listing what was looked for.
std::string ChooseVideoEncoder(OutputKind kind, const std::string& asked);

}  // namespace fw::cli
