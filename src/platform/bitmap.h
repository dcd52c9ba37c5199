#pragma once
// TBitmap: a raster picture in one of the pixel depths, with a palette for the palettised ones.
//
// Pixels are stored top-down, each row padded to a multiple of 4 bytes (the stored formats are
// listed in pixel_rows.h). Copies share one pixel buffer until one of them writes: every mutable
// access (ScanLine, SetPixel, canvas drawing, depth change) first takes a private copy if the
// buffer is shared. A bitmap without pixels (width or height 0) is empty and has no handle.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/colors.h"
#include "platform/dib_headers.h"
#include "platform/graphic.h"
#include "platform/types.h"

namespace fw {

enum class TransparentMode { Auto, Fixed };

// Fields kept from a loaded BMP file's info header, reported by the DIB description: resolution,
// colour counts and whether the rows were top-down. Cleared by a depth change.
struct BitmapDibFields {
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
    bool topDown = false;
};

class TBitmap : public TGraphic {
public:
    // Largest width or height a bitmap may have.
    static constexpr int32_t kMaxDimension = 32767;
    // Largest number of pixels a bitmap may have.
    static constexpr int64_t kMaxPixels = int64_t{1} << 28;

    TBitmap();
    TBitmap(int32_t width, int32_t height, PixelDepth depth = PixelDepth::Device);
    ~TBitmap() override;

    std::string ClassName() const override { return "TBitmap"; }

    bool IsEmpty() const override { return width_ <= 0 || height_ <= 0; }
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void SetWidth(int32_t value) override { SetSize(value, height_); }
    void SetHeight(int32_t value) override { SetSize(width_, value); }
    // Keeps the pixels of the common top-left area; new pixels are white. Negative or too large
    // sizes raise EInvalidGraphicOperation.
    void SetSize(int32_t width, int32_t height);
    // True while the bitmap holds an image (the stand-in for a valid bitmap handle).
    bool HandleAllocated() const { return !IsEmpty(); }

    PixelDepth GetPixelDepth() const { return depth_; }
    // Redraws the pixels into the new depth (a depth equal to the current one changes nothing).
    // Palettised depths get their fixed palette and each pixel its nearest entry; Custom raises
    // EInvalidGraphic.
    void SetPixelDepth(PixelDepth depth);
    // Same as SetPixelDepth(PixelDepth::Device).
    void ConvertToDeviceFormat() { SetPixelDepth(PixelDepth::Device); }
    int BitsPerPixel() const { return PixelDepthBits(depth_); }
    uint32_t RowBytes() const { return DibRowBytes(width_, BitsPerPixel(), 32); }

    // A 1-bit bitmap is monochrome. Setting true converts to Bits1, false turns a 1-bit bitmap into
    // the device format.
    bool Monochrome() const { return depth_ == PixelDepth::Bits1; }
    void SetMonochrome(bool value);

    // 2^bits entries for palettised depths, empty for the others.
    const std::vector<RGBQuad>& Palette() const { return palette_; }
    // Replaces the palette of a palettised bitmap (padded with black or cut to 2^bits entries);
    // the pixel indexes stay. Raises EInvalidGraphicOperation for a direct-colour bitmap.
    void SetPalette(std::vector<RGBQuad> palette);
    const std::vector<RGBQuad>* PaletteHandle() const override {
        return palette_.empty() ? nullptr : &palette_;
    }

    // Auto: the colour of the bottom-left pixel; Fixed: the stored colour.
    TColor TransparentColor() const;
    // Stores the colour and sets the mode to Fixed.
    void SetTransparentColor(TColor color);
    TransparentMode GetTransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TransparentMode mode);

    // Row access. The mutable form detaches a shared buffer; the const form never does.
    uint8_t* ScanLine(int32_t y);
    const uint8_t* ScanLine(int32_t y) const;
    // Whole pixel block (RowBytes() * Height() bytes), same rules.
    uint8_t* Bits();
    const uint8_t* Bits() const;

    // Pixel colour as 0x00BBGGRR; coordinates outside the bitmap give clNone.
    TColor GetPixel(int32_t x, int32_t y) const;
    // Sets one pixel (system colours resolved; palettised bitmaps take the nearest entry);
    // coordinates outside the bitmap are ignored.
    void SetPixel(int32_t x, int32_t y, TColor color);
    // Fills a rectangle (clipped) with one colour, resolved like SetPixel.
    void FillRect(const TRect& rect, TColor color);
    // The colour this bitmap can hold that is nearest to color (resolved): the palette entry for
    // palettised depths, the reduced colour for 15 and 16 bits, the colour itself otherwise.
    TColor NearestColor(TColor color) const;

    // True when both bitmaps use one pixel buffer.
    bool SharesPixelsWith(const TBitmap& other) const;
    bool SharesDataWith(const TGraphic& other) const override;

    // The drawing surface of this bitmap, made on first use.
    TCanvas& Canvas();

    // Null empties the bitmap; another TBitmap is shared (pixels, depth, palette, transparency);
    // any other graphic is asked to copy itself here.
    void CopyFrom(const TPersistent* source) override;
    void CopyTo(TPersistent& dest) const override;

    void Draw(TCanvas& canvas, const TRect& rect) const override;
    // Writes a complete BMP file: 14-byte file header, 40-byte info header, 2^bits palette entries
    // for 1, 4 and 8 bits, rows bottom-up. Device and Bits32 are written with 32 bits, Bits24,
    // Bits16 and Bits15 with 24.
    void SaveToStream(TStream& stream) const override;
    // Reads a BMP file from the stream's position (1, 4, 8, 16, 24 or 32 bits, uncompressed);
    // damaged data raises EInvalidGraphic.
    void LoadFromStream(TStream& stream) override;

    using DibFields = BitmapDibFields;
    const DibFields& LoadedDibFields() const { return dibFields_; }

    // Takes over pixels in the stored format (rows top-down, RowBytes() each) of the given size and
    // depth, with the palette for palettised depths. Used by readers and converters.
    void Assign(int32_t width, int32_t height, PixelDepth depth, std::vector<uint8_t> pixels,
                std::vector<RGBQuad> palette, const DibFields& fields = {});

private:
    using PixelBuffer = std::vector<uint8_t>;
    void Detach();
    void Changed() { NotifyChanged(); }

    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelDepth depth_ = PixelDepth::Device;
    std::vector<RGBQuad> palette_;
    std::shared_ptr<PixelBuffer> pixels_;
    TColor transparentColor_ = clDefault;
    TransparentMode transparentMode_ = TransparentMode::Auto;
    DibFields dibFields_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace fw
