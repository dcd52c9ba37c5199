#pragma once
// The user's language: the program's catalogue (English unless the locale is Russian) and Qt's own
// translations for its dialogs, installed for as long as the returned object lives.

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace fw {

class InstalledLanguage {
public:
    InstalledLanguage() = default;
    InstalledLanguage(InstalledLanguage&&) = default;
    InstalledLanguage& operator=(InstalledLanguage&&) = default;
    ~InstalledLanguage();

    void Add(std::unique_ptr<QTranslator> translator);
    // How many catalogues were found and installed.
    std::size_t Count() const { return translators_.size(); }

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

// Installs the catalogues for `locale` (the system's by default, whose message languages follow
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG). The program's catalogues are built in; Qt's come from its
// translations folder and are skipped when absent.
InstalledLanguage InstallLanguage(const QLocale& locale = QLocale::system());

}  // namespace fw
