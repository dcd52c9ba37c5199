/*
 * Lowercases the word and looks it up among the four quality names, giving nothing when none
 * matches.
 */
#include "flash/render_quality.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace fw {

std::optional<RenderQuality> ParseRenderQuality(std::string_view word) {
    std::string lower(word);
    // Each char goes through unsigned char so bytes above 127 never reach tolower as negative
    // values; only ASCII letters change case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::pair<std::string_view, RenderQuality>, 4> kNames{{
        {"low", RenderQuality::Low},
        {"medium", RenderQuality::Medium},
        {"high", RenderQuality::High},
        {"best", RenderQuality::Best},
    }};
    for (const auto& [name, quality] : kNames)
        if (lower == name) return quality;
    return std::nullopt;
}

}  // namespace fw
