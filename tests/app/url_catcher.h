#pragma once
// Stands in for the desktop's browser and mail program: records the addresses handed to it.

#include <QList>
#include <QObject>
#include <QUrl>

namespace fw::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt finds this slot by its name, "open".
    void open(const QUrl& url) { opened << url; }  // NOLINT(readability-identifier-naming)
};

}  // namespace fw::test
