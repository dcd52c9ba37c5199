/*
 * Base behaviour shared by every graphic: saving and loading files through a file stream, change
 * and progress notification, the transparency and modified flags, and copying into a bitmap by
 * drawing.
 */
#include "platform/graphic.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace fw {

void TGraphic::LoadFromStream(TStream&) {
    throw EInvalidGraphicOperation("Cannot load a " + ClassName() + " from a stream");
}

void TGraphic::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, FileMode::Create);
    SaveToStream(file);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, FileMode::OpenRead);
    LoadFromStream(file);
}

void TGraphic::SetTransparent(bool value) {
    // An unchanged value returns early, so setting the same flag again raises no OnChange.
    if (value == transparent_) return;
    transparent_ = value;
    NotifyChanged();
}

void TGraphic::SetModified(bool value) {
    if (value) {
        NotifyChanged();
    } else {
        modified_ = false;
    }
}

void TGraphic::NotifyChanged() {
    // The flag is set before the handler runs, so the handler already sees Modified() as true.
    modified_ = true;
    if (OnChange) OnChange(*this);
}

void TGraphic::Progress(ProgressStage stage, uint8_t percentDone, bool redrawNow, const TRect& rect,
                        const std::string& msg) {
    if (OnProgress) OnProgress(*this, stage, percentDone, redrawNow, rect, msg);
}

void TGraphic::CopyTo(TPersistent& dest) const {
    auto* bitmap = dynamic_cast<TBitmap*>(&dest);
    if (bitmap == nullptr) {
        TPersistent::CopyTo(dest);
        return;
    }
    // The bitmap is sized first and then filled white, so any part the picture leaves undrawn,
    // such as a transparent area, comes out white.
    bitmap->SetSize(Width(), Height());
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    canvas.Draw(0, 0, *this);
}

}  // namespace fw
