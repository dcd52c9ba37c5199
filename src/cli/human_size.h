#pragma once

#include <cstdint>
#include <string>

namespace fw::cli {

// "812 bytes", "3.4 KiB", "1.2 MiB": a file's size as the summaries show it.
std::string HumanSize(std::uintmax_t bytes);

}  // namespace fw::cli
