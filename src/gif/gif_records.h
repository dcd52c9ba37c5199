#pragma once
// The shared records of an animated GIF: TGIFData (file level) and TGIFItem (one frame's colour
// table, raster size and encoded image data). Copies of an image share them by reference count
// and see each other's changes: they are never copied on write.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared_image.h"
#include "platform/streams.h"
#include "platform/types.h"

namespace fw {

class TGIFData : public TSharedImage {
public:
    // The file comment, written as one comment extension after all frames.
    std::vector<std::string> Remarks;
    uint8_t PixelAspect = 0;
    // Bits per index of the global colour table.
    uint8_t TableBits = 0;
    // The global colour table; Count 0 = none.
    RgbTable Colors;

protected:
    void FreeHandle() override { Remarks.clear(); }
};

// Width and height of a frame raster in pixels.
struct TGIFExtent {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TGIFExtent&, const TGIFExtent&) = default;
};

class TGIFItem : public TSharedImage {
public:
    // The image data exactly as a GIF file holds it after the image descriptor and local colour
    // table: minimum code size byte, data sub-blocks, terminator. Null until the frame is encoded.
    std::unique_ptr<TMemoryStream> Encoded;
    TGIFExtent Extent;
    // Bits per index of Colors (1..8).
    uint8_t TableBits = 0;
    // The frame's own colour table: the palette its indices refer to.
    RgbTable Colors;

    // True when Encoded holds data.
    bool HasEncodedData() const { return Encoded && Encoded->Size() > 0; }

protected:
    void FreeHandle() override {
        if (Encoded) Encoded->SetSize(0);
    }
};

}  // namespace fw
