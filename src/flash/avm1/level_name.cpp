// Names that reach a level when a script reads them as a variable or a member.
#include <cstdint>

#include "flash/avm1/vm.h"

namespace fw::avm1 {

int LevelOfName(std::string_view name) {
    if (name.size() < 6 || (!NamesEqual(name.substr(0, 6), "_level", false) &&
                            !NamesEqual(name.substr(0, 6), "_flash", false)))
        return -1;
    std::string_view digits = name.substr(6);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    std::uint32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    const auto level = static_cast<std::int32_t>(negative ? 0u - n : n);
    return level >= 0 ? level : -1;
}

}  // namespace fw::avm1
