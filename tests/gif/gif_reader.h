#pragma once
// Reading our GIF files back with giflib, an independent decoder.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/colors.h"

namespace fw::test {

struct ReadFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool localTable = false;
    int tableSize = 0;  // entries of the table the frame uses
    int delayCs = 0;    // -1 without a graphic control extension
    int transparentIndex = -1;
    int disposal = 0;
    std::vector<uint8_t> indexes;  // width * height, rows top-down
    std::vector<TColor> colors;    // the same pixels through the frame's table
    std::vector<TColor> table;     // the entries of the table the frame uses
};

struct ReadGif {
    bool decoded = false;  // giflib read the whole file
    int screenWidth = 0, screenHeight = 0;
    int globalTableSize = 0;
    int loopCount = -1;  // -1 without a NETSCAPE2.0 extension
    std::vector<std::string> comments;
    std::vector<ReadFrame> frames;
};

// Decodes the bytes with giflib's DGifSlurp; a decode error fails the calling test (and gives an
// empty result).
ReadGif ReadWithGiflib(const std::vector<uint8_t>& bytes);
// The same for a file on disk; a file that cannot be read fails the calling test too.
ReadGif ReadGifFile(const std::string& path);

// The picture a viewer shows after each frame, screen-sized, rows top-down: 0 where nothing has
// been drawn, else 0xFF000000 | colour. Disposals 2 and 3 clear and restore as viewers do.
std::vector<std::vector<uint32_t>> ComposeFrames(const ReadGif& gif);

// The same pictures as they show over time: each with how long it shows (hundredths of a second),
// a run of frames of the same picture taken as one, as a file that merges still frames has it.
struct ShownPicture {
    std::vector<uint32_t> picture;
    int delayCs = 0;
    bool operator==(const ShownPicture&) const = default;
};
std::vector<ShownPicture> ComposeTimeline(const ReadGif& gif);

}  // namespace fw::test
