// The controls of the "SWF to AVI" page.
#include "app/form1.h"
#include "app/page_fields.h"
#include "app/page_widgets.h"
#include "app/recording_status.h"
#include "flash/shockwave_flash.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fw {

// Creates the page's controls on bsSkinTabSheet3 and keeps them in the form's members. The
// SWF-to-AVI settings give the stage rect and the fields' starting values.
void TForm1::BuildSwfAviPage() {
    using namespace page_layout;
    QWidget* page = bsSkinTabSheet3;
    const PageSettings& settings = SettingsOf(PageKind::SwfToAvi);

    GroupBox1y = MakeGroupBox(page, tr("Shockwave Flash (SWF) Preview"), QRect(8, 8, 446, 411));
    PanelBy = MakePanel(GroupBox1y, Qt::black, kBlackPanel);
    Panel1y = new TShockwaveFlash(PanelBy);
    Panel1y->setGeometry(StageRect(settings, 1, 1));
    // It is made after the Flash control, so as the later sibling it is stacked above the picture.
    swfAviStatus = new RecordingStatus(*PanelBy, RecordingStatus::Source::Movie);

    // The track bar shows the movie's frame; opening a movie sets its maximum to the frame count.
    bsSkinTrackBar1y = new TTrackBar(GroupBox1y);
    bsSkinTrackBar1y->setGeometry(kTrackBar);

    bsSkinButton20 = MakeButton(GroupBox1y, tr("Play"), QStyle::SP_MediaPlay,
                                QRect(8, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton19 = MakeButton(GroupBox1y, tr("Stop"), QStyle::SP_MediaStop,
                                QRect(87, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton18 = MakeButton(GroupBox1y, tr("Replay"), QStyle::SP_BrowserReload,
                                QRect(167, kBottomRowTop, 90, kButtonHeight));
    // Start and Stop share this rect and only one shows at a time: Stop stays hidden until a
    // recording starts.
    const QRect record(265, kBottomRowTop, kRecordButtonWidth, kButtonHeight);
    bsSkinButton3y =
        MakeButton(GroupBox1y, tr("Start AVI Recording"), QStyle::SP_DialogYesButton, record);
    bsSkinButton9y =
        MakeButton(GroupBox1y, tr("Stop AVI Recording"), QStyle::SP_DialogNoButton, record);
    bsSkinButton9y->hide();

    // Open and Close sit on the page itself, outside the preview group.
    bsSkinButton1y =
        MakeButton(page, tr("Open Flash..."), QStyle::SP_DialogOpenButton, kOpenButton);
    bsSkinButton5y =
        MakeButton(page, tr("Close Flash"), QStyle::SP_DialogCloseButton, kCloseButton);

    GroupBox5 = MakeGroupBox(page, tr("AVI Settings"), kSettingsGroup);
    MakeLabel(GroupBox5, tr("Frame delay"), QRect(kLabelLeft, 24, 74, kRowHeight));
    // The field is made from the settings first and placed afterwards, on the row of its label.
    bsSkinSpinEdit1y = MakeDelayField(GroupBox5, settings);
    bsSkinSpinEdit1y->setGeometry(kFieldLeft, 24, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox5, tr("ms."), QRect(kUnitLeft, 24, 30, kRowHeight));
    MakeLabel(GroupBox5, tr("Color depth:"), QRect(kLabelLeft, 50, 120, 18));
    bsSkinComboBox1y =
        MakeDepthList(GroupBox5, settings, QRect(kWideLeft, 68, kWideWidth, kRowHeight));
    MakeLabel(GroupBox5, tr("AVI Width:"), QRect(kLabelLeft, 98, 74, kRowHeight));
    // bsSkinSpinEdit2yChange resizes the Flash control from this field's text.
    bsSkinSpinEdit2y = MakeWidthField(GroupBox5, settings);
    bsSkinSpinEdit2y->setGeometry(kFieldLeft, 98, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox5, tr("pix."), QRect(kUnitLeft, 98, 30, kRowHeight));
    MakeLabel(GroupBox5, tr("AVI Height:"), QRect(kLabelLeft, 124, 74, kRowHeight));
    bsSkinSpinEdit3y = MakeHeightField(GroupBox5, settings);
    bsSkinSpinEdit3y->setGeometry(kFieldLeft, 124, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox5, tr("pix."), QRect(kUnitLeft, 124, 30, kRowHeight));
    MakeLabel(GroupBox5, tr("Add sound (WAV) to AVI:"), QRect(kLabelLeft, 156, kWideWidth, 18));
    // Picks the WAV file whose sound is added to the AVI.
    bsSkinFileEdit1 = new TFileEdit(GroupBox5, tr("Open WAV file"), tr("WAV files|*.wav"));
    bsSkinFileEdit1->setGeometry(kWideLeft, 176, kWideWidth, kRowHeight + 2);

    // Preview and Save take the fixed places that SaveProgressArea covers, so the bar of a running
    // save lies over both.
    bsSkinButton22 =
        MakeButton(page, tr("Preview AVI"), QStyle::SP_FileDialogContentsView, kPreviewButton);
    bsSkinButton4y =
        MakeButton(page, tr("Save AVI to File..."), QStyle::SP_DialogSaveButton, kSaveButton);
}

}  // namespace fw
