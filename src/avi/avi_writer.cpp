#include "avi/avi_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "avi/avi_errors.h"
#include "avi/avi_file_errors.h"
#include "avi/byte_source.h"
#include "avi/dib.h"
#include "avi/work_file.h"
#include "platform/canvas.h"

namespace fw {

namespace {

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

[[noreturn]] void RaiseFrameWriteError(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", code);
    throw EAviError(std::string("Failed to add frame to AVI. Err=") + text);
}

// Releases the streams and deletes the work file when WriteAvi ends, however it ends.
struct CleanUp {
    std::optional<VideoStreamData>& Video;
    std::optional<AudioStreamData>& Audio;
    std::unique_ptr<WorkFile>& Work;
    ~CleanUp() {
        Video.reset();
        Audio.reset();
        Work.reset();
    }
};

}  // namespace

std::string PathExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of("/\\:", dot) != std::string::npos) return {};
    return path.substr(dot);
}

TAviWriter::TAviWriter(std::int32_t screenWidth, std::int32_t screenHeight)
    : Height(screenHeight / 10), Width(screenWidth / 10), workFileName_(DefaultWorkFileName()) {}

TAviWriter::~TAviWriter() = default;

void TAviWriter::SetWavFileName(const std::string& value) {
    if (AsciiLower(value) == AsciiLower(wavFileName_)) return;
    if (AsciiLower(PathExtension(value)) != ".wav")
        throw EAviError("WavFileName must name a file with the .wav extension");
    wavFileName_ = value;
}

void TAviWriter::SetPcmSoundtrack(std::vector<std::int16_t> samples, std::uint16_t channels,
                                  std::uint32_t samplesPerSec) {
    if (channels == 0 || samplesPerSec == 0)
        throw EAviError("a PCM soundtrack needs channels and a sample rate");
    pcmSamples_ = std::move(samples);
    pcmChannels_ = channels;
    pcmRate_ = samplesPerSec;
}

void TAviWriter::WriteAvi() {
    videoStream_.reset();
    audioStream_.reset();
    if (bitmaps_.empty()) throw EAviError("No bitmaps on the Bitmaps list");
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (!bitmaps_[i]) throw EAviError("Bitmaps[" + std::to_string(i) + "] is not a TBitmap");
    // A frame time of 0 or less would give the file a zero or wrapped rate that readers divide by.
    if (FrameTime <= 0) throw EAviError("FrameTime must be a positive number of milliseconds");

    CleanUp cleanUp{videoStream_, audioStream_, workFile_};
    BuildVideoStream();
    if (!wavFileName_.empty())
        BuildAudioStream();
    else if (!pcmSamples_.empty())
        audioStream_ = PcmAudioStream(pcmSamples_, pcmChannels_, pcmRate_);
    try {
        SaveAviFile(FileName, *videoStream_, audioStream_ ? &*audioStream_ : nullptr,
                    RiffSizeLimit);
    } catch (const AviFileError& e) {
        throw EAviError(AudioOpenErrorMessage(e.Code));
    } catch (const std::system_error& e) {
        throw EAviError("Failed to save AVI file \"" + FileName + "\": " + e.code().message());
    } catch (const std::length_error& e) {
        throw EAviError("Failed to save AVI file \"" + FileName + "\": " + e.what());
    }
}

void TAviWriter::BuildVideoStream() {
    try {
        workFile_ = std::make_unique<WorkFile>(workFileName_);
    } catch (const std::system_error&) {
        throw EAviError("Failed to create AVI video work file");
    }

    TBitmap scratch;
    scratch.SetHeight(Height);
    scratch.SetWidth(Width);
    const TRect frameRect = Rect(0, 0, Width, Height);

    AviFileLayout layout;
    layout.MicroSecPerFrame = static_cast<std::uint32_t>(
        std::min<std::int64_t>(std::int64_t{FrameTime} * 1000, 0xFFFFFFFF));
    layout.Width = static_cast<std::uint32_t>(Width);
    layout.Height = static_cast<std::uint32_t>(Height);
    layout.RiffSizeLimit = RiffSizeLimit;
    AviStreamFormat& format = layout.Streams.emplace_back();
    format.Type = {'v', 'i', 'd', 's'};
    format.Scale = static_cast<std::uint32_t>(FrameTime);
    format.Rate = 1000;
    format.FrameRight = static_cast<std::int16_t>(std::min(Width, 32767));
    format.FrameBottom = static_cast<std::int16_t>(std::min(Height, 32767));

    std::optional<AviFileWriter> stream;
    std::vector<std::uint8_t> info, pixels;
    for (std::size_t i = 0; i < bitmaps_.size(); ++i) {
        const TBitmap& source = *bitmaps_[i];
        TCanvas& canvas = scratch.Canvas();
        if (source.Width() == Width && source.Height() == Height &&
            source.GetPixelDepth() == PixelDepth::Device &&
            scratch.GetPixelDepth() == PixelDepth::Device) {
            // Drawing would copy every pixel unchanged: share them instead (copy on write). A
            // palettised source still goes through drawing, so that every frame is mapped onto
            // the same fixed colour table.
            scratch.CopyFrom(&source);
        } else if (Stretch) {
            canvas.StretchDraw(frameRect, source);
        } else {
            // A smaller bitmap sits at the top-left corner, the rest in the colour of its own
            // top-left pixel; a larger one is cut off.
            try {
                canvas.Brush.Color = source.GetPixel(0, 0);
                canvas.FillRect(Rect(0, 0, scratch.Width(), scratch.Height()));
                canvas.Draw(0, 0, source);
            } catch (const Exception&) {
                canvas.StretchDraw(frameRect, source);
            }
        }

        const DibSizes sizes = MeasureDib(scratch, PixelDepth::Bits8);
        if (sizes.InfoSize == 0) throw EAviError("Failed to retrieve bitmap info");
        info.assign(sizes.InfoSize, 0);
        pixels.assign(sizes.ImageSize, 0);
        if (!ExtractDib(scratch, info, pixels, PixelDepth::Bits8))
            throw EAviError("Failed to retrieve the pixels of Bitmaps[" + std::to_string(i) + "]");

        if (i == 0) {
            // The first frame's colour table is every frame's: all are mapped onto the same
            // fixed palette.
            format.Format = info;
            const std::uint64_t bytes = bitmaps_.size() * (std::uint64_t{sizes.ImageSize} + 8);
            layout.SuperIndexCapacity = static_cast<std::uint32_t>(std::max<std::uint64_t>(
                256, bytes / std::max<std::uint64_t>(RiffSizeLimit / 2, 1) + 4));
            try {
                stream.emplace(workFile_->Fd(), layout);
            } catch (const std::exception&) {
                throw EAviError("Failed to set AVI stream format");
            }
        }
        try {
            stream->WriteChunk(0, pixels);
        } catch (const std::exception&) {
            RaiseFrameWriteError(AVIERR_FILEWRITE);
        }
    }
    try {
        stream->Finish();
    } catch (const std::exception&) {
        throw EAviError("Could not create Video Stream");
    }

    VideoStreamData& video = videoStream_.emplace();
    video.Fd = workFile_->Fd();
    video.Frames = stream->ChunksOf(0);
    video.Format = format;
    video.Width = layout.Width;
    video.Height = layout.Height;
    video.FrameTimeMs = static_cast<std::uint32_t>(FrameTime);
}

void TAviWriter::BuildAudioStream() {
    AudioStreamData audio;
    // Non-blocking, so that a FIFO named like a WAV file cannot hang the open.
    audio.File =
        FileHandle(::open(wavFileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!audio.File.IsOpen() || ::fstat(audio.File.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EAviError(AudioOpenErrorMessage(AVIERR_FILEOPEN));
    try {
        audio.Info = ReadWavInfo(FileByteSource(audio.File.Get()));
    } catch (const AviFileError& e) {
        throw EAviError(AudioOpenErrorMessage(e.Code));
    } catch (const std::system_error&) {
        throw EAviError(AudioOpenErrorMessage(AVIERR_FILEREAD));
    }
    audioStream_ = std::move(audio);
}

}  // namespace fw
