#pragma once
// What a video's header declares and the player's decoded pictures do not carry.

#include <string>

namespace fw::cli {

struct VideoDeclaration {
    // Width of a pixel over its height (stream or codec); 1 when none or unusable is declared.
    double sampleAspect = 1.0;
    // Frames a second as declared, 0 when unknown. The player runs absurd rates at a usual one;
    // a damaged header shows here.
    double frameRate = 0.0;
};

VideoDeclaration ReadVideoDeclaration(const std::string& path);

}  // namespace fw::cli
