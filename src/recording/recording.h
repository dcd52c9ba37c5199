#pragma once
// A recording: captured pictures become frames with the recorder's settings of their tick, and the
// frames are finished as a GIF or an AVI. The window's recorder and the converter's sinks record
// and finish through here, so a frame is made and a file finished the same way in both.

#include "platform/colors.h"
#include "platform/types.h"
#include "recording/page_settings.h"

#include <cstdint>
#include <span>
#include <string>

namespace fw {

class AtomicOutputFile;
class TAviWriter;
class TBitmap;
class TGIFImage;
class TStream;

// The recorder's settings of one frame, read at its tick.
struct FrameSettings {
    int delayMs = 100;
    TColor keyColor = clNone;
    int depthIndex = -1;  // into the recording's depth list
};

// How a GIF is finished.
struct GifFinish {
    bool loop = true;        // repeat endlessly
    bool grayscale = false;  // the frames turned gray first
    // A palette made for the recording, storing only what changed between frames; otherwise
    // every frame whole, reduced as its bitmap's depth says.
    bool adaptive = false;
};

// The GIF finish the depth item at `index` asks for.
GifFinish GifFinishFor(std::span<const DepthItem> depths, int index, bool loop);

// Records into what its owner keeps: GIF frames (the window keeps them between recordings and
// shows them in its preview), GIF frames and a video of their bitmaps (the window's AVI page), or
// a video alone (the converter's AVI output).
class Recording {
public:
    // `depths` is the list the frames' depth indexes refer to. With `video`, each frame's bitmap
    // is also given to the writer (TAviWriter::AppendFrame, at the writer's size as set before
    // the first frame), and frames carry no transparent colour.
    Recording(TGIFImage& frames, std::span<const DepthItem> depths, TAviWriter* video = nullptr);
    // A video alone: each picture is given to the writer as it arrives (TAviWriter::AppendFrame,
    // kept as the file will hold it), and the video is as large as its first frame.
    Recording(TAviWriter& video, std::span<const DepthItem> depths);

    // The captured picture as the next frame: its delay (the low 16 bits), its transparent colour
    // and the depth of its item. A video refers to the frame's bitmap and keeps it alive, whatever
    // the frame does with it later (gray conversion replaces it).
    // The frame before it is packed (TGIFFrame::PackBitmap): a recording holds its frames
    // deflated at their depth, all but the newest.
    void Append(const TBitmap& captured, const FrameSettings& settings);

    // Bytes the recorded pictures hold (GIF frames and video), for the memory budget.
    std::uint64_t HeldBytes() const;

    // Sets the looping, turns the frames gray if asked and writes the GIF file to `out` (a
    // recording with GIF frames only): SettleGif, then WriteGif.
    void FinishGif(const GifFinish& how, TStream& out);
    // The two steps apart, for the window, which settles the frames before it asks for a name.
    // `reduction` hears the adaptive palette's progress; the classic frames report theirs through
    // the image's progress notifications.
    void SettleGif(const GifFinish& how);
    void WriteGif(const GifFinish& how, TStream& out, const ProgressCallback& reduction = {});

    // Writes the video (the writer's frame time, size and soundtrack as set) to `path`, through a
    // temporary beside it.
    void FinishAvi(const std::string& path);
    // The same into an output the caller commits.
    void FinishAvi(AtomicOutputFile& out);

private:
    TGIFImage* frames_;  // none for a video alone
    std::span<const DepthItem> depths_;
    TAviWriter* video_;
};

}  // namespace fw
