#pragma once
// Reads a GIF file with giflib, independently of our writer: the frames composed as a viewer
// shows them, each frame's delay and transparent index, the looping extension and the palettes.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace fw::test {

struct GifFrameInfo {
    int left = 0, top = 0, width = 0, height = 0;
    int delayCs = 0;  // hundredths of a second
    int transparentIndex = -1;
    QImage picture;             // the frame's own pixels, RGB32; transparent pixels are magenta
    std::vector<QRgb> palette;  // the colour table the frame uses (local or global)
};

struct GifFileInfo {
    bool ok = false;
    QString error;
    int screenWidth = 0, screenHeight = 0;
    std::optional<int> loopCount;  // from the NETSCAPE2.0 extension, when present
    std::vector<GifFrameInfo> frames;
};

GifFileInfo ReadBackGif(const QString& path);

}  // namespace fw::test
