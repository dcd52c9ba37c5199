/*
 * Builds the bitmaps, pixel lists, BMP bytes and temporary paths that the platform tests share.
 * PatternBitmap and PixelsOf work as a pair: one writes a colour to each pixel, the other reads
 * them back in the same row-major order so two bitmaps can be compared.
 */
#include "tests/platform/test_bitmaps.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/streams.h"

namespace fw::test {

std::unique_ptr<TBitmap> PatternBitmap(int32_t width, int32_t height) {
    auto result = std::make_unique<TBitmap>(width, height);
    TBitmap& bitmap = *result;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Each channel mixes x and y with different factors so that neighbouring pixels
            // differ, and the casts keep only the low 8 bits; for example x = 10, y = 1 gives red
            // 371, which is cut to 115.
            bitmap.SetPixel(x, y,
                            RGB(static_cast<uint8_t>(x * 37 + y),
                                static_cast<uint8_t>(y * 53 + 7 * x),
                                static_cast<uint8_t>((x ^ y) * 11)));
        }
    }
    return result;
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> out;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.GetPixel(x, y));
    return out;
}

std::vector<uint8_t> BmpBytes(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return stream.Bytes();
}

std::string TempPath(const std::string& name) {
    // The process id and a shared atomic counter keep names apart across test processes and across
    // calls, even from several threads.
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() / ("fw_platform_" + std::to_string(::getpid()) +
                                                      "_" + std::to_string(counter++) + "_" + name))
        .string();
}

}  // namespace fw::test
