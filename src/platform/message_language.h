#pragma once
// The language the user reads messages in, as the C library's message catalogues choose it:
// LC_ALL, then LC_MESSAGES, then LANG name the locale, and LANGUAGE may list preferred languages
// unless that locale is "C" or "POSIX". For programs without Qt's locale support.

#include <string>

namespace fw {

// The user's first message language as a lower-case code ("ru", "en", "de"); "en" for the C and
// POSIX locales and when nothing is set.
std::string MessageLanguage();

}  // namespace fw
