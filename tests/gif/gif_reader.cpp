/*
 * Decodes GIF bytes with giflib into the plain ReadGif and ReadFrame records the tests compare
 * against, then replays the frames as a viewer would. ReadWithGiflib feeds giflib from an
 * in-memory vector through the ReadBytes callback and reads the whole file at once. It copies the
 * screen size, table sizes, frame rectangles, control-extension values, and pixel indexes with
 * their colours through the frame's table. ReadExtensions pulls the loop count and comments out of
 * both the file-level and the per-image extension blocks. ComposeFrames draws the frames in order
 * on one canvas, and ComposeTimeline merges runs of equal pictures. Decode problems become gtest
 * failures rather than exceptions, so a caller gets an empty or partly filled result with decoded
 * false.
 */
#include "tests/gif/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace fw::test {
namespace {

// The read cursor giflib reaches through UserData. The byte vector belongs to the caller and must
// outlive the GifFileType.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

int ReadBytes(GifFileType* file, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(file->UserData);
    // The count is clamped to what is left, so position never passes the end. At the end of the
    // data the callback returns 0 bytes.
    const size_t n =
        std::min<size_t>(static_cast<size_t>(count), source->bytes->size() - source->position);
    std::memcpy(out, source->bytes->data() + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

void ReadExtensions(const ExtensionBlock* blocks, int count, ReadGif& gif) {
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < count &&
            blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE && blocks[i + 1].ByteCount >= 3) {
            // Byte 0 of the data sub-block is its id, and bytes 1 and 2 hold the loop count low
            // byte first, so {1, 0x2C, 0x01} gives 300. When several such blocks appear, the last
            // one wins.
            gif.loopCount = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
        }
        if (block.Function == COMMENT_EXT_FUNC_CODE) {
            std::string text(reinterpret_cast<const char*>(block.Bytes),
                             static_cast<size_t>(block.ByteCount));
            // giflib hands the following sub-blocks of one comment as continuations.
            while (i + 1 < count && blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE) {
                ++i;
                text.append(reinterpret_cast<const char*>(blocks[i].Bytes),
                            static_cast<size_t>(blocks[i].ByteCount));
            }
            // A comment written as several sub-blocks comes back as one string, so it can be
            // compared whole.
            gif.comments.push_back(text);
        }
    }
}

}  // namespace

ReadGif ReadWithGiflib(const std::vector<uint8_t>& bytes) {
    ReadGif gif;
    Source source{&bytes};
    int error = 0;
    // DGifOpen reads the header at once. On failure it returns null and leaves the reason in
    // error, since there is no file object to hold it.
    GifFileType* raw = DGifOpen(&source, ReadBytes, &error);
    if (raw == nullptr) {
        ADD_FAILURE() << "giflib cannot open the file: " << GifErrorString(error);
        return gif;
    }
    const auto close = [](GifFileType* f) { DGifCloseFile(f, nullptr); };
    // DGifCloseFile also frees everything DGifSlurp allocated. Wrapping it here frees it on the
    // slurp-failure return too.
    std::unique_ptr<GifFileType, decltype(close)> file(raw, close);
    if (DGifSlurp(file.get()) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read the file: " << GifErrorString(file->Error);
        return gif;
    }
    gif.screenWidth = file->SWidth;
    gif.screenHeight = file->SHeight;
    gif.globalTableSize = file->SColorMap ? file->SColorMap->ColorCount : 0;
    // Extension blocks giflib does not attach to an image, such as a comment just before the
    // trailer, are read first, then each image's own blocks.
    ReadExtensions(file->ExtensionBlocks, file->ExtensionBlockCount, gif);
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        ReadExtensions(image.ExtensionBlocks, image.ExtensionBlockCount, gif);
        ReadFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        const ColorMapObject* table =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        // A frame without a local table uses the global one. When neither exists, tableSize is 0
        // and every pixel below fails.
        frame.localTable = image.ImageDesc.ColorMap != nullptr;
        frame.tableSize = table ? table->ColorCount : 0;
        for (int e = 0; e < frame.tableSize; ++e) {
            frame.table.push_back(
                RGB(table->Colors[e].Red, table->Colors[e].Green, table->Colors[e].Blue));
        }
        GraphicsControlBlock gcb{};
        if (DGifSavedExtensionToGCB(file.get(), i, &gcb) == GIF_OK) {
            frame.delayCs = gcb.DelayTime;
            frame.transparentIndex = gcb.TransparentColor;
            frame.disposal = gcb.DisposalMode;
        } else {
            // Without a graphic control extension, delay is -1 and the transparentIndex and
            // disposal defaults (-1 and 0) stay. This lets tests tell a missing block from a zero
            // delay.
            frame.delayCs = -1;
        }
        const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
        // RasterBits holds one index byte per pixel, width × height of them, rows top-down.
        frame.indexes.assign(image.RasterBits, image.RasterBits + pixels);
        for (uint8_t index : frame.indexes) {
            if (table == nullptr || index >= table->ColorCount) {
                ADD_FAILURE() << "pixel index " << int{index} << " outside the colour table";
                // clNone keeps colors the same length as indexes, so later per-pixel comparisons
                // stay aligned.
                frame.colors.push_back(clNone);
                continue;
            }
            const GifColorType c = table->Colors[index];
            frame.colors.push_back(RGB(c.Red, c.Green, c.Blue));
        }
        gif.frames.push_back(std::move(frame));
    }
    // decoded becomes true only here; every earlier return leaves it false.
    gif.decoded = true;
    return gif;
}

ReadGif ReadGifFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    return ReadWithGiflib(bytes);
}

std::vector<std::vector<uint32_t>> ComposeFrames(const ReadGif& gif) {
    // 0 marks a pixel nothing has drawn yet. Drawn pixels get alpha 0xFF, so black becomes
    // 0xFF000000 and differs from undrawn.
    std::vector<uint32_t> canvas(static_cast<size_t>(gif.screenWidth) * gif.screenHeight, 0);
    std::vector<std::vector<uint32_t>> pictures;
    const auto at = [&](const ReadFrame& frame, int x, int y) -> uint32_t* {
        const int sx = frame.left + x, sy = frame.top + y;
        // Pixels beyond the screen's right or bottom edge are dropped instead of wrapping into the
        // next row.
        if (sx >= gif.screenWidth || sy >= gif.screenHeight) return nullptr;
        return &canvas[static_cast<size_t>(sy) * gif.screenWidth + sx];
    };
    for (const ReadFrame& frame : gif.frames) {
        // The snapshot is taken before drawing, so disposal 3 brings back exactly what lay under
        // this frame.
        const std::vector<uint32_t> before = canvas;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const size_t i = static_cast<size_t>(y) * frame.width + x;
                // Transparent pixels leave the canvas as it was. A transparentIndex of -1 never
                // equals a uint8_t index, so frames without one draw every pixel.
                if (frame.indexes[i] == frame.transparentIndex) continue;
                if (uint32_t* p = at(frame, x, y)) *p = 0xFF000000u | frame.colors[i];
            }
        }
        // The picture is recorded before disposal, because disposal affects only what the next
        // frame draws over.
        pictures.push_back(canvas);
        if (frame.disposal == 2) {
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x)
                    if (uint32_t* p = at(frame, x, y)) *p = 0;
        } else if (frame.disposal == 3) {
            canvas = before;
        }
    }
    return pictures;
}

std::vector<ShownPicture> ComposeTimeline(const ReadGif& gif) {
    std::vector<ShownPicture> shown;
    std::vector<std::vector<uint32_t>> pictures = ComposeFrames(gif);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A delay of -1 (no control extension) counts as 0 for the timeline.
        const int delay = std::max(gif.frames[i].delayCs, 0);
        // Consecutive equal pictures merge. Two frames showing the same picture for 10 and 20
        // hundredths become one entry of 30.
        if (!shown.empty() && shown.back().picture == pictures[i])
            shown.back().delayCs += delay;
        else
            shown.push_back({std::move(pictures[i]), delay});
    }
    return shown;
}

}  // namespace fw::test
