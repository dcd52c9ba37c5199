/*
 * Carries out TCanvas drawing on its target bitmap. Fills and single-pixel calls forward to
 * TBitmap. Every scaled or copied bitmap draw goes through Stretch, which maps each clipped target
 * pixel to its nearest source pixel. Stretch decodes each source row to BGRX once, encodes the
 * colours into the target's depth and sends one change notice at the end.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <vector>

#include "platform/bitmap.h"
#include "platform/palettes.h"
#include "platform/pixel_rows.h"

namespace fw {

void TCanvas::FillRect(const TRect& rect) {
    target_.FillRect(rect, Brush.Color);
}

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic& graphic) {
    // The rectangle has the graphic's own size, so the graphic draws unscaled.
    graphic.Draw(*this, Rect(x, y, x + graphic.Width(), y + graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    graphic.Draw(*this, rect);
}

void TCanvas::StretchDrawBitmap(const TRect& dest, const TBitmap& source, const TRect& srcRect) {
    Stretch(dest, source, srcRect, false, clNone);
}

void TCanvas::StretchDrawTransparent(const TRect& dest, const TBitmap& source, const TRect& srcRect,
                                     TColor keyColor) {
    Stretch(dest, source, srcRect, true, keyColor);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& srcRect) {
    // If both canvases draw on the same bitmap, Stretch reads from a snapshot.
    Stretch(dest, source.target_, srcRect, false, clNone);
}

TColor TCanvas::Pixel(int32_t x, int32_t y) const {
    return target_.GetPixel(x, y);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
    target_.SetPixel(x, y, color);
}

TColor TCanvas::NearestColor(TColor color) const {
    return target_.NearestColor(color);
}

void TCanvas::Stretch(const TRect& dest, const TBitmap& sourceIn, const TRect& srcRectIn,
                      bool useKey, TColor key) {
    if (dest.IsEmpty() || sourceIn.IsEmpty() || target_.IsEmpty()) return;
    // Drawing a bitmap onto itself reads from a shared snapshot; the target detaches on write.
    TBitmap snapshot;
    const TBitmap* source = &sourceIn;
    if (source == &target_) {
        // The snapshot shares the pixel buffer, and target_.ScanLine below takes a private copy
        // before writing, so reads still see the pixels from before the draw.
        snapshot.CopyFrom(&sourceIn);
        source = &snapshot;
    }
    const TRect srcRect = srcRectIn;
    if (srcRect.IsEmpty()) return;

    // Clipping leaves dest.Left and dest.Top unchanged for the mapping below, so a clipped draw
    // shows the same source pixels it would show unclipped.
    const int32_t x0 = std::max(dest.Left, 0), x1 = std::min(dest.Right, target_.Width());
    const int32_t y0 = std::max(dest.Top, 0), y1 = std::min(dest.Bottom, target_.Height());
    if (x0 >= x1 || y0 >= y1) return;

    const PixelDepth srcDepth = source->GetPixelDepth();
    const PixelDepth dstDepth = target_.GetPixelDepth();
    const std::vector<RGBQuad>& srcPalette = source->Palette();
    const std::vector<RGBQuad>& dstPalette = target_.Palette();
    const bool dstPalettised = IsPalettised(dstDepth);
    const bool fixedTarget = dstPalettised && dstPalette == FixedPalette(dstDepth);
    const TColor keyRgb = ColorToRGB(key) & 0xFFFFFFu;
    const int64_t destW = dest.Width(), destH = dest.Height();
    const int64_t srcW = srcRect.Width(), srcH = srcRect.Height();

    // Source column for every target column.
    std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
    for (int32_t x = x0; x < x1; ++x) {
        // Nearest-pixel mapping in 64 bits: with dest.Left 10, destW 20, srcRect.Left 0 and srcW
        // 10, target column 15 reads source column 5 * 10 / 20 = 2.
        columns[static_cast<size_t>(x - x0)] =
            static_cast<int32_t>(srcRect.Left + (x - dest.Left) * srcW / destW);
    }
    std::vector<uint8_t> quads(static_cast<size_t>(source->Width()) * 4);
    int32_t decodedRow = -1;
    // 0xFFFFFFFF can never equal a 24-bit colour, so the first drawn pixel always gets encoded.
    uint32_t lastColor = 0xFFFFFFFFu, lastValue = 0;
    for (int32_t y = y0; y < y1; ++y) {
        const auto sy = static_cast<int32_t>(srcRect.Top + (y - dest.Top) * srcH / destH);
        // srcRect is not clipped to the source; rows and columns outside the source leave the
        // target pixel unchanged.
        if (sy < 0 || sy >= source->Height()) continue;
        // When scaling up, consecutive target rows map to one source row, which is decoded only
        // once.
        if (sy != decodedRow) {
            pixel_rows::ToBgrx(srcDepth, source->ScanLine(sy), source->Width(), srcPalette,
                               quads.data());
            decodedRow = sy;
        }
        uint8_t* row = target_.ScanLine(y);
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t sx = columns[static_cast<size_t>(x - x0)];
            if (sx < 0 || sx >= source->Width()) continue;
            const uint8_t* q = &quads[static_cast<size_t>(sx) * 4];
            const uint32_t color =
                q[2] | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[0]) << 16);
            if (useKey && color == keyRgb) continue;
            // A run of one colour reuses the encoded value and skips the encoding and palette
            // search.
            if (color != lastColor) {
                lastColor = color;
                if (!dstPalettised) {
                    lastValue = pixel_rows::EncodeDirect(dstDepth, q[2], q[1], q[0]);
                } else if (fixedTarget) {
                    // A target that still holds its fixed palette uses the precomputed
                    // nearest-colour map; a custom palette is searched with NearestIndex.
                    lastValue = NearestColorMap::ForDepth(dstDepth).Lookup(q[2], q[1], q[0]);
                } else {
                    lastValue = NearestIndex(dstPalette, q[2], q[1], q[0]);
                }
            }
            pixel_rows::StorePixel(dstDepth, row, x, lastValue);
        }
    }
    // One notice for the whole draw, sent even when every pixel was keyed out or fell outside the
    // source.
    target_.NotifyChanged();
}

}  // namespace fw
