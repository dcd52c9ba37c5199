#pragma once
// The save: the video frames, produced one at a time as they are written, and, when a soundtrack is
// named, the WAV file's audio stream (or samples from memory), copied unchanged into a new AVI file
// with the audio interleaved frame by frame. The file is written once; nothing is staged elsewhere.
//
// The file is written under a temporary name beside the target and renamed over it only once
// complete, so a failed save leaves no partial file and an older file of that name untouched.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "avi/avi_file_writer.h"
#include "avi/file_handle.h"
#include "avi/wav_reader.h"

namespace fw {

class AtomicOutputFile;

// The recorded frames as uncompressed DIB samples of FrameBytes each, made on demand: ReadFrame(k,
// out) fills `out` with frame k (it may throw; the save then fails and leaves no file).
struct VideoStreamData {
    std::size_t FrameCount = 0;
    std::uint64_t FrameBytes = 0;
    std::function<void(std::size_t k, std::vector<std::uint8_t>& out)> ReadFrame;
    AviStreamFormat Format;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t FrameTimeMs = 0;
};

// The soundtrack: an open WAV file and where its samples lie, or (with no file open) sample
// bytes held in memory, laid out as Info describes from DataOffset.
struct AudioStreamData {
    FileHandle File;
    WavInfo Info;
    std::vector<std::uint8_t> Memory;
};

// A soundtrack of interleaved 16-bit PCM samples held in memory.
AudioStreamData PcmAudioStream(const std::vector<std::int16_t>& samples, std::uint16_t channels,
                               std::uint32_t samplesPerSec);

// The AVI audio stream header values for a WAV file's sound.
AviStreamFormat AudioStreamFormat(const WavInfo& info);

// How many of the sound's blocks play before the given time.
std::uint64_t AudioBlocksBefore(const WavInfo& info, std::uint64_t ms);

// Writes fileName. Throws std::system_error when the output cannot be written (its code names
// the reason), EAviError with AVIERR_FILEREAD when the WAV file can no longer be read, and what
// ReadFrame throws.
void SaveAviFile(const std::string& fileName, const VideoStreamData& video,
                 const AudioStreamData* audio, std::uint64_t riffSizeLimit = DefaultRiffSizeLimit);
// The same into an output its caller commits (the converter's, made before it records).
void SaveAviFile(AtomicOutputFile& file, const VideoStreamData& video, const AudioStreamData* audio,
                 std::uint64_t riffSizeLimit = DefaultRiffSizeLimit);

}  // namespace fw
