#pragma once
// Reading SWF files (FWS, CWS/zlib, ZWS/LZMA) into a Movie.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "flash/swf/movie.h"

namespace fw::swf {

// Upper bound for a decompressed body, whatever the header claims.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;

// Decompressed file: the 8-byte prefix rewritten as "FWS", then the body. Throws SwfError.
std::vector<std::uint8_t> DecompressSwf(std::span<const std::uint8_t> file);

// Parses a whole file. Throws SwfError when the file is not an SWF or its header cannot be read;
// damage inside single tags is tolerated (see Movie::warnings).
Movie ReadMovie(std::span<const std::uint8_t> file);
// Reads the file and parses it; SwfError also for unreadable or oversized files.
Movie ReadMovieFile(const std::filesystem::path& path);

}  // namespace fw::swf
