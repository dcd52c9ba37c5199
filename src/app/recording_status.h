#pragma once
// The status line of a conversion page's recording: while it runs, the frames recorded and the
// source time they cover; once it ended, what it holds and whether the source ended it by reaching
// its end. It lies along the bottom of the page's black panel, over the picture on the screen but
// not in the recorded frames (the recorder copies the source control's own picture), and shows only
// from the start of a recording until the recording is discarded.

#include <QLabel>

namespace fw {

class RecordingStatus : public QLabel {
    Q_OBJECT

public:
    // What ends a recording by itself on this page: a movie's last frame or a video's end.
    enum class Source { Video, Movie };

    RecordingStatus(QWidget& panel, Source source);

    // A recording starts: no frames yet.
    void Start();
    // A frame of `delayMs` was recorded.
    void AddFrame(int delayMs);
    // The recording ended; `atSourceEnd` when the source reached its end by itself. Nothing
    // changes unless a recording runs (the stop handlers run again while the source stays halted).
    void Finish(bool atSourceEnd);
    // The recording is gone (another start discarded it): the line hides.
    void Clear();

    bool Running() const { return running_; }
    int Frames() const { return frames_; }
    long long CoveredMs() const { return coveredMs_; }

private:
    void Show(const QString& text);
    void ShowRunning();
    // The source time covered, in seconds with one decimal.
    QString Seconds() const;

    Source source_;
    bool running_ = false;
    int frames_ = 0;
    long long coveredMs_ = 0;
};

}  // namespace fw
