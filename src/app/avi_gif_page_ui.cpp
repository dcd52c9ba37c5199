// The controls of the "AVI to GIF" page.
#include "app/form1.h"
#include "app/page_fields.h"
#include "app/page_widgets.h"
#include "app/recording_status.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fw {

// Builds the AVI to GIF page on bsSkinTabSheet1 at fixed positions and keeps each widget in its
// form member. The delay, depth and size defaults come from the page's settings.
void TForm1::BuildAviGifPage() {
    using namespace page_layout;
    QWidget* page = bsSkinTabSheet1;
    const PageSettings& settings = SettingsOf(PageKind::AviToGif);

    GroupBox1 = MakeGroupBox(page, tr("Video (AVI) Preview"), QRect(8, 8, 446, 412));
    PanelB = MakePanel(GroupBox1, Qt::black, kBlackPanel);
    // Panel1 is the white stage inside the black PanelB. The player draws into it, and the width
    // and height fields later resize and centre it.
    Panel1 = MakePanel(PanelB, Qt::white, StageRect(settings, 0, 0));
    // The recording status sits over PanelB and reports on a video source.
    aviGifStatus = new RecordingStatus(*PanelB, RecordingStatus::Source::Video);
    // The player is owned by the form, not by a widget of the page.
    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->SetDisplay(Panel1);
    MediaPlayer1->SetAutoRewind(true);

    // The track bar lives in the preview group, below the stage.
    bsSkinTrackBar1 = new TTrackBar(GroupBox1);
    bsSkinTrackBar1->setGeometry(kTrackBar);

    // Play, Stop and Replay share the bottom row at x = 16, 95 and 175.
    bsSkinButton6 = MakeButton(GroupBox1, tr("Play"), QStyle::SP_MediaPlay,
                               QRect(16, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton7 = MakeButton(GroupBox1, tr("Stop"), QStyle::SP_MediaStop,
                               QRect(95, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton8 = MakeButton(GroupBox1, tr("Replay"), QStyle::SP_BrowserReload,
                               QRect(175, kBottomRowTop, 90, kButtonHeight));
    // Start and Stop recording share one rectangle. Only one of them is visible at a time, and
    // Stop stays hidden until a recording starts.
    const QRect record(273, kBottomRowTop, kRecordButtonWidth, kButtonHeight);
    bsSkinButton3 =
        MakeButton(GroupBox1, tr("Start GIF Recording"), QStyle::SP_DialogYesButton, record);
    bsSkinButton9 =
        MakeButton(GroupBox1, tr("Stop GIF Recording"), QStyle::SP_DialogNoButton, record);
    bsSkinButton9->hide();

    // Open and Close sit on the page itself, outside both group boxes.
    bsSkinButton1 = MakeButton(page, tr("Open Video..."), QStyle::SP_DialogOpenButton, kOpenButton);
    bsSkinButton5 = MakeButton(page, tr("Close Video"), QStyle::SP_DialogCloseButton, kCloseButton);

    GroupBox2 = MakeGroupBox(page, tr("GIF Settings"), kSettingsGroup);
    // Settings rows stand at fixed heights: delay 24, depth 50 to 68, width 98, height 124, loop
    // 152 and transparent 178 to 196.
    MakeLabel(GroupBox2, tr("Frame delay"), QRect(kLabelLeft, 24, 74, kRowHeight));
    bsSkinSpinEdit1 = MakeDelayField(GroupBox2, settings);
    bsSkinSpinEdit1->setGeometry(kFieldLeft, 24, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox2, tr("ms."), QRect(kUnitLeft, 24, 30, kRowHeight));
    MakeLabel(GroupBox2, tr("Color depth:"), QRect(kLabelLeft, 50, 120, 18));
    bsSkinComboBox1 =
        MakeDepthList(GroupBox2, settings, QRect(kWideLeft, 68, kWideWidth, kRowHeight));
    MakeLabel(GroupBox2, tr("GIF Width:"), QRect(kLabelLeft, 98, 74, kRowHeight));
    bsSkinSpinEdit2 = MakeWidthField(GroupBox2, settings);
    bsSkinSpinEdit2->setGeometry(kFieldLeft, 98, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox2, tr("pix."), QRect(kUnitLeft, 98, 30, kRowHeight));
    MakeLabel(GroupBox2, tr("GIF Height:"), QRect(kLabelLeft, 124, 74, kRowHeight));
    bsSkinSpinEdit3 = MakeHeightField(GroupBox2, settings);
    bsSkinSpinEdit3->setGeometry(kFieldLeft, 124, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox2, tr("pix."), QRect(kUnitLeft, 124, 30, kRowHeight));
    bsSkinCheckRadioBox1 = new QCheckBox(tr(" Loop GIF Animation"), GroupBox2);
    bsSkinCheckRadioBox1->setGeometry(kLabelLeft, 152, kWideWidth, kRowHeight);
    // Looping is on by default.
    bsSkinCheckRadioBox1->setChecked(true);
    MakeLabel(GroupBox2, tr("Transparent:"), QRect(kLabelLeft, 178, 120, 18));
    // The transparent chooser starts at red, which its constructor selects.
    bsSkinColorComboBox1 = new TColorComboBox(GroupBox2);
    bsSkinColorComboBox1->setGeometry(kWideLeft, 196, kWideWidth, kRowHeight + 2);

    // Preview and Save sit on the page, outside both group boxes.
    bsSkinButton2 =
        MakeButton(page, tr("Preview GIF"), QStyle::SP_FileDialogContentsView, kPreviewButton);
    bsSkinButton4 =
        MakeButton(page, tr("Save GIF to File..."), QStyle::SP_DialogSaveButton, kSaveButton);
}

}  // namespace fw
