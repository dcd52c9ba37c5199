#pragma once
// TAviWriter: writes a list of bitmaps as an uncompressed AVI video of 8-bit palettised frames,
// optionally with a WAV file (or PCM samples from memory) as its soundtrack.
//
// WriteAvi writes the frames, each mapped onto the fixed 8-bit palette as it is written, and the
// WAV file's audio stream, copied unchanged, into a temporary beside FileName, renamed over it when
// complete. The video is written once, and no file is shared between writers, so writers run in
// parallel. Every failure raises EAviError with a message meant for the user; after it nothing is
// left open and no file (nor part of one) is written at FileName.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avi/avi_file_writer.h"
#include "avi/avi_save.h"
#include "platform/bitmap.h"
#include "platform/types.h"

namespace fw {

// The frames to write, in order. Entries are shared with whoever recorded them, so an entry stays
// valid for as long as it is on the list; an entry may be null.
using TBitmapList = std::vector<std::shared_ptr<const TBitmap>>;

class TAviWriter {
public:
    // Width and height start at a tenth of the screen's size.
    explicit TAviWriter(std::int32_t screenWidth = 1024, std::int32_t screenHeight = 768);
    ~TAviWriter();
    TAviWriter(const TAviWriter&) = delete;
    TAviWriter& operator=(const TAviWriter&) = delete;

    std::int32_t Height;            // of every frame, in pixels
    std::int32_t Width;             // of every frame, in pixels
    std::int32_t FrameTime = 1000;  // display time of each frame in milliseconds; must be positive
    bool Stretch = true;            // scale each bitmap to Width x Height
    std::string FileName;           // the AVI file to write
    // Where a file goes on in OpenDML parts. Lowered by tests to exercise the continuation.
    std::uint64_t RiffSizeLimit = DefaultRiffSizeLimit;
    // Told Starting, Running as each frame is written (the share of frames done) and Ending (100)
    // when the file is complete. An exception it throws (EAbort to cancel) ends the save and leaves
    // no file, an older one as it was.
    ProgressCallback OnProgress;

    TBitmapList& Bitmaps() { return bitmaps_; }
    const TBitmapList& Bitmaps() const { return bitmaps_; }

    // For long recordings, in place of the Bitmaps list: each frame is drawn as the file will
    // hold it when it is given (at the Width, Height and Stretch of that moment) and kept
    // deflated, so a recording holds a fraction of its pixels. The file is the one the same
    // bitmaps on the list give. Raises EAviError when the Bitmaps list is in use, std::bad_alloc
    // when memory runs out (the frames given before stay).
    void AppendFrame(const TBitmap& bitmap);
    std::size_t PackedFrameCount() const { return packed_.size(); }
    // Frames held either way (the Bitmaps list or AppendFrame's).
    std::size_t FrameCount() const { return bitmaps_.size() + packed_.size(); }
    // Forgets every frame, both ways, for a new recording.
    void ClearFrames();
    // Bytes the frames given to AppendFrame hold.
    std::uint64_t PackedBytes() const { return packedBytes_; }

    // The WAV file to merge as soundtrack; empty means none.
    const std::string& WavFileName() const { return wavFileName_; }
    // Accepts only a name with the extension ".wav" (any letter case); a name equal to the
    // current one but for letter case changes nothing. Raises EAviError otherwise, keeping the old
    // value. The file itself is looked at only by WriteAvi.
    void SetWavFileName(const std::string& value);

    // A soundtrack of interleaved 16-bit PCM samples from memory, written when no WAV file is
    // named; empty samples mean none.
    void SetPcmSoundtrack(std::vector<std::int16_t> samples, std::uint16_t channels,
                          std::uint32_t samplesPerSec);

    void WriteAvi();
    // The same into `out`, which the caller commits; FileName is not used.
    void WriteAvi(AtomicOutputFile& out);

private:
    void WriteAviTo(AtomicOutputFile* out);
    void BuildVideoStream();
    // Draws `source` (Bitmaps[i]) onto `scratch` as the file's frame and extracts its 8-bit DIB.
    void DrawFrame(const TBitmap& source, std::size_t i, TBitmap& scratch,
                   std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& pixels) const;
    void BuildPackedVideoStream();
    // The video stream's format and sizes, frames still to be given a reader.
    VideoStreamData& StartVideoStream(std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint8_t>& info, std::size_t frames,
                                      std::uint64_t frameBytes);
    void BuildAudioStream();

    TBitmapList bitmaps_;
    std::string wavFileName_;
    std::vector<std::int16_t> pcmSamples_;
    std::uint16_t pcmChannels_ = 2;
    std::uint32_t pcmRate_ = 44100;
    std::vector<std::vector<std::uint8_t>> packed_;  // deflated DIB pixels of AppendFrame's frames
    std::vector<std::uint8_t> packedInfo_;           // their DIB header and colour table
    std::uint64_t packedFrameBytes_ = 0;             // the pixels of one, inflated
    std::uint64_t packedBytes_ = 0;
    std::int32_t packedWidth_ = 0, packedHeight_ = 0;
    std::optional<VideoStreamData> videoStream_;
    std::optional<AudioStreamData> audioStream_;
};

// The extension of a path: from its last dot to the end, provided no directory separator
// ('/', '\\') or drive colon follows that dot; empty otherwise.
std::string PathExtension(const std::string& path);

}  // namespace fw
