/*
 * Reads a GIF file back with giflib into a GifFileInfo: the screen size, each image's position,
 * size, delay in hundredths of a second, transparent index, palette and RGB32 picture, and the
 * loop count. The whole file is read at once with DGifSlurp before anything is copied out, and any
 * failure returns early with ok false and giflib's error text.
 */
#include "GifReadBack.h"

#include <QFile>

#include <gif_lib.h>

#include <cstring>

namespace fw::test {

GifFileInfo ReadGif(const QString& path)
{
    GifFileInfo info;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif) {
        info.error = GifErrorString(error);
        return info;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        info.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return info;
    }
    info.screenWidth = gif->SWidth;
    info.screenHeight = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        GifFrameInfo frame;
        frame.left = saved.ImageDesc.Left;
        frame.top = saved.ImageDesc.Top;
        frame.width = saved.ImageDesc.Width;
        frame.height = saved.ImageDesc.Height;
        GraphicsControlBlock gcb{};
        // Without a graphics control block, the delay and transparent index keep their
        // GifFrameInfo defaults.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            frame.delayCs = gcb.DelayTime;
            frame.transparentIndex = gcb.TransparentColor;
        }
        // The image's own colour map wins over the screen's; with neither, the palette stays empty
        // and every pixel comes out magenta.
        const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        if (map)
            for (int c = 0; c < map->ColorCount; ++c)
                frame.palette.push_back(qRgb(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue));
        frame.picture = QImage(frame.width, frame.height, QImage::Format_RGB32);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = saved.RasterBits[y * frame.width + x];
                // Magenta marks transparent pixels and indexes beyond the palette.
                QRgb rgb = qRgb(255, 0, 255);
                if (index != frame.transparentIndex && index < static_cast<int>(frame.palette.size()))
                    rgb = frame.palette[static_cast<size_t>(index)];
                frame.picture.setPixel(x, y, rgb);
            }
        // Stops one block early because the loop count sits in the block after the application
        // block.
        for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = saved.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& sub = saved.ExtensionBlocks[e + 1];
                // Little-endian count from bytes 1 and 2: 0x05, 0x01 gives 261.
                if (sub.ByteCount >= 3)
                    info.loopCount = sub.Bytes[1] | (sub.Bytes[2] << 8);
            }
        }
        info.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    info.ok = true;
    return info;
}

}  // namespace fw::test
