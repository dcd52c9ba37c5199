#pragma once
// Builds the picture an animated GIF shows at a given frame: every frame up to it drawn at its
// origin over what the earlier ones left, each earlier frame disposed of as its disposal method
// says (0, 1 and the undefined 4..7 leave it; 2 restores its area to the background; 3 restores
// its area to what was there before it was drawn).

#include "gif/gif_image.h"

#include <QImage>
#include <QRect>

#include <cstdint>

namespace fw {

class TFrameComposer {
public:
    // Forgets the picture; the next Compose starts from the first frame.
    void Reset();

    // The picture with frames 0..index of image composed, as large as the union of the frames
    // and the image's logical screen. Stepping forward by one frame reuses the previous picture;
    // any other step composes again from frame 0. With useKey, frames with a key colour leave
    // their key pixels out. Background is transparent, or the image's backdrop colour when
    // useKey is off and the image has one. An index outside the frames gives a null image.
    const QImage& Compose(const TGIFImage& image, int32_t index, bool useKey);

private:
    void Start(const TGIFImage& image, bool useKey);
    void DisposePrevious();
    void DrawFrame(const TGIFImage& image, int32_t index, bool useKey);

    QImage picture_;
    QImage saved_;    // what lay under the last frame, when its disposal restores it
    QRect lastRect_;  // area of the last frame drawn
    uint8_t lastDisposal_ = 0;
    int32_t shown_ = -1;  // last frame drawn into picture_
    bool useKey_ = true;
    QRgb background_ = 0;
    const TGIFImage* image_ = nullptr;
};

}  // namespace fw
