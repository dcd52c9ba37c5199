#include "avi/avi_writer.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "avi/avi_errors.h"
#include "avi/avi_file_errors.h"
#include "avi/byte_source.h"
#include "avi/dib.h"
#include "platform/atomic_output_file.h"
#include "platform/canvas.h"

namespace fw {

namespace {

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Releases the streams (and the soundtrack file) when WriteAvi ends, however it ends.
struct CleanUp {
    std::optional<VideoStreamData>& Video;
    std::optional<AudioStreamData>& Audio;
    ~CleanUp() {
        Video.reset();
        Audio.reset();
    }
};

}  // namespace

std::string PathExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of("/\\:", dot) != std::string::npos) return {};
    return path.substr(dot);
}

TAviWriter::TAviWriter(std::int32_t screenWidth, std::int32_t screenHeight)
    : Height(screenHeight / 10), Width(screenWidth / 10) {}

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
    WriteAviTo(nullptr);
}

void TAviWriter::WriteAvi(AtomicOutputFile& out) {
    WriteAviTo(&out);
}

void TAviWriter::WriteAviTo(AtomicOutputFile* out) {
    videoStream_.reset();
    audioStream_.reset();
    if (bitmaps_.empty() && packed_.empty()) throw EAviError("No bitmaps on the Bitmaps list");
    for (std::size_t i = 0; i < bitmaps_.size(); ++i)
        if (!bitmaps_[i]) throw EAviError("Bitmaps[" + std::to_string(i) + "] is not a TBitmap");
    // A frame time of 0 or less would give the file a zero or wrapped rate that readers divide by.
    if (FrameTime <= 0) throw EAviError("FrameTime must be a positive number of milliseconds");

    CleanUp cleanUp{videoStream_, audioStream_};
    if (bitmaps_.empty())
        BuildPackedVideoStream();
    else
        BuildVideoStream();
    if (!wavFileName_.empty())
        BuildAudioStream();
    else if (!pcmSamples_.empty())
        audioStream_ = PcmAudioStream(pcmSamples_, pcmChannels_, pcmRate_);
    const ProgressCallback progress = OnProgress;
    if (progress) {
        // Each frame read into the file is one step, whichever way the frames are kept.
        const std::size_t frames = videoStream_->FrameCount;
        videoStream_->ReadFrame = [read = std::move(videoStream_->ReadFrame), progress,
                                   frames](std::size_t k, std::vector<std::uint8_t>& out) {
            read(k, out);
            progress(ProgressStage::Running, static_cast<std::uint8_t>((k + 1) * 100 / frames),
                     std::string());
        };
        progress(ProgressStage::Starting, 0, std::string());
    }
    const std::string shownName = out ? out->Target().string() : FileName;
    try {
        const AudioStreamData* audio = audioStream_ ? &*audioStream_ : nullptr;
        if (out)
            SaveAviFile(*out, *videoStream_, audio, RiffSizeLimit);
        else
            SaveAviFile(FileName, *videoStream_, audio, RiffSizeLimit);
    } catch (const EAviError& e) {
        // A failed read of the soundtrack says which in its code; a frame's own error goes on.
        if (e.Code() == 0) throw;
        throw EAviError(AudioOpenErrorMessage(e.Code()));
    } catch (const std::system_error& e) {
        throw EAviError("Failed to save AVI file \"" + shownName + "\": " + e.code().message());
    } catch (const std::length_error& e) {
        throw EAviError("Failed to save AVI file \"" + shownName + "\": " + e.what());
    }
    if (progress) progress(ProgressStage::Ending, 100, std::string());
}

void TAviWriter::DrawFrame(const TBitmap& source, std::size_t i, TBitmap& scratch,
                           std::vector<std::uint8_t>& info,
                           std::vector<std::uint8_t>& pixels) const {
    TCanvas& canvas = scratch.Canvas();
    const TRect frameRect = Rect(0, 0, Width, Height);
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
}

VideoStreamData& TAviWriter::StartVideoStream(std::int32_t width, std::int32_t height,
                                              const std::vector<std::uint8_t>& info,
                                              std::size_t frames, std::uint64_t frameBytes) {
    VideoStreamData& video = videoStream_.emplace();
    AviStreamFormat& format = video.Format;
    format.Type = {'v', 'i', 'd', 's'};
    format.Scale = static_cast<std::uint32_t>(FrameTime);
    format.Rate = 1000;
    format.FrameRight = static_cast<std::int16_t>(std::min(width, 32767));
    format.FrameBottom = static_cast<std::int16_t>(std::min(height, 32767));
    format.Format = info;
    video.FrameCount = frames;
    video.FrameBytes = frameBytes;
    video.Width = static_cast<std::uint32_t>(width);
    video.Height = static_cast<std::uint32_t>(height);
    video.FrameTimeMs = static_cast<std::uint32_t>(FrameTime);
    return video;
}

void TAviWriter::BuildVideoStream() {
    // Frames are drawn into the file as it is written, one at a time, so no copy of the video is
    // staged anywhere: the file is written once and conversions do not share any file.
    auto scratch = std::make_shared<TBitmap>();
    scratch->SetHeight(Height);
    scratch->SetWidth(Width);
    std::vector<std::uint8_t> info, pixels;
    DrawFrame(*bitmaps_[0], 0, *scratch, info, pixels);

    // The first frame's colour table is every frame's: all are mapped onto the same fixed
    // palette.
    VideoStreamData& video = StartVideoStream(Width, Height, info, bitmaps_.size(), pixels.size());
    video.ReadFrame = [this, scratch](std::size_t k, std::vector<std::uint8_t>& out) {
        std::vector<std::uint8_t> frameInfo;
        DrawFrame(*bitmaps_[k], k, *scratch, frameInfo, out);
    };
}

void TAviWriter::AppendFrame(const TBitmap& bitmap) {
    if (!bitmaps_.empty()) throw EAviError("Frames are already on the Bitmaps list");
    if (packed_.empty()) {
        packedWidth_ = Width;
        packedHeight_ = Height;
    }
    TBitmap scratch;
    scratch.SetHeight(packedHeight_);
    scratch.SetWidth(packedWidth_);
    std::vector<std::uint8_t> info, pixels;
    DrawFrame(bitmap, packed_.size(), scratch, info, pixels);
    // The fastest level: frames are packed while the recording runs.
    uLongf size = compressBound(static_cast<uLong>(pixels.size()));
    std::vector<std::uint8_t> deflated(size);
    if (compress2(deflated.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), 1) !=
        Z_OK)
        throw std::bad_alloc();
    deflated.resize(size);
    deflated.shrink_to_fit();
    packed_.reserve(packed_.size() + 1);
    if (packedInfo_.empty()) {
        packedInfo_ = std::move(info);
        packedFrameBytes_ = pixels.size();
    }
    packedBytes_ += deflated.size();
    packed_.push_back(std::move(deflated));
}

void TAviWriter::ClearFrames() {
    bitmaps_.clear();
    packed_ = {};
    packedInfo_ = {};
    packedFrameBytes_ = 0;
    packedBytes_ = 0;
}

void TAviWriter::BuildPackedVideoStream() {
    VideoStreamData& video = StartVideoStream(packedWidth_, packedHeight_, packedInfo_,
                                              packed_.size(), packedFrameBytes_);
    video.ReadFrame = [this](std::size_t k, std::vector<std::uint8_t>& out) {
        out.resize(packedFrameBytes_);
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, packed_[k].data(),
                       static_cast<uLong>(packed_[k].size())) != Z_OK ||
            size != out.size())
            throw EAviError("Failed to retrieve the pixels of frame " + std::to_string(k));
    };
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
    } catch (const EAviError& e) {
        throw EAviError(AudioOpenErrorMessage(e.Code()));
    } catch (const std::system_error&) {
        throw EAviError(AudioOpenErrorMessage(AVIERR_FILEREAD));
    }
    audioStream_ = std::move(audio);
}

}  // namespace fw
