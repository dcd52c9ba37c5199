#pragma once
// TGIFImage: the in-memory animated GIF. An ordered list of frames and one shared TGIFData with
// the file-level data. Frames are LZW-coded lazily by the first write and the result is kept;
// copies made with CopyFrom share the header and the frames' items.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_frame.h"
#include "gif/gif_records.h"
#include "platform/colors.h"
#include "platform/graphic.h"
#include "platform/shared_image.h"
#include "platform/types.h"

namespace fw {

class TBitmap;
class TCanvas;
class TStream;

enum class GifRevision : uint8_t { RevisionNone = 0, Revision87a = 1, Revision89a = 2 };

class TGIFImage : public TGraphic {
public:
    // Largest LoopCount; larger values are limited to it.
    static constexpr uint16_t kMaxLoopCount = 30000;

    TGIFImage();
    ~TGIFImage() override;

    std::string ClassName() const override { return "TGIFImage"; }

    // Empties the image (new header, no frames, defaults) and notifies.
    void Clear();

    // Adds a frame copied from graphic at the end and makes it active; returns its index.
    // GIF87a after the first frame, GIF89a once there are two. No change notification.
    virtual int32_t AppendFrame(const TGraphic& graphic);

    // The frame at index; EListError outside 0..FrameCount()-1.
    TGIFFrame* FrameAt(int32_t index) const;
    int32_t FrameCount() const { return static_cast<int32_t>(frames_.size()); }
    int32_t ActiveFrame() const { return activeFrame_; }

    // Write the looping application extension (with more than one frame).
    bool LoopEnabled() const { return loopEnabled_; }
    void SetLoopEnabled(bool value);
    // Repeat count of that extension, 0 = endless; limited to kMaxLoopCount.
    uint16_t LoopCount() const { return loopCount_; }
    void SetLoopCount(uint16_t value);

    // Background colour of the logical screen; clNone = none (plain store).
    TColor BackdropColor() const { return backdropColor_; }
    void SetBackdropColor(TColor value) { backdropColor_ = value; }

    // The logical screen: 0 while the image is empty.
    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    // Recomputes the screen as the union of the frames (origin plus size).
    void UpdateScreenSize();
    // Widens the screen to reach right and bottom (stored as their low 16 bits).
    void ExtendScreen(int32_t right, int32_t bottom);

    GifRevision Revision() const { return revision_; }
    void SetRevision(GifRevision value) { revision_ = value; }

    // The file-level record (global colour table, comment, aspect byte).
    TGIFData& Header() const { return *header_; }

    // The bitmap of the active frame, or of frame 0 when ActiveFrame is out of range; null when
    // there are no frames.
    TBitmap* CurrentBitmap() const;

    // Forwards an LZW coder's progress to OnProgress (no immediate redraw, empty rectangle).
    void ReportProgress(ProgressStage stage, uint8_t percentDone, const std::string& msg);
    // The same as a callback for the coders.
    ProgressCallback ProgressReporter();

    // Turns every frame into gray levels and notifies; with force, unencoded frames are encoded
    // at once. Raises EInvalidGraphicOperation when there are no frames.
    void MakeGrayscale(bool force);

    // TGraphic
    bool IsEmpty() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    // Both raise EInvalidGraphicOperation: a GIF image cannot be resized.
    void SetWidth(int32_t value) override;
    void SetHeight(int32_t value) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    const std::vector<RGBQuad>* PaletteHandle() const override;
    bool HasTransparency() const override;
    bool SharesDataWith(const TGraphic& other) const override;
    // Writes the image as a GIF file. It encodes the frames that have no encoded data yet, so the
    // image itself changes (its encoding cache fills, control blocks follow the frames).
    void SaveToStream(TStream& stream) const override;
    void CopyFrom(const TPersistent* source) override;
    void CopyTo(TPersistent& dest) const override;

private:
    void ResetImage();
    // Appends a new frame hosted by this image and returns it.
    TGIFFrame& AddFrame();

    TSharedRef<TGIFData> header_;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int32_t activeFrame_ = -1;
    GifRevision revision_ = GifRevision::RevisionNone;
    uint16_t screenWidth_ = 0;
    uint16_t screenHeight_ = 0;
    TColor backdropColor_ = clNone;
    bool loopEnabled_ = false;
    uint16_t loopCount_ = 1;
};

}  // namespace fw
