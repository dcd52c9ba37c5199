#pragma once
// The user-facing texts of the GIF image errors. The texts are also the keys under which the
// window finds them in its catalogues.

namespace fw::gif_messages {

inline constexpr const char* kNoData = "Нет данных для записи в формате GIF";
inline constexpr const char* kEncodeError = "Ошибка кодировки данных в формат GIF";
inline constexpr const char* kBadColorCount = "Неверное число цветов; должно быть степенью числа 2";
inline constexpr const char* kCannotResize = "Невозможно изменить размер изображения GIF";

}  // namespace fw::gif_messages
