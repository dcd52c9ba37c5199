/*
 * Implements TBitmap, a pixel grid of a chosen depth held in a shared buffer of rows sized by
 * DibRowBytes, with a palette for the 1-, 4- and 8-bit depths. Resizing keeps the overlapping
 * region and fills new pixels white. Changing depth converts every pixel, either by remapping
 * palette indices or through 4-byte BGRX rows. Copies share the buffer, and the writable accessors
 * duplicate it first while it is shared, so an edit never reaches another bitmap; each change ends
 * with Changed().
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/bmp_image.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/palettes.h"
#include "platform/pixel_rows.h"

namespace fw {

// Bits stored per pixel: Bits15 takes 16 bits and Device takes 32; Custom has no storage size, so
// it gives 0.
int PixelDepthBits(PixelDepth depth) {
    switch (depth) {
    case PixelDepth::Device:
        return 32;
    case PixelDepth::Bits1:
        return 1;
    case PixelDepth::Bits4:
        return 4;
    case PixelDepth::Bits8:
        return 8;
    case PixelDepth::Bits15:
        return 16;
    case PixelDepth::Bits16:
        return 16;
    case PixelDepth::Bits24:
        return 24;
    case PixelDepth::Bits32:
        return 32;
    case PixelDepth::Custom:
        return 0;
    }
    return 0;
}

bool IsPalettised(PixelDepth depth) {
    return depth == PixelDepth::Bits1 || depth == PixelDepth::Bits4 || depth == PixelDepth::Bits8;
}

namespace {

// Negative sizes, sizes over either dimension limit and sizes over the pixel-count limit are
// refused; the product is taken in 64 bits so it cannot overflow before the comparison.
void CheckSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0) throw EInvalidGraphicOperation("Invalid bitmap size");
    if (width > TBitmap::kMaxDimension || height > TBitmap::kMaxDimension ||
        static_cast<int64_t>(width) * height > TBitmap::kMaxPixels) {
        throw EInvalidGraphicOperation("Bitmap size too large");
    }
}

// The stored value that paints a colour (already resolved) into a bitmap of this depth.
uint32_t EncodeColor(PixelDepth depth, const std::vector<RGBQuad>& palette, TColor color) {
    const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (IsPalettised(depth)) {
        // A bitmap still on its depth's fixed palette uses a prebuilt lookup; any other palette is
        // searched for the nearest entry.
        if (palette == FixedPalette(depth)) return NearestColorMap::ForDepth(depth).Lookup(r, g, b);
        return NearestIndex(palette, r, g, b);
    }
    return pixel_rows::EncodeDirect(depth, r, g, b);
}

// Fills pixels [x0, x1) of a row with one stored value.
void FillRow(PixelDepth depth, uint8_t* row, int32_t x0, int32_t x1, uint32_t value) {
    // At one byte per pixel, memset fills the span directly.
    if (depth == PixelDepth::Bits8) {
        std::memset(row + x0, static_cast<int>(value), static_cast<size_t>(x1 - x0));
        return;
    }
    const int bits = PixelDepthBits(depth);
    // Sub-byte depths share bytes between pixels, so their pixels are stored one at a time; an
    // empty span also ends here.
    if (bits < 8 || x1 <= x0) {
        for (int32_t x = x0; x < x1; ++x) pixel_rows::StorePixel(depth, row, x, value);
        return;
    }
    // One pixel stored, then copied over the rest in doubling runs.
    pixel_rows::StorePixel(depth, row, x0, value);
    uint8_t* first = row + static_cast<size_t>(x0) * static_cast<size_t>(bits / 8);
    const size_t total = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bits / 8);
    // Each copy doubles the filled part: 5 pixels at 24 bits are 15 bytes, filled as 3, then 6,
    // then 12, then the last 3.
    for (size_t done = static_cast<size_t>(bits / 8); done < total;) {
        const size_t run = std::min(done, total - done);
        std::memcpy(first + done, first, run);
        done += run;
    }
}

}  // namespace

TBitmap::TBitmap() = default;

// Depth is set before size so the buffer is allocated at the final depth; the new bitmap is then
// marked unmodified.
TBitmap::TBitmap(int32_t width, int32_t height, PixelDepth depth) {
    SetPixelDepth(depth);
    SetSize(width, height);
    SetModified(false);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t width, int32_t height) {
    CheckSize(width, height);
    // An unchanged size returns without reallocating and without calling Changed().
    if (width == width_ && height == height_) return;
    const int bits = BitsPerPixel();
    const uint32_t newRowBytes = DibRowBytes(width, bits, 32);
    auto buffer = std::make_shared<PixelBuffer>(static_cast<size_t>(newRowBytes) *
                                                static_cast<size_t>(height));
    if (width > 0 && height > 0) {
        // New area is painted white in this depth's encoding, through the palette for indexed
        // depths.
        const uint32_t white = EncodeColor(depth_, palette_, clWhite);
        const int32_t keepWidth = std::min(width, width_);
        // With no current buffer nothing is copied and every row is filled white.
        const int32_t keepHeight = pixels_ ? std::min(height, height_) : 0;
        const uint32_t oldRowBytes = RowBytes();
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = buffer->data() + static_cast<size_t>(y) * newRowBytes;
            if (y < keepHeight && keepWidth > 0) {
                const uint8_t* old = pixels_->data() + static_cast<size_t>(y) * oldRowBytes;
                // Whole-byte pixels are copied as one block; 1- and 4-bit pixels go index by
                // index, since a row's kept part may end in the middle of a byte.
                if (bits >= 8) {
                    std::memcpy(row, old,
                                static_cast<size_t>(keepWidth) * static_cast<size_t>(bits / 8));
                } else {
                    for (int32_t x = 0; x < keepWidth; ++x)
                        pixel_rows::SetIndex(row, x, bits, pixel_rows::GetIndex(old, x, bits));
                }
                // Pixels right of the old width turn white; rows below the old height are filled
                // whole in the else branch.
                FillRow(depth_, row, keepWidth, width, white);
            } else {
                FillRow(depth_, row, 0, width, white);
            }
        }
    }
    width_ = width;
    height_ = height;
    // A zero width or height keeps no buffer at all.
    pixels_ = (width > 0 && height > 0) ? std::move(buffer) : nullptr;
    Changed();
}

void TBitmap::SetPixelDepth(PixelDepth depth) {
    if (depth == PixelDepth::Custom) throw EInvalidGraphic("Invalid pixel format");
    // Returns early only when nothing would change; a palettised depth with an empty palette still
    // gets its fixed palette installed.
    if (depth == depth_ && (!IsPalettised(depth) || !palette_.empty())) return;
    const std::vector<RGBQuad>& newPalette = FixedPalette(depth);
    // An empty bitmap only changes depth and palette, as it has no pixels to convert.
    if (!IsEmpty() && pixels_) {
        const int newBits = PixelDepthBits(depth);
        const uint32_t newRowBytes = DibRowBytes(width_, newBits, 32);
        const uint32_t oldRowBytes = RowBytes();
        auto buffer = std::make_shared<PixelBuffer>(static_cast<size_t>(newRowBytes) *
                                                    static_cast<size_t>(height_));
        const NearestColorMap* map =
            IsPalettised(depth) ? &NearestColorMap::ForDepth(depth) : nullptr;
        if (IsPalettised(depth_) && map != nullptr) {
            // Index to index: map each palette entry once.
            const int oldBits = BitsPerPixel();
            std::vector<uint8_t> remap(palette_.size());
            for (size_t i = 0; i < palette_.size(); ++i)
                remap[i] = map->Lookup(palette_[i].red, palette_[i].green, palette_[i].blue);
            for (int32_t y = 0; y < height_; ++y) {
                const uint8_t* src = pixels_->data() + static_cast<size_t>(y) * oldRowBytes;
                uint8_t* dst = buffer->data() + static_cast<size_t>(y) * newRowBytes;
                for (int32_t x = 0; x < width_; ++x) {
                    const uint32_t index = pixel_rows::GetIndex(src, x, oldBits);
                    // An index beyond the old palette becomes 0.
                    pixel_rows::SetIndex(dst, x, newBits, index < remap.size() ? remap[index] : 0);
                }
            }
        } else {
            // Other sources are first expanded to 4 bytes per pixel in a scratch row; 32-bit and
            // Device rows already have that form and are used directly. map is null when the
            // target is not indexed.
            const bool sourceIsQuads = depth_ == PixelDepth::Device || depth_ == PixelDepth::Bits32;
            std::vector<uint8_t> quads(sourceIsQuads ? 0 : static_cast<size_t>(width_) * 4);
            for (int32_t y = 0; y < height_; ++y) {
                const uint8_t* src = pixels_->data() + static_cast<size_t>(y) * oldRowBytes;
                if (!sourceIsQuads) {
                    pixel_rows::ToBgrx(depth_, src, width_, palette_, quads.data());
                    src = quads.data();
                }
                pixel_rows::FromBgrx(depth, src, width_,
                                     buffer->data() + static_cast<size_t>(y) * newRowBytes, map);
            }
        }
        pixels_ = std::move(buffer);
    }
    depth_ = depth;
    // Any custom palette is replaced by the target depth's fixed one, and the DIB fields are
    // reset.
    palette_ = newPalette;
    dibFields_ = {};
    Changed();
}

void TBitmap::SetMonochrome(bool value) {
    if (value) {
        SetPixelDepth(PixelDepth::Bits1);
    } else if (depth_ == PixelDepth::Bits1) {
        SetPixelDepth(PixelDepth::Device);
    }
}

void TBitmap::SetPalette(std::vector<RGBQuad> palette) {
    if (!IsPalettised(depth_)) throw EInvalidGraphicOperation("The bitmap has no palette");
    // The palette becomes exactly 2^bits entries long, 16 for 4 bits: extra entries are dropped
    // and missing ones default-constructed. Pixels keep their indices.
    palette.resize(size_t{1} << BitsPerPixel());
    palette_ = std::move(palette);
    SetPaletteModified(true);
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == TransparentMode::Fixed) return transparentColor_;
    // Auto mode takes the pixel at column 0 of the last row; an empty bitmap has none, so it gives
    // clNone.
    if (IsEmpty()) return clNone;
    return GetPixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    if (color == transparentColor_ && transparentMode_ == TransparentMode::Fixed) return;
    transparentColor_ = color;
    // clDefault switches back to automatic choice; any other colour fixes it.
    transparentMode_ = color == clDefault ? TransparentMode::Auto : TransparentMode::Fixed;
    Changed();
}

void TBitmap::SetTransparentMode(TransparentMode mode) {
    if (mode == transparentMode_) return;
    if (mode == TransparentMode::Fixed) {
        // Switching to Fixed freezes the colour Auto would give right now.
        transparentColor_ = TransparentColor();
    } else {
        transparentColor_ = clDefault;
    }
    transparentMode_ = mode;
    Changed();
}

void TBitmap::Detach() {
    // Copy-on-write: the buffer is duplicated only while another bitmap still holds it, so the
    // caller writes a private copy.
    if (pixels_ && pixels_.use_count() > 1) pixels_ = std::make_shared<PixelBuffer>(*pixels_);
}

uint8_t* TBitmap::ScanLine(int32_t y) {
    if (y < 0 || y >= height_ || !pixels_)
        throw EInvalidGraphicOperation("Scan line index out of range");
    // Each writable pointer comes after Detach, so writes stay in this bitmap.
    Detach();
    return pixels_->data() + static_cast<size_t>(y) * RowBytes();
}

const uint8_t* TBitmap::ScanLine(int32_t y) const {
    if (y < 0 || y >= height_ || !pixels_)
        throw EInvalidGraphicOperation("Scan line index out of range");
    // The const overload never copies; it reads the buffer even while it is shared.
    return pixels_->data() + static_cast<size_t>(y) * RowBytes();
}

uint8_t* TBitmap::Bits() {
    if (!pixels_) return nullptr;
    Detach();
    return pixels_->data();
}

const uint8_t* TBitmap::Bits() const {
    return pixels_ ? pixels_->data() : nullptr;
}

TColor TBitmap::GetPixel(int32_t x, int32_t y) const {
    // Out-of-range reads return clNone instead of throwing.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !pixels_) return clNone;
    return pixel_rows::DecodePixel(depth_, ScanLine(y), x, palette_);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor color) {
    // Out-of-range writes are ignored.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !pixels_) return;
    pixel_rows::StorePixel(depth_, ScanLine(y), x,
                           EncodeColor(depth_, palette_, ColorToRGB(color)));
    Changed();
}

void TBitmap::FillRect(const TRect& rect, TColor color) {
    // The rectangle is clipped to the bitmap, with Right and Bottom exclusive.
    const int32_t x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, width_);
    const int32_t y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, height_);
    if (x0 >= x1 || y0 >= y1 || !pixels_) return;
    const uint32_t value = EncodeColor(depth_, palette_, ColorToRGB(color));
    // The first ScanLine call detaches a shared buffer.
    for (int32_t y = y0; y < y1; ++y) FillRow(depth_, ScanLine(y), x0, x1, value);
    Changed();
}

TColor TBitmap::NearestColor(TColor color) const {
    // Only the low 24 bits hold the colour.
    const TColor rgb = ColorToRGB(color) & 0xFFFFFFu;
    const uint8_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    if (IsPalettised(depth_) && !palette_.empty()) {
        const RGBQuad& e = palette_[NearestIndex(palette_, r, g, b)];
        return RGB(e.red, e.green, e.blue);
    }
    if (depth_ == PixelDepth::Bits15 || depth_ == PixelDepth::Bits16) {
        // 15- and 16-bit pixels lose low bits; storing and decoding one pixel in two scratch bytes
        // gives the colour the bitmap would actually hold.
        uint8_t row[2];
        pixel_rows::StorePixel(depth_, row, 0, pixel_rows::EncodeDirect(depth_, r, g, b));
        return pixel_rows::DecodePixel(depth_, row, 0, {});
    }
    // 24- and 32-bit depths hold the colour exactly.
    return rgb;
}

bool TBitmap::SharesPixelsWith(const TBitmap& other) const {
    return pixels_ != nullptr && pixels_ == other.pixels_;
}

bool TBitmap::SharesDataWith(const TGraphic& other) const {
    // Data counts as shared only with the same buffer, depth and palette.
    if (&other == this) return true;
    const auto* bitmap = dynamic_cast<const TBitmap*>(&other);
    return bitmap != nullptr && SharesPixelsWith(*bitmap) && bitmap->depth_ == depth_ &&
           bitmap->palette_ == palette_;
}

TCanvas& TBitmap::Canvas() {
    // The canvas is created on first use and then kept.
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::CopyFrom(const TPersistent* source) {
    if (source == this) return;
    // A null source empties the bitmap but keeps its depth, with that depth's fixed palette.
    if (source == nullptr) {
        width_ = 0;
        height_ = 0;
        pixels_.reset();
        palette_ = FixedPalette(depth_);
        dibFields_ = {};
        Changed();
        return;
    }
    if (const auto* other = dynamic_cast<const TBitmap*>(source)) {
        width_ = other->width_;
        height_ = other->height_;
        depth_ = other->depth_;
        palette_ = other->palette_;
        // The buffer is shared, not copied; Detach separates the two bitmaps on the first write to
        // either.
        pixels_ = other->pixels_;
        transparentColor_ = other->transparentColor_;
        transparentMode_ = other->transparentMode_;
        dibFields_ = other->dibFields_;
        StoreTransparent(other->Transparent());
        Changed();
        return;
    }
    // Sources that are not bitmaps go to the base class.
    TPersistent::CopyFrom(source);
}

void TBitmap::CopyTo(TPersistent& dest) const {
    // Copying into another bitmap goes through that bitmap's CopyFrom, so both directions take one
    // path.
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->CopyFrom(this);
        return;
    }
    TGraphic::CopyTo(dest);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (IsEmpty()) return;
    const TRect whole = Rect(0, 0, width_, height_);
    // In Auto mode, TransparentColor() is read from the pixels at draw time.
    if (Transparent()) {
        canvas.StretchDrawTransparent(rect, *this, whole, TransparentColor());
    } else {
        canvas.StretchDrawBitmap(rect, *this, whole);
    }
}

void TBitmap::SaveToStream(TStream& stream) const {
    WriteBmpImage(*this, stream);
}

void TBitmap::LoadFromStream(TStream& stream) {
    ReadBmpImage(*this, stream);
}

void TBitmap::Assign(int32_t width, int32_t height, PixelDepth depth, std::vector<uint8_t> pixels,
                     std::vector<RGBQuad> palette, const DibFields& fields) {
    if (depth == PixelDepth::Custom) throw EInvalidGraphic("Invalid pixel format");
    CheckSize(width, height);
    // The block must match the row size the rest of the class computes; otherwise it is refused
    // before any member changes.
    const size_t need = static_cast<size_t>(DibRowBytes(width, PixelDepthBits(depth), 32)) *
                        static_cast<size_t>(height);
    if (pixels.size() != need)
        throw EInvalidGraphicOperation("Pixel block size does not match the bitmap size");
    // Indexed depths get a palette of exactly 2^bits entries, and direct depths get none.
    if (IsPalettised(depth)) {
        palette.resize(size_t{1} << PixelDepthBits(depth));
    } else {
        palette.clear();
    }
    width_ = width;
    height_ = height;
    depth_ = depth;
    palette_ = std::move(palette);
    // A zero size stores no buffer; otherwise the moved-in block becomes the buffer.
    pixels_ =
        (width > 0 && height > 0) ? std::make_shared<PixelBuffer>(std::move(pixels)) : nullptr;
    dibFields_ = fields;
    Changed();
}

}  // namespace fw
