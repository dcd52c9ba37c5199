/*
 * Builds the bitmaps and byte views that the GIF tests compare against. It makes solid and
 * checkerboard bitmaps, gets the serialized bytes of an image through a memory stream, takes
 * bounded slices of those bytes and searches in them, and lists pixel colours row by row. Each
 * function stands alone and none keeps state between calls.
 */
#include "tests/gif/gif_fixtures.h"

#include <algorithm>

#include "platform/streams.h"

namespace fw::test {

std::shared_ptr<TBitmap> SolidBitmap(int32_t width, int32_t height, TColor color,
                                     PixelDepth depth) {
    // The fill is done at device depth and SetPixelDepth runs afterwards, so the requested depth
    // is applied to a bitmap that is already painted.
    auto bitmap = std::make_shared<TBitmap>(width, height, PixelDepth::Device);
    bitmap->FillRect(Rect(0, 0, width, height), color);
    bitmap->SetPixelDepth(depth);
    return bitmap;
}

std::shared_ptr<TBitmap> Checker2x2() {
    auto bitmap = std::make_shared<TBitmap>(2, 2, PixelDepth::Bits1);
    // Palette index 0 is black and index 1 is white; the pixels below are set by colour, not by
    // index.
    bitmap->SetPalette({RGBQuad{0, 0, 0, 0}, RGBQuad{255, 255, 255, 0}});
    bitmap->SetPixel(0, 0, clBlack);
    bitmap->SetPixel(1, 0, clWhite);
    bitmap->SetPixel(0, 1, clWhite);
    bitmap->SetPixel(1, 1, clBlack);
    return bitmap;
}

std::vector<uint8_t> SaveToBytes(const TGIFImage& image) {
    TMemoryStream stream;
    image.SaveToStream(stream);
    return stream.Bytes();
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    // An offset at or past the end gives an empty result, and count is clamped to what remains:
    // with 10 bytes, offset 8 and count 5 give 2 bytes.
    if (offset >= bytes.size()) return {};
    count = std::min(count, bytes.size() - offset);
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

size_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& needle, size_t from) {
    // A from equal to size is accepted and searches an empty range, which yields npos. An empty
    // needle matches at from whenever from is below size.
    if (from > bytes.size()) return std::string::npos;
    const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                needle.begin(), needle.end());
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

std::vector<TColor> PixelColors(const TBitmap& bitmap) {
    std::vector<TColor> colors;
    // The reservation is computed in size_t so that width times height is not multiplied in
    // int32_t.
    colors.reserve(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) colors.push_back(bitmap.GetPixel(x, y));
    }
    return colors;
}

}  // namespace fw::test
