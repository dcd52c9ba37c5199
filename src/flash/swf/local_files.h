#pragma once
// Files a movie loads, as a player without network access reads them: only a relative path to
// a file in the movie's folder or below it. Absolute paths, `..`, drive letters and any address
// with a scheme (http:, file:, ...) name nothing.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fw::swf {

// Largest file a movie may load.
inline constexpr std::size_t kMaxLoadedFileBytes = 16 << 20;

// The file under `folder` that `url` names, or none when the address is refused. A query or
// fragment (?..., #...) is no part of the file name.
std::optional<std::filesystem::path> ResolveBesideMovie(const std::filesystem::path& folder,
                                                        std::string_view url);

// The bytes of that file; none when it is refused, missing, not a regular file, leaves the
// folder through a link, or is larger than the limit.
std::optional<std::string> ReadBesideMovie(const std::filesystem::path& folder,
                                           std::string_view url,
                                           std::size_t limit = kMaxLoadedFileBytes);

}  // namespace fw::swf
