#pragma once
// Bitmap characters. Lossless bitmaps are decoded here into premultiplied ARGB32 pixels; JPEG,
// PNG and GIF data are kept encoded (JPEG tables merged and stray markers repaired) for an
// image decoder.
#include <cstdint>
#include <span>
#include <vector>

namespace fw::swf {

struct Bitmap {
    enum class Format : std::uint8_t {
        Invalid,  // damaged data: fills using it draw nothing
        Pixels,   // decoded (lossless tags): see pixels
        Jpeg,     // encoded: complete JPEG stream ready for a decoder
        Png,
        Gif,
    };

    std::uint16_t id = 0;
    std::uint16_t tagCode = 0;  // defining tag (6, 20, 21, 35, 36, 90)
    Format format = Format::Invalid;
    // Pixel size: from the lossless header, or read from the encoded image's header (0 when unknown).
    std::uint32_t width = 0, height = 0;
    // Pixels: width*height values, row-major from the top, each (A<<24)|(R<<16)|(G<<8)|B with
    // R, G, B premultiplied and clamped to at most A (QImage::Format_ARGB32_Premultiplied).
    std::vector<std::uint32_t> pixels;
    // Jpeg/Png/Gif: the encoded image.
    std::vector<std::uint8_t> encoded;
    // DefineBitsJPEG3/4 with JPEG data: the inflated alpha plane, one byte per pixel. Use it only
    // when its size equals the decoded width*height; otherwise the image is opaque. JPEG colours
    // are then taken as premultiplied and clamped to alpha.
    std::vector<std::uint8_t> alpha;
    double deblock = 0.0;  // DefineBitsJPEG4 deblocking strength, informational
};

// Hard cap on width*height of any bitmap we decode or accept (matches common players).
inline constexpr std::uint64_t kMaxBitmapPixels = (std::uint64_t{1} << 27) - 1;

// JPEG data as SWF files store it made decodable: before the scan, every SOI but the first and
// every EOI (the seam of tables and image) is dropped; an EOI is appended when missing.
std::vector<std::uint8_t> RepairJpeg(std::span<const std::uint8_t> data);

}  // namespace fw::swf
