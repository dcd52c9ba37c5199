#pragma once

#include <stdexcept>
#include <string>

namespace fw {

// Raised by the video player for a file it cannot open and for operations that need an open video.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fw
