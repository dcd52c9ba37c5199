#pragma once
// TForm1, the main window: four pages (AVI to GIF, SWF to GIF, SWF to AVI, help), the six timers,
// the dialogs and the message box, the staging bitmap holder and the recorded animation.
//
// Every component is a public member under its design name, and every handler a public method
// named after its control and event, so the later workflows, the tests and a command-line driver
// reach them as the window's own code does. The components are owned by the window (Qt parents);
// the member pointers only name them.

#include "app/color_combo_box.h"
#include "app/conversion_page.h"
#include "app/file_dialogs.h"
#include "app/file_edit.h"
#include "app/message_box.h"
#include "app/spin_edit.h"
#include "app/staging_image.h"
#include "app/timer.h"
#include "app/track_bar.h"
#include "avi/avi_writer.h"
#include "media/media_player.h"
#include "recording/memory_budget.h"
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

    // The control the capture canvas is bound to: the source of the page started last.
    QPointer<QWidget> CaptureSource;
    bool SettingsHintShown = false;
    // The recorded animation; replaced by a new empty one at every start of a recording.
    std::unique_ptr<TGIFImage> GifImage;
    // Writes the frames recorded on the "SWF to AVI" page, each given as it is recorded and kept
    // packed (TAviWriter::AppendFrame).
    TAviWriter AviWriter1;
    // What a recording's frames may hold (packed, GIF frames and video together); at the budget
    // the recording ends, and what it holds stays saveable.
    std::uint64_t RecordingBudget = DefaultMemoryBudget();

    // The three conversion pages, built once; the design names below forward to them.
    ConversionPage aviToGif;
    ConversionPage swfToGif;
    ConversionPage swfToAvi;

    TTimer*& Timer1 = aviToGif.captureTimer;
    TTimer*& Timer2 = aviToGif.positionTimer;
    TTimer*& Timer1x = swfToGif.captureTimer;
    TTimer*& Timer2x = swfToGif.positionTimer;
    TTimer*& Timer1y = swfToAvi.captureTimer;
    TTimer*& Timer2y = swfToAvi.positionTimer;

    // --- page "AVI to GIF" ---
    QGroupBox*& GroupBox1 = aviToGif.previewGroup;
    QWidget*& PanelB = aviToGif.stage;
    QWidget*& Panel1 = aviToGif.videoPanel;
    TMediaPlayer*& MediaPlayer1 = aviToGif.player;
    TTrackBar*& bsSkinTrackBar1 = aviToGif.trackBar;
    QPushButton*& bsSkinButton6 = aviToGif.play;
    QPushButton*& bsSkinButton7 = aviToGif.stop;
    QPushButton*& bsSkinButton8 = aviToGif.replay;
    QPushButton*& bsSkinButton3 = aviToGif.startRecording;
    QPushButton*& bsSkinButton9 = aviToGif.stopRecording;
    QPushButton*& bsSkinButton1 = aviToGif.open;
    QPushButton*& bsSkinButton5 = aviToGif.close;
    QGroupBox*& GroupBox2 = aviToGif.settingsGroup;
    TSpinEdit*& bsSkinSpinEdit1 = aviToGif.delay;
    QComboBox*& bsSkinComboBox1 = aviToGif.depth;
    TSpinEdit*& bsSkinSpinEdit2 = aviToGif.width;
    TSpinEdit*& bsSkinSpinEdit3 = aviToGif.height;
    QCheckBox*& bsSkinCheckRadioBox1 = aviToGif.loop;
    TColorComboBox*& bsSkinColorComboBox1 = aviToGif.transparent;
    QPushButton*& bsSkinButton2 = aviToGif.preview;
    QPushButton*& bsSkinButton4 = aviToGif.save;

    // --- page "SWF to GIF" ---
    QGroupBox*& GroupBox1x = swfToGif.previewGroup;
    QWidget*& PanelBx = swfToGif.stage;
    TShockwaveFlash*& Panel1x = swfToGif.flash;
    TTrackBar*& bsSkinTrackBar1x = swfToGif.trackBar;
    QPushButton*& bsSkinButton6x = swfToGif.play;
    QPushButton*& bsSkinButton7x = swfToGif.stop;
    QPushButton*& bsSkinButton8x = swfToGif.replay;
    QPushButton*& bsSkinButton3x = swfToGif.startRecording;
    QPushButton*& bsSkinButton9x = swfToGif.stopRecording;
    QPushButton*& bsSkinButton1x = swfToGif.open;
    QPushButton*& bsSkinButton5x = swfToGif.close;
    QGroupBox*& GroupBox4 = swfToGif.settingsGroup;
    TSpinEdit*& bsSkinSpinEdit1x = swfToGif.delay;
    QComboBox*& bsSkinComboBox1x = swfToGif.depth;
    TSpinEdit*& bsSkinSpinEdit2x = swfToGif.width;
    TSpinEdit*& bsSkinSpinEdit3x = swfToGif.height;
    QCheckBox*& bsSkinCheckRadioBox1x = swfToGif.loop;
    TColorComboBox*& bsSkinColorComboBox1x = swfToGif.transparent;
    QPushButton*& bsSkinButton11 = swfToGif.preview;
    QPushButton*& bsSkinButton4x = swfToGif.save;

    // --- page "SWF to AVI" ---
    QGroupBox*& GroupBox1y = swfToAvi.previewGroup;
    QWidget*& PanelBy = swfToAvi.stage;
    TShockwaveFlash*& Panel1y = swfToAvi.flash;
    TTrackBar*& bsSkinTrackBar1y = swfToAvi.trackBar;
    QPushButton*& bsSkinButton20 = swfToAvi.play;
    QPushButton*& bsSkinButton19 = swfToAvi.stop;
    QPushButton*& bsSkinButton18 = swfToAvi.replay;
    QPushButton*& bsSkinButton3y = swfToAvi.startRecording;
    QPushButton*& bsSkinButton9y = swfToAvi.stopRecording;
    QPushButton*& bsSkinButton1y = swfToAvi.open;
    QPushButton*& bsSkinButton5y = swfToAvi.close;
    QGroupBox*& GroupBox5 = swfToAvi.settingsGroup;
    TSpinEdit*& bsSkinSpinEdit1y = swfToAvi.delay;
    QComboBox*& bsSkinComboBox1y = swfToAvi.depth;
    TSpinEdit*& bsSkinSpinEdit2y = swfToAvi.width;
    TSpinEdit*& bsSkinSpinEdit3y = swfToAvi.height;
    TFileEdit*& bsSkinFileEdit1 = swfToAvi.soundtrack;
    QPushButton*& bsSkinButton22 = swfToAvi.preview;
    QPushButton*& bsSkinButton4y = swfToAvi.save;

    // --- help page ---
    QGroupBox* GroupBox6 = nullptr;
    QPlainTextEdit* bsSkinMemo1 = nullptr;
    QScrollBar* bsSkinScrollBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;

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
    // The conversion page of row `index` (0 "AVI to GIF", 1 "SWF to GIF", 2 "SWF to AVI").
    ConversionPage& PageAt(int index);
    const ConversionPage& PageAt(int index) const;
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
    void BuildConversionPages();
    void BuildHelpPage();
    void ConnectHandlers();

    // The frame recorder (all pages).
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
    bool CaptureTick(const ConversionPage& page);  // false when nothing new was recorded
    // Ends the page's recording as its stop button would and says why.
    void EndRecordingAtBudget(const ConversionPage& page);

    // The GIF commands (both GIF pages).
    void PreviewGif(const ConversionPage& page);
    void SaveGif(const ConversionPage& page, const std::function<void()>& stopSource);

    // The movie handling of the two SWF pages: one family of handlers on each page's controls.
    void OpenMovie(const ConversionPage& page);
    void CloseMovie(const ConversionPage& page);
    void PlayMovie(const ConversionPage& page);
    void StopMovie(const ConversionPage& page);
    void ReplayMovie(const ConversionPage& page);
    void TrackBarReleased(const ConversionPage& page);
    void ResizeMovieWidth(const ConversionPage& page);
    void ResizeMovieHeight(const ConversionPage& page);
    void StopMovieRecording(const ConversionPage& page);
    void WatchMoviePosition(const ConversionPage& page);
    bool MovieRecordingCanStart(int page);
    void RestartMovieForRecording(const ConversionPage& page);
    // Stops the movie of SWF page `page` (1 or 2) if one is set and playing.
    void StopMovieIfPlaying(int page);

    // AVI page helpers.
    bool VideoSet() const;
    void FitVideoToPanel();
    void ShowSettingsHint(const QString& text);
};

}  // namespace fw
