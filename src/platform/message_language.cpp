/*
 * Picks the user's message language from the locale environment variables and reduces it to a
 * lower-case language code.
 */
#include "platform/message_language.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace fw {

namespace {

// An unset variable and one set to the empty string both give an empty view, so either one lets
// the search move on.
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// "ru_RU.UTF-8" and "ru@latin" give "ru"; "C.UTF-8" gives "c".
std::string LanguageOf(std::string_view locale) {
    // Only leading letters are kept, so an empty or non-alphabetic start gives an empty code.
    std::string code;
    for (const char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

}  // namespace

std::string MessageLanguage() {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Variable(name);
        if (!locale.empty()) break;
    }
    const std::string language = LanguageOf(locale);
    // Example: LANG=de_DE.UTF-8 with LANGUAGE unset gives "de". With LC_ALL=C, LANGUAGE is never
    // read and "en" is returned.
    if (language.empty() || language == "c" || language == "posix") return "en";
    // LANGUAGE lists languages by preference ("ru:en"); the first one counts.
    if (const std::string preferred = LanguageOf(Variable("LANGUAGE")); !preferred.empty())
        return preferred;
    return language;
}

}  // namespace fw
