/*
 * Turns a movie's relative address into a file under the movie's folder and reads it with a
 * bounded size. ResolveBesideMovie refuses addresses by their text alone. ReadBesideMovie then
 * resolves links on the result and checks that the target is still inside the folder before
 * reading.
 */
#include "flash/swf/local_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fw::swf {

namespace {

// Any colon before the first slash or backslash counts as a scheme, so both "http:x" and "C:\x"
// are refused, while "a/b:c" is not.
bool HasScheme(std::string_view url) {
    // scheme ":" with a letter first and letters, digits, + - . after it (a drive letter too)
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::size_t slash = url.find_first_of("/\\");
    return slash == std::string_view::npos || colon < slash;
}

}  // namespace

std::optional<std::filesystem::path> ResolveBesideMovie(const std::filesystem::path& folder,
                                                        std::string_view url) {
    if (folder.empty()) return std::nullopt;
    // The query and fragment are cut first, so "a.txt?v=2" names a.txt.
    const std::size_t cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    if (url.empty() || url.front() == '/' || url.front() == '\\' || HasScheme(url))
        return std::nullopt;
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    std::filesystem::path rel;
    std::size_t start = 0;
    // Both separators split the parts, and the loop runs one past the end so the last part is
    // taken. Example: "img/./a.png" gives img/a.png, while any ".." part refuses the whole
    // address.
    while (start <= url.size()) {
        std::size_t end = url.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = url.size();
        const std::string_view part = url.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") rel /= std::string(part);
        start = end + 1;
    }
    // Addresses made only of separators or dots, such as "./", name no file.
    if (rel.empty()) return std::nullopt;
    return folder / rel;
}

std::optional<std::string> ReadBesideMovie(const std::filesystem::path& folder,
                                           std::string_view url, std::size_t limit) {
    const auto path = ResolveBesideMovie(folder, url);
    if (!path) return std::nullopt;
    std::error_code ec;
    const auto base = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    const auto real = std::filesystem::weakly_canonical(*path, ec);
    if (ec) return std::nullopt;
    // A link may not lead out of the folder.
    const auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (b != base.end()) return std::nullopt;
    if (!std::filesystem::is_regular_file(real, ec) || ec) return std::nullopt;
    // The size is checked before the buffer is allocated, and a short read refuses the file
    // instead of returning part of it.
    const auto size = std::filesystem::file_size(real, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(real, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
    return data;
}

}  // namespace fw::swf
