/*
 * Converts what the test GIF reader decodes into a GifFileInfo that tests can compare with what
 * was written. If decoding fails, the result has ok left false and an error that names the path.
 * Otherwise it copies the screen size, the loop count and, for each frame, its rectangle, delay,
 * transparent index and palette. It also paints each frame as an RGB32 picture in which pixels
 * holding the transparent index become magenta.
 */
#include "tests/app/gif_read_back.h"

#include "tests/gif/gif_reader.h"

#include <QFile>

#include <algorithm>

namespace fw::test {

namespace {
QRgb ToRgb(TColor c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

GifFileInfo ReadBackGif(const QString& path) {
    const ReadGif read = ReadGifFile(QFile::encodeName(path).toStdString());
    GifFileInfo info;
    if (!read.decoded) {
        info.error = "giflib cannot read " + path;
        return info;
    }
    info.ok = true;
    info.screenWidth = read.screenWidth;
    info.screenHeight = read.screenHeight;
    // A negative loop count from the reader leaves loopCount empty.
    if (read.loopCount >= 0) info.loopCount = read.loopCount;
    for (const ReadFrame& in : read.frames) {
        GifFrameInfo frame;
        frame.left = in.left;
        frame.top = in.top;
        frame.width = in.width;
        frame.height = in.height;
        // Negative delays are clamped to 0.
        frame.delayCs = std::max(in.delayCs, 0);
        frame.transparentIndex = in.transparentIndex;
        for (const TColor c : in.table) frame.palette.push_back(ToRgb(c));
        frame.picture = QImage(frame.width, frame.height, QImage::Format_RGB32);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                // Row-major index, computed in size_t so width times height cannot overflow int;
                // for example x=2, y=1 and width 4 give i=6.
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                                 static_cast<size_t>(x);
                const bool transparent = in.indexes[i] == frame.transparentIndex;
                frame.picture.setPixel(x, y, transparent ? qRgb(255, 0, 255) : ToRgb(in.colors[i]));
            }
        info.frames.push_back(std::move(frame));
    }
    return info;
}

}  // namespace fw::test
