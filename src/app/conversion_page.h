#pragma once
// A conversion page of the main window as an object: its controls under names that say what they
// are, built once by BuildConversionPage from the page's parameters, the one place the three
// pages' layout is written. The window's historical names (TForm1's bsSkinButton3, Panel1x, ...)
// forward to these.

#include "recording/page_settings.h"

#include <QRect>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QObject;
class QPushButton;
class QWidget;

namespace fw {

class RecordingStatus;
class TColorComboBox;
class TFileDialog;
class TFileEdit;
class TMediaPlayer;
class TShockwaveFlash;
class TSpinEdit;
class TTimer;
class TTrackBar;

// What differs between the pages: the source they play, their texts and a few places. The texts
// are the window's ("TForm1" in the catalogues), translated when the page is built or used.
struct PageParameters {
    PageKind kind;
    bool video;  // plays a video in a panel; otherwise a Flash movie in its control
    int previewGroupHeight;
    int bottomRowLeft;  // the Play button's left; Stop, Replay and Start follow at fixed steps
    const char* previewTitle;
    const char* openCaption;
    const char* closeCaption;
    const char* startCaption;
    const char* stopCaption;
    const char* settingsTitle;
    const char* widthLabel;
    const char* heightLabel;
    const char* previewCaption;
    const char* saveCaption;
    bool gifOptions;  // the loop box and the transparent colour; otherwise a soundtrack field
    const char* settingsHint;  // shown once per run, when a page first opens a source
    const char* openFirst;     // a Start without a source
    const char* emptyMessage;  // a Save with nothing recorded
};

const PageParameters& ParametersOf(PageKind kind);

struct ConversionPage {
    const PageParameters* parameters = nullptr;
    QWidget* tab = nullptr;
    QGroupBox* previewGroup = nullptr;
    QWidget* stage = nullptr;          // the black panel the source is centred in
    QWidget* source = nullptr;         // what is recorded: the video panel or the Flash control
    QWidget* videoPanel = nullptr;     // video pages
    TMediaPlayer* player = nullptr;    // video pages
    TShockwaveFlash* flash = nullptr;  // movie pages
    TTrackBar* trackBar = nullptr;
    QPushButton* play = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* replay = nullptr;
    QPushButton* startRecording = nullptr;
    QPushButton* stopRecording = nullptr;
    QPushButton* open = nullptr;
    QPushButton* close = nullptr;
    QGroupBox* settingsGroup = nullptr;
    TSpinEdit* delay = nullptr;
    QComboBox* depth = nullptr;
    TSpinEdit* width = nullptr;
    TSpinEdit* height = nullptr;
    QCheckBox* loop = nullptr;              // GIF pages
    TColorComboBox* transparent = nullptr;  // GIF pages
    TFileEdit* soundtrack = nullptr;        // the AVI page
    QPushButton* preview = nullptr;
    QPushButton* save = nullptr;
    RecordingStatus* status = nullptr;
    TTimer* captureTimer = nullptr;
    TTimer* positionTimer = nullptr;
    TFileDialog* openDialog = nullptr;
    TFileDialog* saveDialog = nullptr;

    // The page's row in the recorder's tables: 0 "AVI to GIF", 1 "SWF to GIF", 2 "SWF to AVI".
    int Index() const { return static_cast<int>(parameters->kind); }
};

// Builds the page's controls on `tab` and its timers owned by `owner`, at the places and sizes
// the window was designed with; the dialogs are the window's own.
ConversionPage BuildConversionPage(const PageParameters& parameters, QWidget& tab, QObject& owner,
                                   TFileDialog& openDialog, TFileDialog& saveDialog);

}  // namespace fw
