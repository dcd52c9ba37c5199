/*
 * Pairs each message the gif and codec modules raise with its English text in one fixed table,
 * which is searched linearly by the raised text. UserMessageText chooses between the two by the
 * message language.
 */
#include "gif/message_texts.h"

#include "codec/codec_messages.h"
#include "gif/gif_messages.h"
#include "platform/message_language.h"

#include <algorithm>
#include <array>

namespace fw {

namespace {

constexpr std::array kTexts{
    MessageText{gif_messages::kNoData, "No data to write in GIF format"},
    MessageText{gif_messages::kEncodeError, "Error encoding data into GIF format"},
    MessageText{gif_messages::kBadColorCount, "Invalid number of colors; must be a power of 2"},
    MessageText{gif_messages::kCannotResize, "Cannot change the size of a GIF image"},
    MessageText{codec_messages::kBadCodeSize, "GIF code size is outside the range 2 to 9"},
    MessageText{codec_messages::kBadData, "Invalid data in GIF format"},
    MessageText{codec_messages::kNotImplemented, "Function not implemented"},
};

}  // namespace

std::span<const MessageText> GifMessageTexts() {
    return kTexts;
}

std::optional<std::string_view> EnglishMessageText(std::string_view raised) {
    const auto found = std::ranges::find(kTexts, raised, &MessageText::raised);
    if (found == kTexts.end()) return std::nullopt;
    return found->english;
}

std::string UserMessageText(const std::string& raised) {
    // Under Russian the raised text is already what the user reads; in any other language a text
    // missing from the table falls back to itself.
    if (MessageLanguage() == "ru") return raised;
    return std::string(EnglishMessageText(raised).value_or(raised));
}

}  // namespace fw
