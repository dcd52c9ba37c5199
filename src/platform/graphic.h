#pragma once
// TGraphic: a picture that can be drawn on a canvas, copied, and saved to and loaded from streams.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/persistent.h"
#include "platform/types.h"

namespace fw {

class TCanvas;
class TStream;

class TGraphic : public TPersistent {
public:
    using ChangeEvent = std::function<void(TGraphic& sender)>;
    // Sender, stage, percent done, redraw now, rectangle to redraw, message.
    using ProgressEvent =
        std::function<void(TGraphic& sender, ProgressStage stage, uint8_t percentDone,
                           bool redrawNow, const TRect& rect, const std::string& msg)>;

    std::string ClassName() const override { return "TGraphic"; }

    virtual bool IsEmpty() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetWidth(int32_t value) = 0;
    virtual void SetHeight(int32_t value) = 0;

    // Draws the picture stretched into rect of the canvas.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    virtual void SaveToStream(TStream& stream) const = 0;
    // The default raises EInvalidGraphicOperation: the class cannot be read.
    virtual void LoadFromStream(TStream& stream);
    // Creates (or truncates) the file and calls SaveToStream; the file is closed on every path.
    virtual void SaveToFile(const std::string& fileName) const;
    virtual void LoadFromFile(const std::string& fileName);

    // The palette the picture is drawn with, or null when it has none.
    virtual const std::vector<RGBQuad>* PaletteHandle() const { return nullptr; }

    // True when other holds the very same data as this graphic; the default is identity.
    virtual bool SharesDataWith(const TGraphic& other) const { return &other == this; }

    // The flag that allows transparent drawing.
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    // Whether the picture will actually draw transparently; the default is the flag.
    virtual bool HasTransparency() const { return transparent_; }

    bool Modified() const { return modified_; }
    // Setting true raises the change notification; false only clears the flag.
    void SetModified(bool value);
    bool PaletteModified() const { return paletteModified_; }
    void SetPaletteModified(bool value) { paletteModified_ = value; }

    ChangeEvent OnChange;
    ProgressEvent OnProgress;

    // Marks the graphic modified and raises OnChange.
    virtual void NotifyChanged();
    // Raises OnProgress when a handler is set.
    void Progress(ProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& rect,
                  const std::string& msg);

    // Copying to a TBitmap draws the picture into it (at the picture's size, on white); any other
    // destination raises the assignment error.
    void CopyTo(TPersistent& dest) const override;

protected:
    // Sets the transparent-drawing flag without a change notification.
    void StoreTransparent(bool value) { transparent_ = value; }

private:
    bool transparent_ = false;
    bool modified_ = false;
    bool paletteModified_ = false;
};

}  // namespace fw
