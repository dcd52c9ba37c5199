#pragma once
// The user-facing texts of the codec's errors and notices. The texts are also the keys under which
// the window finds them in its catalogues.

namespace fw::codec_messages {

inline constexpr const char* kBadCodeSize = "Размер кода GIF не принадлежит диапазону от 2 до 9";
inline constexpr const char* kBadData = "Неверные данные в формате GIF";
inline constexpr const char* kNotImplemented = "Функция не реализована";

}  // namespace fw::codec_messages
