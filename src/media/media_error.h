#pragma once

#include <string>

#include "platform/exceptions.h"

namespace fw {

// The media module's error: raised by the video playback for a file it cannot open and for
// operations that need an open video.
class MediaError : public Exception {
public:
    explicit MediaError(const std::string& message) : Exception(message) {}
};

}  // namespace fw
