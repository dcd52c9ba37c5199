// The help page's links: the build's addresses when it names them, else the documentation found
// beside the installed program, wherever the tree was installed.
#include "app/help_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// An installed tree: PREFIX/bin for the program, PREFIX/share/doc/frameweld/README.md.
struct InstalledTree {
    QTemporaryDir dir;
    QString bin = dir.filePath("bin");
    QString readme = dir.filePath("share/doc/frameweld/README.md");
    InstalledTree() {
        QDir().mkpath(bin);
        QDir().mkpath(QFileInfo(readme).path());
        QFile file(readme);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST(HelpLinks, TheDocumentationBesideTheInstalledProgramComesFirst) {
    InstalledTree tree;
    EXPECT_EQ(FindDocumentation(tree.bin), tree.readme);

    // A program away from any installed tree still finds a README (the configured folder or the
    // sources it was built from), never a path that does not exist.
    QTemporaryDir elsewhere;
    const QString found = FindDocumentation(elsewhere.path());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(QFileInfo(found).isFile());
    EXPECT_EQ(QFileInfo(found).fileName(), "README.md");
}

TEST(HelpLinks, SettingsWinOverTheDocumentation) {
    InstalledTree tree;
    struct Case {
        QString web, mail;
        QString webText;
        QUrl webUrl;
        QString mailText;
        QUrl mailUrl;
    };
    const Case cases[] = {
        {"", "", tree.readme, QUrl::fromLocalFile(tree.readme), "", QUrl()},
        {"https://frameweld.example.net/help", "", "https://frameweld.example.net/help",
         QUrl("https://frameweld.example.net/help"), "", QUrl()},
        {"", "help@example.net", tree.readme, QUrl::fromLocalFile(tree.readme), "help@example.net",
         QUrl("mailto:help@example.net")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.web + " " + c.mail).toStdString());
        const HelpLinks links = MakeHelpLinks(c.web, c.mail, tree.bin);
        EXPECT_EQ(links.webText, c.webText);
        EXPECT_EQ(links.webUrl, c.webUrl);
        EXPECT_EQ(links.mailText, c.mailText);
        EXPECT_EQ(links.mailUrl, c.mailUrl);
    }
}

}  // namespace
}  // namespace fw::test
