// The user's language: under a Russian locale the window, its messages, the messages of the modules
// without Qt and Qt's own dialogs speak Russian (the modules' Russian texts exactly as they raise
// them); under any other locale no Cyrillic reaches the screen.
#include "app/core_messages.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/language.h"
#include "app/qt_dialogs.h"
#include "avi/avi_file_errors.h"
#include "codec/codec_messages.h"
#include "gif/gif_messages.h"
#include "gif/message_texts.h"
#include "platform/exceptions.h"
#include "preview/form2.h"
#include "tests/app/scripted_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::test {
namespace {

// Checks the Unicode Cyrillic block, U+0400 to U+04FF.
bool HasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

// True once two letters between 'A' and 'z' follow each other; isLetter excludes the symbols
// between 'Z' and 'a'. For example, "GIF" returns true at 'I', and "A1" returns false.
bool HasLatinWord(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        run = (c >= 'A' && c <= 'z' && c.isLetter()) ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

// The Russian texts the modules without Qt raise.
const std::vector<std::string> kRussianCoreMessages = {
    gif_messages::kNoData,           gif_messages::kEncodeError,   gif_messages::kBadColorCount,
    gif_messages::kCannotResize,     codec_messages::kBadCodeSize, codec_messages::kBadData,
    codec_messages::kNotImplemented,
};

// The English ones, and a message that names its file.
std::vector<std::string> EnglishCoreMessages() {
    // Includes code 0 so the message for an unlisted code is checked too.
    std::vector<std::string> messages;
    for (const std::uint32_t code : {AVIERR_BADFORMAT, AVIERR_MEMORY, AVIERR_FILEREAD,
                                     AVIERR_FILEOPEN, REGDB_E_CLASSNOTREG, 0u})
        messages.push_back(AudioOpenErrorMessage(code));
    // The file name sits in double quotes before the reason.
    messages.push_back("Failed to save AVI file \"/tmp/out.avi\": No space left on device");
    return messages;
}

QLocale Russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// Every caption a user reads on the window and the preview window, with where it was found.
std::vector<std::pair<QString, QString>> Captions(TForm1& form, TForm2& preview) {
    // Gathers buttons, groups, labels, tool tips, tab names, the depth lists, the help text and
    // the file dialogs into pairs of where each was found and its text.
    std::vector<std::pair<QString, QString>> captions;
    for (QWidget* root : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&preview)}) {
        for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (!button->text().isEmpty()) captions.emplace_back("button", button->text());
        for (const QGroupBox* group : root->findChildren<QGroupBox*>())
            captions.emplace_back("group", group->title());
        for (const QLabel* label : root->findChildren<QLabel*>())
            // The two links show addresses.
            if (label != form.Label2 && label != form.Label6)
                captions.emplace_back("label", label->text());
        for (const QWidget* widget : root->findChildren<QWidget*>())
            if (!widget->toolTip().isEmpty()) captions.emplace_back("tool tip", widget->toolTip());
    }
    for (int i = 0; i < form.bsSkinPageControl1->count(); ++i)
        captions.emplace_back("tab", form.bsSkinPageControl1->tabText(i));
    for (const QComboBox* list :
         {form.bsSkinComboBox1, form.bsSkinComboBox1x, form.bsSkinComboBox1y})
        for (int i = 0; i < list->count(); ++i) captions.emplace_back("depth", list->itemText(i));
    // Skips blank lines and the bare program name, which stays the same in every language.
    for (const QString& line : form.bsSkinMemo1->toPlainText().split('\n'))
        if (!line.isEmpty() && line != "Frameweld") captions.emplace_back("help", line);
    for (const TFileDialog* dialog :
         {&form.bsSkinOpenDialog1, &form.bsSkinSaveDialog1, &form.bsSkinOpenDialog1x,
          &form.bsSkinSaveDialog1x, &form.bsSkinOpenDialog1y, &form.bsSkinSaveDialog1y})
        captions.emplace_back("file dialog", dialog->Title() + " " + dialog->Filter());
    return captions;
}

// The text of the real message box an exception escaping a handler shows.
QString ShownErrorBox(const std::exception_ptr& error) {
    // Swaps in the real Qt dialogs. The zero-delay timer fires inside the modal box's own event
    // loop, reads the box's text and accepts it so ReportException returns. If no message box is
    // active, shown stays empty.
    std::unique_ptr<Dialogs> previous = SetDialogs(std::make_unique<QtDialogs>());
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    // ReportException shows the box; the scripted dialogs are put back right after it returns.
    ReportException(error);
    SetDialogs(std::move(previous));
    return shown;
}

// Under Russian, the modules' Russian texts pass through unchanged, and every English one,
// including the message naming its file, comes back with Cyrillic in it.
TEST(Language, RussianLocaleShowsTheModulesRussianTextsExactly) {
    const InstalledLanguage language = InstallLanguage(Russian());
    ASSERT_GE(language.Count(), 1u);
    for (const std::string& message : kRussianCoreMessages)
        EXPECT_EQ(CoreMessageText(message), QString::fromStdString(message));
    for (const std::string& message : EnglishCoreMessages()) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(HasCyrillic(CoreMessageText(message)))
            << CoreMessageText(message).toStdString();
    }
    // The translated save message puts the path in «» quotes, with the reason after it as it was
    // given.
    EXPECT_TRUE(CoreMessageText("Failed to save AVI file \"/tmp/out.avi\": disk full")
                    .contains("/tmp/out.avi: disk full") == false)
        << "the file and the reason are kept apart in the frame";
    EXPECT_TRUE(CoreMessageText("Failed to save AVI file \"/tmp/out.avi\": disk full")
                    .endsWith("«/tmp/out.avi»: disk full"));
}

// Under the C, US English and German locales, each Russian module text is replaced by Latin words,
// and each English one is returned exactly.
TEST(Language, OtherLocalesShowNoCyrillic) {
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const InstalledLanguage language = InstallLanguage(locale);
        for (const std::string& message : kRussianCoreMessages) {
            const QString text = CoreMessageText(message);
            EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
            EXPECT_TRUE(HasLatinWord(text)) << text.toStdString();
        }
        for (const std::string& message : EnglishCoreMessages())
            EXPECT_EQ(CoreMessageText(message), QString::fromStdString(message));
    }
}

// The window's English catalogue and the table the converter says the GIF errors from agree.
TEST(Language, TheWindowAndTheConverterSayTheSameEnglish) {
    const InstalledLanguage language = InstallLanguage(QLocale::c());
    // The table has one entry for each Russian module text, and each raised text must map to its
    // English.
    ASSERT_EQ(GifMessageTexts().size(), kRussianCoreMessages.size());
    for (const MessageText& text : GifMessageTexts())
        EXPECT_EQ(CoreMessageText(std::string(text.raised)).toStdString(), text.english);
}

TEST(Language, WindowCaptionsFollowTheLocale) {
    {
        // This scope ends, and its language with it, before the Russian one is installed.
        const InstalledLanguage language = InstallLanguage(QLocale::c());
        TForm1 form;
        TForm2 preview;
        for (const auto& [where, text] : Captions(form, preview))
            EXPECT_FALSE(HasCyrillic(text)) << where.toStdString() << ": " << text.toStdString();
    }
    const InstalledLanguage language = InstallLanguage(Russian());
    TForm1 form;
    TForm2 preview;
    const auto captions = Captions(form, preview);
    EXPECT_GT(captions.size(), 80u);
    for (const auto& [where, text] : captions) {
        // Names and units stay as they are ("GIF", "AVI", "Shockwave Flash"), the words around
        // them are Russian.
        if (HasLatinWord(text) || text.size() > 3) {
            EXPECT_TRUE(HasCyrillic(text)) << where.toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(form.bsSkinButton4->text(), QString::fromUtf8("Сохранить GIF в файл..."));
}

TEST(Language, MessagesOfTheWindowAndOfTheModulesReachTheBoxTranslated) {
    // Runs the same checks under both Russian and C.
    for (const bool russian : {true, false}) {
        SCOPED_TRACE(russian ? "ru" : "C");
        const InstalledLanguage language = InstallLanguage(russian ? Russian() : QLocale::c());
        // A refusal of the window itself.
        {
            ScopedScriptedDialogs scripted;
            TForm1 form;
            form.bsSkinButton4->click();  // Save GIF with nothing recorded
            ASSERT_EQ(scripted->messages.size(), 1u);
            EXPECT_EQ(HasCyrillic(scripted->messages[0].text), russian)
                << scripted->messages[0].text.toStdString();
        }
        // An error of the GIF module, in a real message box.
        const QString shown = ShownErrorBox(
            std::make_exception_ptr(EInvalidGraphicOperation(gif_messages::kEncodeError)));
        // The GIF module's encoding error as each language shows it.
        if (russian)
            EXPECT_EQ(shown, QString::fromUtf8("Ошибка кодировки данных в формат GIF"));
        else
            EXPECT_EQ(shown, "Error encoding data into GIF format");
    }
}

TEST(Language, QtsOwnDialogsSpeakTheWindowsLanguage) {
    {
        const InstalledLanguage language = InstallLanguage(Russian());
        // Expects the window's catalogue plus Qt's own Russian one.
        ASSERT_EQ(language.Count(), 2u) << "qtbase_ru.qm (Debian package qt6-translations-l10n)";
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QString::fromUtf8("Отмена"));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Отмена"));
    }
    const InstalledLanguage language = InstallLanguage(QLocale::c());
    // With C installed again, Qt's texts fall back to their source English.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

// The program picks the language from the environment as a user's session sets it.
TEST(Language, TheProgramFollowsLang) {
    // Runs the real program with --help. The variables that would override LANG are removed, so
    // LANG alone decides, and the offscreen platform means no display is needed.
    const auto help = [](const QString& lang) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.remove(name);
        environment.insert("LANG", lang);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(FRAMEWELD_PROGRAM, {"--help"});
        // Output is read even if the program has not finished within 30 s.
        program.waitForFinished(30000);
        return QString::fromUtf8(program.readAllStandardOutput());
    };
    const QString russian = help("ru_RU.UTF-8");
    EXPECT_TRUE(russian.contains(QString::fromUtf8("Записывает видео AVI")))
        << russian.toStdString();
    const QString c = help("C");
    EXPECT_TRUE(c.contains("Records AVI videos")) << c.toStdString();
    EXPECT_FALSE(HasCyrillic(c));
}

}  // namespace
}  // namespace fw::test
