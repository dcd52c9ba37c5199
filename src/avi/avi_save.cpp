/*
 * Saves a video stream and an optional soundtrack as an interleaved AVI. WriteStreams builds the
 * layout, sizing the super index from an estimated file size. For each frame it has AudioCopier
 * write the audio blocks that end before the frame's end time, then writes the frame as a chunk of
 * stream 0; the remaining audio follows in half-second chunks before Finish. AudioCopier reads the
 * WAV file when it is open and Memory otherwise, and done_ keeps each block written once.
 * SaveAviFile commits the AtomicOutputFile only when writing did not throw.
 */
#include "avi/avi_save.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "avi/avi_file_errors.h"
#include "platform/atomic_output_file.h"

namespace fw {

namespace {

// Largest audio chunk; a long frame time with a rich format would otherwise make one chunk of
// hundreds of megabytes.
constexpr std::uint64_t MaxAudioChunkBytes = 1 << 20;
// Audio that runs on past the last frame goes in chunks of about this length.
constexpr std::uint64_t TailChunkMs = 500;

// 128-bit so that ms times StreamRate cannot overflow in AudioBlocksBefore.
__extension__ typedef unsigned __int128 Uint128;

class AudioCopier {
public:
    AudioCopier(const AudioStreamData& audio, AviFileWriter& writer)
        : audio_(audio), writer_(writer) {
        const std::uint64_t align = audio.Info.BlockAlign;
        // Whole blocks up to MaxAudioChunkBytes, and at least one even when a block is larger: a
        // BlockAlign of 4 gives 262144 blocks.
        maxChunkBlocks_ = std::max<std::uint64_t>(1, MaxAudioChunkBytes / align);
    }
    // Writes the blocks up to `end` (exclusive) in chunks of at most `chunkBlocks`.
    void CopyUntil(std::uint64_t end, std::uint64_t chunkBlocks) {
        // Blocks past the last are never copied, and a call whose end lies at or before done_
        // writes nothing.
        end = std::min(end, audio_.Info.Blocks());
        chunkBlocks = std::clamp<std::uint64_t>(chunkBlocks, 1, maxChunkBlocks_);
        const std::uint64_t align = audio_.Info.BlockAlign;
        while (done_ < end) {
            const std::uint64_t blocks = std::min(end - done_, chunkBlocks);
            buffer_.resize(blocks * align);
            const std::uint64_t offset = audio_.Info.DataOffset + done_ * align;
            std::size_t got = 0;
            if (!audio_.File.IsOpen()) {
                const auto& memory = audio_.Memory;
                // A range past the end of Memory copies fewer bytes and fails the size check
                // below, like a short file.
                got = offset < memory.size() ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                                   buffer_.size(), memory.size() - offset))
                                             : 0;
                std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), got,
                            buffer_.begin());
            } else {
                try {
                    got = PReadUpTo(audio_.File.Get(), buffer_, offset);
                } catch (const std::system_error& e) {
                    // Rethrown with AVIERR_FILEREAD so the user's message can be chosen by code.
                    throw EAviError(AVIERR_FILEREAD, e.what());
                }
            }
            if (got != buffer_.size())
                throw EAviError(AVIERR_FILEREAD, "the WAV file became shorter");
            // Audio is stream 1, after the video's stream 0 set up in WriteStreams.
            writer_.WriteChunk(1, buffer_);
            done_ += blocks;
        }
    }
    std::uint64_t Done() const { return done_; }

private:
    const AudioStreamData& audio_;
    AviFileWriter& writer_;
    std::uint64_t maxChunkBlocks_;
    std::uint64_t done_ = 0;
    std::vector<std::uint8_t> buffer_;
};

void WriteStreams(int fd, const VideoStreamData& video, const AudioStreamData* audio,
                  std::uint64_t riffSizeLimit) {
    AviFileLayout layout;
    layout.MicroSecPerFrame = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{video.FrameTimeMs} * 1000, 0xFFFFFFFFu));
    layout.Width = video.Width;
    layout.Height = video.Height;
    layout.Streams.push_back(video.Format);
    std::uint64_t total = video.FrameCount * (video.FrameBytes + 8);
    if (audio != nullptr) {
        layout.Streams.push_back(AudioStreamFormat(audio->Info));
        total += audio->Info.DataSize * 2;  // generous: chunk headers of small chunks
    }
    layout.RiffSizeLimit = riffSizeLimit;
    // Estimated size over half the part limit plus 4 spare, at least 256: 10 GiB with a 1 GiB
    // limit gives 24, raised to 256.
    layout.SuperIndexCapacity = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(256, total / std::max<std::uint64_t>(riffSizeLimit / 2, 1) + 4));

    AviFileWriter writer(fd, std::move(layout));
    std::vector<std::uint8_t> frame;
    std::optional<AudioCopier> copier;
    if (audio != nullptr) copier.emplace(*audio, writer);
    for (std::size_t k = 0; k < video.FrameCount; ++k) {
        if (copier) {
            // The sound of frame k goes just before it.
            const std::uint64_t start =
                AudioBlocksBefore(audio->Info, std::uint64_t{video.FrameTimeMs} * k);
            const std::uint64_t end =
                AudioBlocksBefore(audio->Info, std::uint64_t{video.FrameTimeMs} * (k + 1));
            // Chunks of the frame's block count keep its audio in one chunk unless the cap splits
            // it: 44100 Hz and 40 ms frames give 1764 blocks a frame; the chunk size is at least 1
            // when a frame spans no block.
            copier->CopyUntil(end, std::max<std::uint64_t>(end - start, 1));
        }
        frame.resize(video.FrameBytes);
        video.ReadFrame(k, frame);
        writer.WriteChunk(0, frame);
    }
    // Blocks after the last frame go in chunks of TailChunkMs each, 22050 blocks at 44100 Hz.
    if (copier)
        copier->CopyUntil(audio->Info.Blocks(), AudioBlocksBefore(audio->Info, TailChunkMs));
    writer.Finish();
}

}  // namespace

// Builds an in-memory 16-bit PCM stream. The 16-byte Format holds tag, channels, rate, bytes per
// second, block align and bits, little-endian, and Memory holds only the samples, so DataOffset is
// 0.
AudioStreamData PcmAudioStream(const std::vector<std::int16_t>& samples, std::uint16_t channels,
                               std::uint32_t samplesPerSec) {
    AudioStreamData audio;
    WavInfo& info = audio.Info;
    info.FormatTag = WAVE_FORMAT_PCM;
    info.Channels = channels;
    info.SamplesPerSec = samplesPerSec;
    info.BlockAlign = static_cast<std::uint16_t>(2 * channels);
    info.BitsPerSample = 16;
    info.AvgBytesPerSec = samplesPerSec * info.BlockAlign;
    info.StreamScale = 1;
    info.StreamRate = samplesPerSec;
    // WAVEFORMAT of plain PCM, as a WAV file's 'fmt ' block holds it.
    const std::uint16_t fields16[] = {WAVE_FORMAT_PCM, channels};
    for (std::uint16_t v : fields16) {
        info.Format.push_back(static_cast<std::uint8_t>(v));
        info.Format.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    for (std::uint32_t v : {samplesPerSec, info.AvgBytesPerSec})
        for (int shift = 0; shift < 32; shift += 8)
            info.Format.push_back(static_cast<std::uint8_t>(v >> shift));
    for (std::uint16_t v : {info.BlockAlign, info.BitsPerSample}) {
        info.Format.push_back(static_cast<std::uint8_t>(v));
        info.Format.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // A partial frame at the end is dropped: 5 samples in stereo give 2 frames, 8 bytes.
    const std::size_t frames = samples.size() / channels;
    audio.Memory.resize(frames * info.BlockAlign);
    for (std::size_t i = 0; i < frames * channels; ++i) {
        const auto v = static_cast<std::uint16_t>(samples[i]);
        audio.Memory[2 * i] = static_cast<std::uint8_t>(v);
        audio.Memory[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    info.DataOffset = 0;
    info.DataSize = audio.Memory.size();
    return audio;
}

AviStreamFormat AudioStreamFormat(const WavInfo& info) {
    AviStreamFormat f;
    f.Type = {'a', 'u', 'd', 's'};
    f.Scale = info.StreamScale;
    f.Rate = info.StreamRate;
    // SampleSize is the block size, so the writer counts audio length in blocks.
    f.SampleSize = info.BlockAlign;
    f.Format = info.Format;
    return f;
}

std::uint64_t AudioBlocksBefore(const WavInfo& info, std::uint64_t ms) {
    // Rounded down and capped at the stream's block count: 500 ms at StreamRate 44100, StreamScale
    // 1 gives 22050.
    const Uint128 blocks = Uint128{ms} * info.StreamRate / (Uint128{info.StreamScale} * 1000);
    return static_cast<std::uint64_t>(std::min<Uint128>(blocks, info.Blocks()));
}

void SaveAviFile(const std::string& fileName, const VideoStreamData& video,
                 const AudioStreamData* audio, std::uint64_t riffSizeLimit) {
    AtomicOutputFile file(fileName);
    SaveAviFile(file, video, audio, riffSizeLimit);
    file.Commit();
}

void SaveAviFile(AtomicOutputFile& file, const VideoStreamData& video, const AudioStreamData* audio,
                 std::uint64_t riffSizeLimit) {
    WriteStreams(file.Fd(), video, audio, riffSizeLimit);
}

}  // namespace fw
