#include "app/core_messages.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace fw {

namespace {

constexpr const char* kContext = "CoreMessages";

// The keys the modules raise, listed so that lupdate puts them into the catalogues. They must stay
// equal to the texts in gif/gif_messages.h, codec/codec_messages.h and the avi module (a test
// holds them to that).
[[maybe_unused]] constexpr const char* kKeys[] = {
    // gif
    QT_TRANSLATE_NOOP("CoreMessages", "Нет данных для записи в формате GIF"),
    QT_TRANSLATE_NOOP("CoreMessages", "Ошибка кодировки данных в формат GIF"),
    QT_TRANSLATE_NOOP("CoreMessages", "Неверное число цветов; должно быть степенью числа 2"),
    QT_TRANSLATE_NOOP("CoreMessages", "Невозможно изменить размер изображения GIF"),
    // codec
    QT_TRANSLATE_NOOP("CoreMessages", "Размер кода GIF не принадлежит диапазону от 2 до 9"),
    QT_TRANSLATE_NOOP("CoreMessages", "Неверные данные в формате GIF"),
    QT_TRANSLATE_NOOP("CoreMessages", "Функция не реализована"),
    // avi
    QT_TRANSLATE_NOOP("CoreMessages",
                      "The file could not be read, indicating a corrupt file or an unrecognized "
                      "format."),
    QT_TRANSLATE_NOOP("CoreMessages",
                      "The file could not be opened because of insufficient memory."),
    QT_TRANSLATE_NOOP("CoreMessages", "A disk error occurred while reading the audio file."),
    QT_TRANSLATE_NOOP("CoreMessages", "A disk error occurred while opening the audio file."),
    QT_TRANSLATE_NOOP("CoreMessages",
                      "According to the registry, the type of audio file specified in AVIFileOpen "
                      "does not have a handler to process it."),
    QT_TRANSLATE_NOOP("CoreMessages", "Unknown error opening audio file"),
    QT_TRANSLATE_NOOP("CoreMessages", "No bitmaps on the Bitmaps list"),
    QT_TRANSLATE_NOOP("CoreMessages", "Unknown error"),
};

// A message that names its file: the frame is translated, the file and the reason are kept.
struct FramedMessage {
    QRegularExpression pattern;
    const char* frame;
};

}  // namespace

QString CoreMessageText(const std::string& message) {
    static const FramedMessage kFramed[] = {
        {QRegularExpression("^Failed to save AVI file \"(.*)\": (.*)$",
                            QRegularExpression::DotMatchesEverythingOption),
         QT_TRANSLATE_NOOP("CoreMessages", "Failed to save AVI file \"%1\": %2")},
    };
    const QString text = QString::fromUtf8(message);
    for (const FramedMessage& framed : kFramed) {
        if (const QRegularExpressionMatch match = framed.pattern.match(text); match.hasMatch())
            return QCoreApplication::translate(kContext, framed.frame)
                .arg(match.captured(1), match.captured(2));
    }
    return QCoreApplication::translate(kContext, message.c_str());
}

}  // namespace fw
