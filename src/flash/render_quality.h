#pragma once
// How finely a movie is drawn, as a player's quality setting chooses: at low quality edges are
// not antialiased and bitmaps are not smoothed; the other settings draw both smoothly.

#include <optional>
#include <string_view>

namespace fw {

enum class RenderQuality { Low, Medium, High, Best };

// "low", "medium", "high" or "best" in any letter case; nothing for another word.
std::optional<RenderQuality> ParseRenderQuality(std::string_view word);

}  // namespace fw
