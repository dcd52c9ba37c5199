#pragma once
// The first audio stream of a video file, decoded with FFmpeg (any codec it reads) and resampled
// to the sound output's format, rendered by sample position for the player's audio output.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_sink.h"

namespace fw {

class AudioDecoder final : public audio::SoundSource {
public:
    // Null when the file has no audio stream or none FFmpeg can decode: the video plays silently.
    static std::unique_ptr<AudioDecoder> Open(const std::string& path);
    ~AudioDecoder() override;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Samples are read on in order; a position elsewhere seeks the stream first.
    void Render(std::int64_t from, std::span<std::int16_t> out) override;

private:
    struct Impl;
    explicit AudioDecoder(std::unique_ptr<Impl> impl);
    void Seek(std::int64_t frame);

    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
