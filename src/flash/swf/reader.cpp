#include "swf/reader.h"

#include "swf/error.h"

namespace fw::swf {

std::vector<std::uint8_t> decompressSwf(std::span<const std::uint8_t>) {
    throw SwfError("SWF reading is not available yet");
}

Movie readMovie(std::span<const std::uint8_t>) {
    throw SwfError("SWF reading is not available yet");
}

Movie readMovieFile(const std::filesystem::path&) {
    throw SwfError("SWF reading is not available yet");
}

} // namespace fw::swf
