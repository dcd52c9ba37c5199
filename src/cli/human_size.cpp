/*
 * Formats a byte count in binary units with one decimal.
 */
#include "cli/human_size.h"

#include <cstdio>

namespace fw::cli {

std::string HumanSize(std::uintmax_t bytes) {
    char text[32];
    // The thresholds are 1024-based, so 1536 gives "1.5 KiB" and 1048575 rounds to "1024.0 KiB".
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MiB",
                      static_cast<double>(bytes) / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    return text;
}

}  // namespace fw::cli
