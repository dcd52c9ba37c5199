#pragma once
// Result codes of AVI file operations, with the values the rest of the program reports them by
// (a failed frame write shows its code in hexadecimal); EAviError carries one.
#include <cstdint>
#include <string>

#include "avi/avi_errors.h"

namespace fw {

inline constexpr std::uint32_t AVIERR_UNSUPPORTED = 0x80044065;
inline constexpr std::uint32_t AVIERR_BADFORMAT = 0x80044066;
inline constexpr std::uint32_t AVIERR_MEMORY = 0x80044067;
inline constexpr std::uint32_t AVIERR_FILEREAD = 0x8004406D;
inline constexpr std::uint32_t AVIERR_FILEWRITE = 0x8004406E;
inline constexpr std::uint32_t AVIERR_FILEOPEN = 0x8004406F;
inline constexpr std::uint32_t REGDB_E_CLASSNOTREG = 0x80040154;

// The message shown when the soundtrack cannot be opened, for the result code of the open.
std::string AudioOpenErrorMessage(std::uint32_t code);

}  // namespace fw
