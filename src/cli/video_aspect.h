#pragma once
// The shape of a video's pixels, which the player's decoded pictures do not carry.

#include <string>

namespace fw::cli {

// Width of a pixel over its height as the file declares it (stream or codec); 1 when it
// declares none or something unusable.
double SampleAspect(const std::string& path);

}  // namespace fw::cli
