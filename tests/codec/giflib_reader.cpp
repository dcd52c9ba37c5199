/*
 * Builds an in-memory GIF around raw LZW image data and hands it to giflib, so the tests can check
 * our coder against an independent decoder. WrapAsGif writes the header, a gray global table, one
 * image descriptor, the data and the trailer. The two readers then feed that buffer to giflib
 * through ReadMemory, whose cursor lives in a MemoryInput on their stack. GifHandle closes the
 * giflib handle on every return path.
 */
#include "tests/codec/giflib_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

namespace fw::test {
namespace {

struct MemoryInput {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(count), in->bytes->size() - in->at);
    std::memcpy(out, in->bytes->data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

void Put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> WrapAsGif(const std::vector<std::uint8_t>& lzwData, int width, int height,
                                    int tableBits) {
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(gif, width);
    Put16(gif, height);
    // Bit 7 marks a global table; the colour resolution and the table size both take tableBits -
    // 1, e.g. tableBits 8 gives 0xF7.
    gif.push_back(static_cast<std::uint8_t>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    gif.push_back(0);
    gif.push_back(0);
    for (int i = 0; i < (1 << tableBits); ++i) {
        // An even gray ramp from 0 to 255, e.g. tableBits 2 gives 0, 85, 170, 255.
        const auto level = static_cast<std::uint8_t>(i * 255 / ((1 << tableBits) - 1));
        gif.insert(gif.end(), {level, level, level});
    }
    gif.push_back(0x2C);
    Put16(gif, 0);
    Put16(gif, 0);
    Put16(gif, width);
    Put16(gif, height);
    // No local table and no interlace, so the global table applies and rows stay in order.
    gif.push_back(0);
    gif.insert(gif.end(), lzwData.begin(), lzwData.end());
    gif.push_back(0x3B);
    return gif;
}

GiflibFrame GiflibDecode(const std::vector<std::uint8_t>& lzwData, int width, int height,
                         int tableBits) {
    const std::vector<std::uint8_t> file = WrapAsGif(lzwData, width, height, tableBits);
    MemoryInput input{&file};
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadMemory, &error));
    GiflibFrame frame;
    // Any open or read failure, or a file without exactly one image, leaves ok false and pixels
    // empty.
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount != 1) {
        return frame;
    }
    const SavedImage& image = gif->SavedImages[0];
    frame.pixels.assign(image.RasterBits,
                        image.RasterBits + static_cast<std::size_t>(width) * height);
    frame.ok = true;
    return frame;
}

std::vector<int> GiflibCodes(const std::vector<std::uint8_t>& lzwData, int width, int height,
                             int tableBits) {
    const std::vector<std::uint8_t> file = WrapAsGif(lzwData, width, height, tableBits);
    MemoryInput input{&file};
    int error = 0;
    GifHandle gif(DGifOpen(&input, ReadMemory, &error));
    std::vector<int> codes;
    GifRecordType record;
    if (!gif || DGifGetRecordType(gif.get(), &record) != GIF_OK ||
        record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK) {
        return codes;
    }
    int code = 0;
    // Collection stops at the first failure or at a negative code.
    while (DGifGetLZCodes(gif.get(), &code) == GIF_OK && code >= 0) {
        codes.push_back(code);
    }
    return codes;
}

}  // namespace fw::test
