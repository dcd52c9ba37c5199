#pragma once
// Case mapping of String.toLowerCase and toUpperCase: the reference player's own tables, which
// cover more than ASCII but differ from Unicode's in a few places (U+03C2 upper-cases to U+03A2).
#include <string>
#include <string_view>

namespace fw::avm1 {

std::string ToLowerText(std::string_view s);
std::string ToUpperText(std::string_view s);

}  // namespace fw::avm1
