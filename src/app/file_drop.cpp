#include "app/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/form1.h"
#include "app/given_file.h"

namespace fw {

namespace {

// The first local file among the dropped URLs; empty when there is none.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

FileDropOpener::FileDropOpener(TForm1& form) : form_(form) {
    form.setAcceptDrops(true);
    form.installEventFilter(this);
}

FileDropOpener::~FileDropOpener() {
    form_.removeEventFilter(this);
}

bool FileDropOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &form_) return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        drop->acceptProposedAction();
        // Opened once the drop is over, so that the source application is not kept waiting by
        // the messages the open may show.
        QTimer::singleShot(0, &form_, [this, file] { OpenGivenFile(form_, file); });
        return true;
    }
    return false;
}

}  // namespace fw
