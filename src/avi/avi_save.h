#pragma once
// The final save: the video stream held in the work file and, when a soundtrack is named, the
// WAV file's audio stream, copied unchanged into a new AVI file with the audio interleaved
// frame by frame.
//
// The file is written under a temporary name beside the target and renamed over it only once
// complete, so a failed save leaves no partial file and an older file of that name untouched.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avi/avi_file_writer.h"
#include "avi/file_handle.h"
#include "avi/wav_reader.h"

namespace fw {

// The recorded frames: uncompressed DIB samples lying in an open file.
struct VideoStreamData {
    int Fd = -1;
    std::vector<AviChunkRef> Frames;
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
// the reason), AviFileError(AVIERR_FILEREAD) when the WAV file can no longer be read.
void SaveAviFile(const std::string& fileName, const VideoStreamData& video,
                 const AudioStreamData* audio, std::uint64_t riffSizeLimit = DefaultRiffSizeLimit);

}  // namespace fw
