#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace fw {

InstalledLanguage::~InstalledLanguage() {
    for (const auto& translator : translators_)
        if (translator) QCoreApplication::removeTranslator(translator.get());
}

void InstalledLanguage::Add(std::unique_ptr<QTranslator> translator) {
    if (QCoreApplication::installTranslator(translator.get()))
        translators_.push_back(std::move(translator));
}

InstalledLanguage InstallLanguage(const QLocale& locale) {
    InstalledLanguage language;
    // The program's texts are written in English, but the messages of the modules without Qt are
    // keyed by their own texts, so English needs its catalogue as much as Russian does: a language
    // without a catalogue gets the English one.
    auto own = std::make_unique<QTranslator>();
    if (!own->load(locale, QStringLiteral("frameweld"), QStringLiteral("_"),
                   QStringLiteral(":/i18n")))
        static_cast<void>(own->load(QStringLiteral(":/i18n/frameweld_en.qm")));
    const QString chosen = own->language();
    if (!own->isEmpty()) language.Add(std::move(own));
    // Qt's own dialogs and buttons (file dialog, colour dialog, message box buttons) speak the
    // same language as the window.
    if (!chosen.isEmpty() && !chosen.startsWith(QStringLiteral("en"))) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QLocale(chosen), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            language.Add(std::move(qt));
    }
    return language;
}

}  // namespace fw
