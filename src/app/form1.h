#pragma once
// TForm1, the main window: four pages (AVI to GIF, SWF to GIF, SWF to AVI, help), the six timers,
// the dialogs and the message box, the staging bitmap holder and the recorded animation.
//
// Every component is a public member under its design name, and every handler a public method
// named after its control and event, so the later workflows, the tests and a command-line driver
// reach them as the window's own code does. The components are owned by the window (Qt parents);
// the member pointers only name them.

#include "app/color_combo_box.h"
#include "app/file_dialogs.h"
#include "app/file_edit.h"
#include "app/message_box.h"
#include "app/spin_edit.h"
#include "app/staging_image.h"
#include "app/timer.h"
#include "app/track_bar.h"
#include "avi/avi_writer.h"
#include "media/media_player.h"
#include "sound/movie_sound_recorder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace fw {

class RecordingStatus;
class TGIFImage;
class TShockwaveFlash;

class TForm1 : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- the window ---
    QTabWidget* bsSkinPageControl1 = nullptr;
    QWidget* bsSkinTabSheet1 = nullptr;  // "AVI to GIF"
    QWidget* bsSkinTabSheet2 = nullptr;  // "SWF to GIF"
    QWidget* bsSkinTabSheet3 = nullptr;  // "SWF to AVI"
    QWidget* bsSkinTabSheet4 = nullptr;  // help
    TImage* Image1 = nullptr;
    TMessageBox bsSkinMessage1;

    TFileDialog bsSkinOpenDialog1{TFileDialog::Kind::Open, tr("Open Video"),
                                  tr("Video files|*.avi")};
    TFileDialog bsSkinSaveDialog1{TFileDialog::Kind::Save, tr("Save GIF"), tr("GIF files|*.gif")};
    TFileDialog bsSkinOpenDialog1x{TFileDialog::Kind::Open, tr("Open file"),
                                   tr("Shockwave Flash files|*.swf")};
    TFileDialog bsSkinSaveDialog1x{TFileDialog::Kind::Save, tr("Save file"), tr("GIF files|*.gif")};
    TFileDialog bsSkinOpenDialog1y{TFileDialog::Kind::Open, tr("Open Shockwave Flash"),
                                   tr("Shockwave Flash (*.sfw) |*.swf")};
    TFileDialog bsSkinSaveDialog1y{TFileDialog::Kind::Save, tr("Save file"),
                                   tr("Audio Video Interleaved (AVI)|*.avi")};

    TTimer* Timer1 = nullptr;   // capture, AVI to GIF
    TTimer* Timer2 = nullptr;   // position, AVI to GIF
    TTimer* Timer1x = nullptr;  // capture, SWF to GIF
    TTimer* Timer2x = nullptr;  // position, SWF to GIF
    TTimer* Timer1y = nullptr;  // capture, SWF to AVI
    TTimer* Timer2y = nullptr;  // position, SWF to AVI

    // The control the capture canvas is bound to: the source of the page started last.
    QPointer<QWidget> CaptureSource;
    bool SettingsHintShown = false;
    // The recorded animation; replaced by a new empty one at every start of a recording.
    std::unique_ptr<TGIFImage> GifImage;
    // Writes the frames recorded on the "SWF to AVI" page; its Bitmaps share the frames' bitmaps.
    TAviWriter AviWriter1;

    // --- page "AVI to GIF" ---
    QGroupBox* GroupBox1 = nullptr;
    QWidget* PanelB = nullptr;
    QWidget* Panel1 = nullptr;
    TMediaPlayer* MediaPlayer1 = nullptr;
    TTrackBar* bsSkinTrackBar1 = nullptr;
    QPushButton* bsSkinButton6 = nullptr;  // Play
    QPushButton* bsSkinButton7 = nullptr;  // Stop
    QPushButton* bsSkinButton8 = nullptr;  // Replay
    QPushButton* bsSkinButton3 = nullptr;  // Start GIF Recording
    QPushButton* bsSkinButton9 = nullptr;  // Stop GIF Recording
    QPushButton* bsSkinButton1 = nullptr;  // Open Video...
    QPushButton* bsSkinButton5 = nullptr;  // Close Video
    QGroupBox* GroupBox2 = nullptr;
    TSpinEdit* bsSkinSpinEdit1 = nullptr;  // frame delay
    QComboBox* bsSkinComboBox1 = nullptr;  // colour depth
    TSpinEdit* bsSkinSpinEdit2 = nullptr;  // width
    TSpinEdit* bsSkinSpinEdit3 = nullptr;  // height
    QCheckBox* bsSkinCheckRadioBox1 = nullptr;
    TColorComboBox* bsSkinColorComboBox1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;  // Preview GIF
    QPushButton* bsSkinButton4 = nullptr;  // Save GIF to File...

    // --- page "SWF to GIF" ---
    QGroupBox* GroupBox1x = nullptr;
    QWidget* PanelBx = nullptr;
    TShockwaveFlash* Panel1x = nullptr;
    TTrackBar* bsSkinTrackBar1x = nullptr;
    QPushButton* bsSkinButton6x = nullptr;
    QPushButton* bsSkinButton7x = nullptr;
    QPushButton* bsSkinButton8x = nullptr;
    QPushButton* bsSkinButton3x = nullptr;
    QPushButton* bsSkinButton9x = nullptr;
    QPushButton* bsSkinButton1x = nullptr;
    QPushButton* bsSkinButton5x = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    TSpinEdit* bsSkinSpinEdit1x = nullptr;
    QComboBox* bsSkinComboBox1x = nullptr;
    TSpinEdit* bsSkinSpinEdit2x = nullptr;
    TSpinEdit* bsSkinSpinEdit3x = nullptr;
    QCheckBox* bsSkinCheckRadioBox1x = nullptr;
    TColorComboBox* bsSkinColorComboBox1x = nullptr;
    QPushButton* bsSkinButton11 = nullptr;  // Preview GIF
    QPushButton* bsSkinButton4x = nullptr;  // Save GIF to File...

    // --- page "SWF to AVI" ---
    QGroupBox* GroupBox1y = nullptr;
    QWidget* PanelBy = nullptr;
    TShockwaveFlash* Panel1y = nullptr;
    TTrackBar* bsSkinTrackBar1y = nullptr;
    QPushButton* bsSkinButton20 = nullptr;  // Play
    QPushButton* bsSkinButton19 = nullptr;  // Stop
    QPushButton* bsSkinButton18 = nullptr;  // Replay
    QPushButton* bsSkinButton3y = nullptr;
    QPushButton* bsSkinButton9y = nullptr;
    QPushButton* bsSkinButton1y = nullptr;
    QPushButton* bsSkinButton5y = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    TSpinEdit* bsSkinSpinEdit1y = nullptr;
    QComboBox* bsSkinComboBox1y = nullptr;
    TSpinEdit* bsSkinSpinEdit2y = nullptr;
    TSpinEdit* bsSkinSpinEdit3y = nullptr;
    TFileEdit* bsSkinFileEdit1 = nullptr;
    QPushButton* bsSkinButton22 = nullptr;  // Preview AVI
    QPushButton* bsSkinButton4y = nullptr;  // Save AVI to File...

    // --- help page ---
    QGroupBox* GroupBox6 = nullptr;
    QPlainTextEdit* bsSkinMemo1 = nullptr;
    QScrollBar* bsSkinScrollBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;

    // The status lines of the three conversion pages' recordings.
    RecordingStatus* aviGifStatus = nullptr;
    RecordingStatus* swfGifStatus = nullptr;
    RecordingStatus* swfAviStatus = nullptr;

    // --- handlers ---
    void FormCreate();

    // frame recorder
    void Timer1Timer();
    void Timer1xTimer();
    void Timer1yTimer();
    void bsSkinSpinEdit1Change();
    void bsSkinSpinEdit1xChange();
    void bsSkinSpinEdit1yChange();

    // AVI to GIF
    void bsSkinButton1Click();  // Open Video...
    void bsSkinButton5Click();  // Close Video
    void bsSkinButton6Click();  // Play and Replay
    void bsSkinButton7Click();  // Stop
    void bsSkinTrackBar1MouseDown();
    void bsSkinTrackBar1MouseUp();
    void bsSkinSpinEdit2Change();
    void bsSkinSpinEdit3Change();
    void bsSkinButton3Click();  // Start GIF Recording
    void bsSkinButton9Click();  // Stop GIF Recording
    void Timer2Timer();

    // SWF to GIF
    void bsSkinButton1xClick();  // Open Flash...
    void bsSkinButton5xClick();  // Close Flash
    void bsSkinButton6xClick();  // Play
    void bsSkinButton7xClick();  // Stop
    void bsSkinButton8xClick();  // Replay
    void bsSkinTrackBar1xMouseDown();
    void bsSkinTrackBar1xMouseUp();
    void bsSkinSpinEdit2xChange();
    void bsSkinSpinEdit3xChange();
    void bsSkinButton3xClick();  // Start GIF Recording
    void bsSkinButton9xClick();  // Stop GIF Recording
    void Timer2xTimer();

    // SWF to AVI
    void bsSkinButton1yClick();  // Open Flash...
    void bsSkinButton5yClick();  // Close Flash
    void bsSkinButton20Click();  // Play
    void bsSkinButton19Click();  // Stop
    void bsSkinButton18Click();  // Replay
    void bsSkinTrackBar1yMouseDown();
    void bsSkinTrackBar1yMouseUp();
    void bsSkinSpinEdit2yChange();
    void bsSkinSpinEdit3yChange();
    void bsSkinButton3yClick();  // Start AVI Recording
    void bsSkinButton9yClick();  // Stop AVI Recording
    void Timer2yTimer();
    void bsSkinButton4yClick();  // Save AVI to File...
    void bsSkinButton22Click();  // Preview AVI

    // GIF preview and save
    void bsSkinButton2Click();
    void bsSkinButton11Click();
    void bsSkinButton4Click();
    void bsSkinButton4xClick();

    // help page
    void Label2Click();
    void Label6Click();

    // Closing asks first when it would lose a recording (running, or not yet saved).
    void closeEvent(QCloseEvent* event) override;
    // Whether a recording runs on any page.
    bool RecordingRuns() const;
    // Whether the recording made last would be lost: it runs, or holds frames no save has written.
    bool RecordingAtRisk() const;
    // Called by the save commands once the recording is written.
    void NoteRecordingSaved();

    // The preview command hands the recorded image to this; until the preview window exists the
    // window shows nothing. Set by start-up (and by tests).
    std::function<void(const QString& caption, bool loop, const TGIFImage& image)> ShowPreview;

private:
    // The source a recording drives (see DriveSourceByRecording).
    struct RecordingClock {
        int page;
        std::function<void(int ms)> advance;
        std::function<bool()> playing;
        std::function<int()> position;  // where the source is: a time or a frame
        std::function<void()> release;
    };
    std::optional<RecordingClock> recordingClock_;
    // The recording as last saved: its image and how many frames it had then.
    const TGIFImage* savedImage_ = nullptr;
    int savedFrames_ = 0;
    // The movie's own sound, followed from the start of a recording on the SWF to AVI page.
    std::unique_ptr<sound::MovieSoundRecorder> movieSound_;
    void FollowMovieSound();

    void BuildWindow();
    void BuildAviGifPage();
    void BuildSwfGifPage();
    void BuildSwfAviPage();
    void BuildHelpPage();
    void ConnectHandlers();

    // The frame recorder (all pages).
    struct RecorderPage;
    void DiscardRecording();
    // While a recording runs, its source moves only by the recording's ticks: each frame is the
    // source at the start plus the delays of the frames before it, however late a tick comes.
    void DriveSourceByRecording(int page);
    // Gives the source of `page` its own clock back if its recording had taken it.
    void ReleaseSourceClock(int page);
    // Whether a recording on `page` (0..2) may start: its source is open and its frame delay is
    // positive. Otherwise it shows the reason and the recording made so far stays.
    bool RecordingCanStart(int page, bool sourceOpen, const QString& openFirst);
    void PrepareStaging(QWidget* source);
    void BindCaptureCanvas(QWidget* source);
    void SizeImage1(QWidget* source);
    bool CaptureTick(const RecorderPage& page);  // false when nothing new was recorded
    RecorderPage RecorderPageAt(int page) const;

    // The GIF commands (both GIF pages).
    struct GifCommandPage;
    GifCommandPage GifCommandPageAt(int page);
    void PreviewGif(const GifCommandPage& page);
    void SaveGif(const GifCommandPage& page, const std::function<void()>& stopSource);

    // The movie handling of the two SWF pages: one family of handlers on each page's controls.
    struct SwfPage;
    SwfPage SwfPageAt(int page);
    void OpenMovie(const SwfPage& page);
    void CloseMovie(const SwfPage& page);
    void PlayMovie(const SwfPage& page);
    void StopMovie(const SwfPage& page);
    void ReplayMovie(const SwfPage& page);
    void TrackBarReleased(const SwfPage& page);
    void ResizeMovieWidth(const SwfPage& page);
    void ResizeMovieHeight(const SwfPage& page);
    void StopMovieRecording(const SwfPage& page);
    void WatchMoviePosition(const SwfPage& page);
    bool MovieRecordingCanStart(int page);
    void RestartMovieForRecording(const SwfPage& page);
    // Stops the movie of SWF page `page` (1 or 2) if one is set and playing.
    void StopMovieIfPlaying(int page);

    // AVI page helpers.
    bool VideoSet() const;
    void FitVideoToPanel();
    void ShowSettingsHint(const QString& text);
};

}  // namespace fw
