#include "app/help_links.h"

#include "app/help_links_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fw {

QString FindDocumentation(const QString& programDir) {
    // The documentation folder is found relative to the program first, so a package installed
    // under another prefix than the build was configured for (or unpacked anywhere) still finds it.
    const QString candidates[] = {
        QDir(programDir).filePath(QStringLiteral(FRAMEWELD_DOC_DIR_FROM_BIN "/README.md")),
        QStringLiteral(FRAMEWELD_DOC_DIR "/README.md"),
        QStringLiteral(FRAMEWELD_SOURCE_DIR "/README.md"),
    };
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    return {};
}

HelpLinks MakeHelpLinks(const QString& webAddress, const QString& supportMail,
                        const QString& programDir) {
    HelpLinks links;
    if (!webAddress.isEmpty()) {
        links.webText = webAddress;
        links.webUrl = QUrl(webAddress);
    } else {
        links.webText = FindDocumentation(programDir);
        if (!links.webText.isEmpty()) links.webUrl = QUrl::fromLocalFile(links.webText);
    }
    if (!supportMail.isEmpty()) {
        links.mailText = supportMail;
        links.mailUrl = QUrl(QStringLiteral("mailto:") + supportMail);
    }
    return links;
}

HelpLinks BuiltHelpLinks() {
    return MakeHelpLinks(QStringLiteral(FRAMEWELD_WEB_ADDRESS),
                         QStringLiteral(FRAMEWELD_SUPPORT_MAIL),
                         QCoreApplication::applicationDirPath());
}

}  // namespace fw
