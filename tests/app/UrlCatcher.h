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
    void open(const QUrl& url) { opened << url; }
};

}  // namespace fw::test
