/*
 * Opens a GIF with giflib and reduces it to a GifInfo for tests: screen size, and for each frame
 * its size, delay and transparent index, the size and greyness of the colour table that applies,
 * and its raw colour indexes, plus whether a looping block is present. If opening or decoding
 * fails, ok stays false and error holds giflib's message.
 */
#include "GifReader.h"

#include <gif_lib.h>

#include <cstring>

namespace fw::test {

GifInfo ReadGif(const QString& path)
{
    GifInfo info;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif) {
        info.error = GifErrorString(error);
        return info;
    }
    // DGifSlurp reads every frame and its extension blocks into memory before any of them is
    // examined.
    if (DGifSlurp(gif) != GIF_OK) {
        info.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return info;
    }
    info.ok = true;
    info.screenWidth = gif->SWidth;
    info.screenHeight = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifFrameInfo frame;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        GraphicsControlBlock gcb;
        // When a frame has no graphics control block, its delay and transparent index stay at -1.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            frame.delayCentiseconds = gcb.DelayTime;
            frame.transparentIndex = gcb.TransparentColor;
        }
        // The frame's local colour map takes precedence; otherwise the global one applies.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        frame.colors = map ? map->ColorCount : 0;
        frame.grayTable = map != nullptr;
        // The table counts as grey only if every entry has red = green = blue; when there is no
        // table at all, grayTable is false.
        for (int c = 0; map && c < map->ColorCount; ++c)
            if (map->Colors[c].Red != map->Colors[c].Green || map->Colors[c].Green != map->Colors[c].Blue)
                frame.grayTable = false;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                info.loops = true;
                // The sub-block after the NETSCAPE2.0 block holds the loop count in bytes 1 and 2,
                // low byte first, so {1, 5, 0} gives 5.
                if (e + 1 < image.ExtensionBlockCount && image.ExtensionBlocks[e + 1].ByteCount >= 3)
                    info.loopCount = image.ExtensionBlocks[e + 1].Bytes[1] | (image.ExtensionBlocks[e + 1].Bytes[2] << 8);
            }
        }
        info.frames.push_back(frame);
        // Copies width × height colour indexes for the frame, row by row.
        info.pixels.emplace_back(image.RasterBits, image.RasterBits + frame.width * frame.height);
    }
    DGifCloseFile(gif, &error);
    return info;
}

}  // namespace fw::test
