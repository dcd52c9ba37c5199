#pragma once
// Small bitmap builders shared by the platform tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace fw::test {

// A device bitmap whose every pixel has a different colour pattern (x, y mixed into r, g, b).
std::unique_ptr<TBitmap> PatternBitmap(int32_t width, int32_t height);
// Reads all pixels as colours, row by row.
std::vector<TColor> PixelsOf(const TBitmap& bitmap);
// Bytes of the bitmap's BMP file image.
std::vector<uint8_t> BmpBytes(const TBitmap& bitmap);
// A unique path in the temporary folder (the file is not created).
std::string TempPath(const std::string& name);

}  // namespace fw::test
