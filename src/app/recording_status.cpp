/*
 * A status line overlaid on the bottom of a source panel that counts recorded frames and source
 * time. Start resets the counts and shows the line, AddFrame adds to them, and Finish shows a
 * closing line chosen by how recording ended. Clear empties and hides the line.
 */
#include "app/recording_status.h"

#include <algorithm>

namespace fw {

namespace {
constexpr int kLineHeight = 20;
}  // namespace

RecordingStatus::RecordingStatus(QWidget& panel, Source source) : QLabel(&panel), source_(source) {
    setObjectName("recordingStatus");
    setGeometry(0, panel.height() - kLineHeight, panel.width(), kLineHeight);
    setStyleSheet(
        "QLabel { background-color: rgba(0, 0, 0, 170); color: white; padding: 2px 6px; }");
    // Mouse clicks pass through the label to the panel and the source control underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setAccessibleName(tr("Recording status"));
    hide();
}

void RecordingStatus::Start() {
    running_ = true;
    frames_ = 0;
    coveredMs_ = 0;
    ShowRunning();
}

void RecordingStatus::AddFrame(int delayMs) {
    ++frames_;
    // A negative delay counts as zero: delays 40, -5 and 60 cover 100 ms.
    coveredMs_ += std::max(delayMs, 0);
    // Frames added after Finish still count, but the finished text is not replaced.
    if (running_) ShowRunning();
}

void RecordingStatus::ShowRunning() {
    Show(tr("Recording: %n frame(s), %1 s of the source", nullptr, frames_).arg(Seconds()));
}

QString RecordingStatus::Seconds() const {
    // Shown to one decimal place: 1500 ms reads "1.5".
    return QString::number(static_cast<double>(coveredMs_) / 1000.0, 'f', 1);
}

void RecordingStatus::Finish(bool atSourceEnd) {
    // A Finish without a running recording, including a second Finish, does nothing, so the first
    // closing line stays.
    if (!running_) return;
    running_ = false;
    const QString seconds = Seconds();
    if (!atSourceEnd)
        Show(tr("Recorded: %n frame(s), %1 s of the source", nullptr, frames_).arg(seconds));
    else if (source_ == Source::Movie)
        Show(tr("Recording ended at the movie's last frame: %n frame(s), %1 s of the source",
                nullptr, frames_)
                 .arg(seconds));
    else
        Show(tr("Recording ended at the end of the video: %n frame(s), %1 s of the source", nullptr,
                frames_)
                 .arg(seconds));
}

void RecordingStatus::Clear() {
    running_ = false;
    frames_ = 0;
    coveredMs_ = 0;
    setText(QString());
    hide();
}

void RecordingStatus::Show(const QString& text) {
    setText(text);
    // A long line (a long language, a large count) wraps upwards rather than being cut off.
    const QWidget& panel = *parentWidget();
    // heightForWidth gives the wrapped text's height at the panel's width. The line never gets
    // shorter than one row and grows upward from the panel's bottom edge.
    const int height = std::max(kLineHeight, heightForWidth(panel.width()));
    setGeometry(0, panel.height() - height, panel.width(), height);
    show();
    // raise keeps the line above the source control that shares the panel.
    raise();
}

}  // namespace fw
