#pragma once
// TCanvas: drawing onto a TBitmap, for the code that draws without a window toolkit.

#include "platform/colors.h"
#include "platform/types.h"

namespace fw {

class TBitmap;
class TGraphic;

struct TBrush {
    TColor Color = clWhite;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : target_(target) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;

    TBitmap& Target() { return target_; }

    // Fills the rectangle (clipped to the bitmap) with the brush colour.
    void FillRect(const TRect& rect);
    // Draws a graphic at its own size with its top-left corner at (x, y).
    void Draw(int32_t x, int32_t y, const TGraphic& graphic);
    // Draws a graphic scaled into rect.
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Copies srcRect of source scaled into dest (nearest pixel), clipped to this bitmap.
    void StretchDrawBitmap(const TRect& dest, const TBitmap& source, const TRect& srcRect);
    // Like StretchDrawBitmap, but the source pixels of keyColor (resolved) are left out.
    void StretchDrawTransparent(const TRect& dest, const TBitmap& source, const TRect& srcRect,
                                TColor keyColor);
    // Copies srcRect of another canvas's bitmap into dest, scaled when the sizes differ.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect);

    TColor Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, TColor color);

    // The colour the bitmap can show that lies nearest to color (resolved).
    TColor NearestColor(TColor color) const;

private:
    void Stretch(const TRect& dest, const TBitmap& source, const TRect& srcRect, bool useKey,
                 TColor key);

    TBitmap& target_;
};

}  // namespace fw
