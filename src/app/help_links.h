#pragma once
// Where the help page's two links lead. The web and mail addresses are build settings
// (FRAMEWELD_WEB_ADDRESS, FRAMEWELD_SUPPORT_MAIL); without a web address the web link opens the
// installed documentation, and without a mail address there is no mail link.

#include <QString>
#include <QUrl>

namespace fw {

struct HelpLinks {
    QString webText;   // what the "Web:" link shows
    QUrl webUrl;       // what a click on it opens
    QString mailText;  // the support address; empty when there is none
    QUrl mailUrl;
};

// The documentation's front page (README.md) for a program in `programDir`: beside the program as
// installed (bin/../share/doc/frameweld), else in the configured documentation folder, else in the
// source tree it was built from. Empty when none exists.
QString FindDocumentation(const QString& programDir);

// The links for the given settings; an empty setting falls back as described above.
HelpLinks MakeHelpLinks(const QString& webAddress, const QString& supportMail,
                        const QString& programDir);

// The links of this build, for the running program.
HelpLinks BuiltHelpLinks();

}  // namespace fw
