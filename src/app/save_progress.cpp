/*
 * Shows a caption, a progress bar and Cancel over part of the window, and disables the pages until
 * the object is destroyed. Instances chain through a file-static pointer: each keeps the one it
 * replaced and restores it when destroyed. Part and Parts scale the coders' 0..100 into a slice of
 * the whole and pass it to SetPercent. SetPercent pumps events when the bar moves and throws
 * EAbort after Cancel. ScopedGraphicProgress routes an image's notifications to such a callback.
 */
#include "app/save_progress.h"

#include "app/page_widgets.h"
#include "platform/exceptions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace fw {

namespace {
SaveProgress* current = nullptr;
}  // namespace

SaveProgress::SaveProgress(QWidget& window, QWidget& pages, const QRect& area,
                           const QString& caption)
    : pages_(&pages), pagesWereEnabled_(pages.isEnabled()), outer_(current) {
    auto panel = std::make_unique<QWidget>(&window);
    panel->setObjectName("saveProgress");
    panel->setAutoFillBackground(true);
    panel->setGeometry(area);
    auto* layout = new QHBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(caption, panel.get());
    bar_ = new QProgressBar(panel.get());
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setAccessibleName(caption);
    column->addWidget(label);
    column->addWidget(bar_);
    layout->addLayout(column, 1);
    cancel_ = new QPushButton(QCoreApplication::translate("SaveProgress", "Cancel"), panel.get());
    QObject::connect(cancel_, &QPushButton::clicked, [this] { Cancel(); });
    layout->addWidget(cancel_);
    pages.setEnabled(false);
    panel->show();
    panel->raise();
    cancel_->setFocus();
    panel_ = panel.release();  // owned by the window until the destructor deletes it
    current = this;
    SetPercent(0);
}

SaveProgress::~SaveProgress() {
    current = outer_;
    // panel_ is a QPointer, so if the window already deleted the panel, data() is null and nothing
    // is deleted.
    delete panel_.data();
    if (pages_) pages_->setEnabled(pagesWereEnabled_);
}

QRect SaveProgressArea(const QWidget& window, const QWidget& page) {
    using namespace page_layout;
    // The area runs from Preview's top to Save's bottom, inclusive: a top of 300 and a bottom of
    // 349 give a height of 50. Only the corner is mapped into the window; the size is kept.
    const QRect area(kColumnLeft, kPreviewButton.top(), kColumnWidth,
                     kSaveButton.bottom() - kPreviewButton.top() + 1);
    return QRect(page.mapTo(&window, area.topLeft()), area.size());
}

SaveProgress* SaveProgress::Current() {
    return current;
}

void SaveProgress::SetPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // The window repaints, and takes the Cancel click, only when the bar moves: at most a hundred
    // times per save, however many notifications the coders send.
    if (percent != shown_ && bar_) {
        shown_ = percent;
        bar_->setValue(percent);
        QCoreApplication::processEvents();
    }
    // This is checked on every call, so Cancel takes effect at the next notification even when the
    // bar did not move.
    if (cancelled_) throw EAbort();
}

ProgressCallback SaveProgress::Part(int from, int to) {
    return [this, from, to](ProgressStage stage, uint8_t percent, const std::string&) {
        // A failing coder's Ending passes its exception on; nothing is to be thrown over it.
        if (stage == ProgressStage::Ending && percent != 100) return;
        // With from 20 and to 80 at 50 %, this gives 20 + 60 * 50 / 100 = 50.
        SetPercent(from + (to - from) * percent / 100);
    };
}

ProgressCallback SaveProgress::Parts(int coders, int from, int to) {
    auto started = std::make_shared<int>(0);
    // The count is at least one, so the divisor is never zero.
    const int count = std::max(coders, 1);
    return
        [this, started, count, from, to](ProgressStage stage, uint8_t percent, const std::string&) {
            if (stage == ProgressStage::Ending && percent != 100) return;
            if (stage == ProgressStage::Starting) *started = std::min(*started + 1, count);
            // Each finished coder counts 100. With 4 coders and the third at 50, done is 250, and
            // from 0 to 100 shows 100 * 250 / 400 = 62.
            const int done = std::max(*started - 1, 0) * 100 + percent;
            SetPercent(from + (to - from) * done / (count * 100));
        };
}

ScopedGraphicProgress::ScopedGraphicProgress(TGraphic& image, ProgressCallback callback)
    : image_(image), previous_(std::move(image.OnProgress)) {
    image.OnProgress = [callback = std::move(callback)](
                           TGraphic&, ProgressStage stage, uint8_t percent, bool, const TRect&,
                           const std::string& message) { callback(stage, percent, message); };
}

ScopedGraphicProgress::~ScopedGraphicProgress() {
    image_.OnProgress = std::move(previous_);
}

}  // namespace fw
