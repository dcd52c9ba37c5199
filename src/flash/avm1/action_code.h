#pragma once
// An action block as the movie stores it, shared by the frames and handlers that run it.
#include <cstdint>
#include <memory>
#include <vector>

namespace fw::swf {

using ActionCode = std::shared_ptr<const std::vector<std::uint8_t>>;

}  // namespace fw::swf
