#pragma once
// The messages the gif and codec modules raise, in the user's language. Those modules raise their
// texts in Russian, the program's first language; this table holds each one's English text, for
// the programs that show them without Qt's catalogues (the window's catalogues hold the same).

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fw {

struct MessageText {
    std::string_view raised;   // the text as raised, also the window's catalogue key
    std::string_view english;  // the same in English
};

// Every message of gif_messages.h and codec_messages.h.
std::span<const MessageText> GifMessageTexts();

// The English text of a raised message; none for a text not in the table.
std::optional<std::string_view> EnglishMessageText(std::string_view raised);

// `raised` as the user reads it: unchanged under a Russian locale (platform/message_language.h),
// otherwise in English when the table knows it. Other texts are returned as they are.
std::string UserMessageText(const std::string& raised);

}  // namespace fw
