#pragma once
// A GIF file as giflib reads it: the facts the converter's tests check.

#include <QString>

#include <vector>

namespace fw::test {

struct GifFrameInfo {
    int width = 0;
    int height = 0;
    int delayCentiseconds = -1;
    int transparentIndex = -1;
    int colors = 0;  // entries of the colour table that applies
    bool grayTable = false;  // every entry of that table has red = green = blue
};

struct GifInfo {
    bool ok = false;
    QString error;
    int screenWidth = 0;
    int screenHeight = 0;
    bool loops = false;     // a NETSCAPE2.0 looping block is present
    int loopCount = -1;
    std::vector<GifFrameInfo> frames;
    std::vector<std::vector<unsigned char>> pixels;  // colour indexes of each frame, row by row
};

GifInfo ReadGif(const QString& path);

}  // namespace fw::test
