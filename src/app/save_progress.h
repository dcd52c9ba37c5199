#pragma once
// The progress of a long save, shown in the window: a bar fed by the coders' progress
// notifications and a Cancel button, over the page's Preview and Save buttons. While it shows, the
// pages take no clicks, the window repaints and Cancel ends the save with EAbort at the coder's
// next notification, so the file is never committed and an older one stays as it was.

#include "platform/graphic.h"
#include "platform/types.h"

#include <QPointer>
#include <QRect>
#include <QString>

class QProgressBar;
class QPushButton;
class QWidget;

namespace fw {

class SaveProgress {
public:
    // Shows the bar over `area` (in `window`'s coordinates) and disables `pages` until destroyed.
    SaveProgress(QWidget& window, QWidget& pages, const QRect& area, const QString& caption);
    ~SaveProgress();
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

    // The share of the whole save done (0..100): repaints the window and lets it take the Cancel
    // click; throws EAbort once the save was cancelled.
    void SetPercent(int percent);
    // Ends the save at the next notification, as the Cancel button does.
    void Cancel() { cancelled_ = true; }

    // A coder's notifications (0..100) as the part [from, to] of the whole.
    ProgressCallback Part(int from, int to);
    // Notifications of `coders` coders in a row (each Starting begins the next), sharing
    // [from, to] equally: the frames a GIF save encodes.
    ProgressCallback Parts(int coders, int from, int to);

    // The save that shows now, if any (the window asks it when it is closed).
    static SaveProgress* Current();

private:
    QPointer<QWidget> panel_;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPointer<QWidget> pages_;
    bool pagesWereEnabled_ = true;
    bool cancelled_ = false;
    int shown_ = -1;
    SaveProgress* outer_ = nullptr;
};

// Where the bar shows: over the Preview and Save buttons of `page`, in `window`'s coordinates.
QRect SaveProgressArea(const QWidget& window, const QWidget& page);

// Routes `image`'s progress notifications to `callback` while it lives, and puts the previous
// handler back after.
class ScopedGraphicProgress {
public:
    ScopedGraphicProgress(TGraphic& image, ProgressCallback callback);
    ~ScopedGraphicProgress();
    ScopedGraphicProgress(const ScopedGraphicProgress&) = delete;
    ScopedGraphicProgress& operator=(const ScopedGraphicProgress&) = delete;

private:
    TGraphic& image_;
    TGraphic::ProgressEvent previous_;
};

}  // namespace fw
