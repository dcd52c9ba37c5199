// Any byte string read as a BMP file: the reader refuses it with EInvalidGraphic, or gives a
// bitmap that writes back as a BMP file which reads again to the same size and colours.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bitmap.h"
#include "platform/bmp_image.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fw::TMemoryStream file;
    file.WriteBuffer(data, static_cast<std::int64_t>(size));
    file.SetPosition(0);
    fw::TBitmap bitmap;
    try {
        fw::ReadBmpImage(bitmap, file);
    } catch (const fw::EInvalidGraphic&) {
        return 0;
    }
    if (file.Position() > file.Size()) std::abort();
    if (bitmap.IsEmpty()) return 0;

    fw::TMemoryStream copy;
    fw::WriteBmpImage(bitmap, copy);
    copy.SetPosition(0);
    fw::TBitmap again;
    fw::ReadBmpImage(again, copy);  // what the writer wrote must read: no catch
    if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height()) std::abort();
    // A few rows and the start of each, so that a large picture stays quick.
    const std::int32_t step = std::max(1, bitmap.Height() / 16);
    const std::int32_t width = std::min(bitmap.Width(), 1024);
    for (std::int32_t y = 0; y < bitmap.Height(); y += step) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (again.GetPixel(x, y) != bitmap.GetPixel(x, y)) std::abort();
        }
    }
    return 0;
}
