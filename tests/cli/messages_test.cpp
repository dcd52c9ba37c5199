// The converter says the GIF coder's errors (raised in Russian) in the user's language, chosen from
// the environment as the C library chooses its messages: Russian under a Russian locale, English
// otherwise, with no Cyrillic under LANG=C.
#include "gif/gif_messages.h"
#include "gif/message_texts.h"
#include "platform/message_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace fw::test {
namespace {

bool HasCyrillic(const std::string& utf8) {
    // Cyrillic letters U+0400..U+04FF are encoded with lead bytes 0xD0..0xD3.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xD0 && byte <= 0xD3) return true;
    }
    return false;
}

// Sets the locale variables for its lifetime and puts the old values back after.
class ScopedLocaleEnvironment {
public:
    explicit ScopedLocaleEnvironment(const std::map<std::string, std::string>& values) {
        for (const char* name : kNames) {
            if (const char* old = std::getenv(name)) saved_[name] = old;
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedLocaleEnvironment() {
        for (const char* name : kNames) {
            ::unsetenv(name);
            if (const auto old = saved_.find(name); old != saved_.end())
                ::setenv(name, old->second.c_str(), 1);
        }
    }
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> saved_;
};

TEST(ConverterMessages, GifErrorsFollowTheLocale) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool russian;
    };
    const Case cases[] = {
        {{{"LANG", "C"}}, false},
        {{}, false},
        {{{"LANG", "POSIX"}}, false},
        {{{"LANG", "C.UTF-8"}}, false},
        {{{"LANG", "en_US.UTF-8"}}, false},
        {{{"LANG", "de_DE.UTF-8"}}, false},
        {{{"LANG", "ru_RU.UTF-8"}}, true},
        {{{"LANG", "ru_UA"}}, true},
        // LC_ALL and LC_MESSAGES come before LANG.
        {{{"LANG", "C"}, {"LC_ALL", "ru_RU.UTF-8"}}, true},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C"}}, false},
        // LANGUAGE chooses among languages, except under the C locale.
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en:ru"}}, false},
        {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "ru"}}, true},
        {{{"LANG", "C"}, {"LANGUAGE", "ru"}}, false},
    };
    for (const Case& c : cases) {
        const ScopedLocaleEnvironment environment(c.environment);
        SCOPED_TRACE(MessageLanguage());
        for (const MessageText& text : GifMessageTexts()) {
            const std::string raised(text.raised);
            const std::string shown = UserMessageText(raised);
            EXPECT_EQ(HasCyrillic(shown), c.russian) << shown;
            EXPECT_EQ(shown, c.russian ? raised : std::string(text.english));
        }
    }
}

TEST(ConverterMessages, TheTableKnowsEveryRaisedTextAndOnlyThose) {
    for (const MessageText& text : GifMessageTexts()) {
        EXPECT_TRUE(HasCyrillic(std::string(text.raised))) << text.raised;
        EXPECT_FALSE(HasCyrillic(std::string(text.english))) << text.english;
        EXPECT_EQ(EnglishMessageText(text.raised), text.english);
    }
    EXPECT_EQ(EnglishMessageText(gif_messages::kEncodeError),
              std::optional<std::string_view>("Error encoding data into GIF format"));
    // Texts of other modules pass through as they are, whatever the language.
    const ScopedLocaleEnvironment environment(std::map<std::string, std::string>{{"LANG", "C"}});
    EXPECT_EQ(UserMessageText("output \"a.gif\" is a folder"), "output \"a.gif\" is a folder");
}

}  // namespace
}  // namespace fw::test
