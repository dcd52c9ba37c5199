// The controls of the "SWF to GIF" page.
#include "app/form1.h"
#include "app/page_fields.h"
#include "app/page_widgets.h"
#include "app/recording_status.h"
#include "flash/shockwave_flash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fw {

// Builds the SWF-to-GIF page's controls on bsSkinTabSheet2 into the form's members. The stage rect
// and the fields' starting values come from that page's settings.
void TForm1::BuildSwfGifPage() {
    using namespace page_layout;
    QWidget* page = bsSkinTabSheet2;
    const PageSettings& settings = SettingsOf(PageKind::SwfToGif);

    GroupBox1x = MakeGroupBox(page, tr("Shockwave Flash (SWF) Preview"), QRect(8, 8, 446, 411));
    PanelBx = MakePanel(GroupBox1x, Qt::black, kBlackPanel);
    Panel1x = new TShockwaveFlash(PanelBx);
    Panel1x->setGeometry(StageRect(settings, 1, 1));
    // It is created after the Flash control, so it stacks above it; a recording on this page ends
    // by itself at the movie's last frame.
    swfGifStatus = new RecordingStatus(*PanelBx, RecordingStatus::Source::Movie);

    bsSkinTrackBar1x = new TTrackBar(GroupBox1x);
    // The range starts at 0..100, set by TTrackBar; opening a movie sets its maximum to the frame
    // count.
    bsSkinTrackBar1x->setGeometry(kTrackBar);

    bsSkinButton6x = MakeButton(GroupBox1x, tr("Play"), QStyle::SP_MediaPlay,
                                QRect(8, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton7x = MakeButton(GroupBox1x, tr("Stop"), QStyle::SP_MediaStop,
                                QRect(87, kBottomRowTop, 73, kButtonHeight));
    bsSkinButton8x = MakeButton(GroupBox1x, tr("Replay"), QStyle::SP_BrowserReload,
                                QRect(167, kBottomRowTop, 90, kButtonHeight));
    // Start and Stop use one rect: the Stop button, made last, is hidden until a recording starts
    // and then takes Start's place.
    const QRect record(265, kBottomRowTop, kRecordButtonWidth, kButtonHeight);
    bsSkinButton3x =
        MakeButton(GroupBox1x, tr("Start GIF Recording"), QStyle::SP_DialogYesButton, record);
    bsSkinButton9x =
        MakeButton(GroupBox1x, tr("Stop GIF Recording"), QStyle::SP_DialogNoButton, record);
    bsSkinButton9x->hide();

    // Open and Close are placed on the page, not inside the preview group.
    bsSkinButton1x =
        MakeButton(page, tr("Open Flash..."), QStyle::SP_DialogOpenButton, kOpenButton);
    bsSkinButton5x =
        MakeButton(page, tr("Close Flash"), QStyle::SP_DialogCloseButton, kCloseButton);

    GroupBox4 = MakeGroupBox(page, tr("GIF Settings"), kSettingsGroup);
    MakeLabel(GroupBox4, tr("Frame delay"), QRect(kLabelLeft, 24, 74, kRowHeight));
    // The field is built from the page settings, then placed on the delay row.
    bsSkinSpinEdit1x = MakeDelayField(GroupBox4, settings);
    bsSkinSpinEdit1x->setGeometry(kFieldLeft, 24, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox4, tr("ms."), QRect(kUnitLeft, 24, 30, kRowHeight));
    MakeLabel(GroupBox4, tr("Color depth:"), QRect(kLabelLeft, 50, 120, 18));
    // A recorded movie saves best with a palette made for it, storing only what changed.
    bsSkinComboBox1x =
        MakeDepthList(GroupBox4, settings, QRect(kWideLeft, 68, kWideWidth, kRowHeight));
    MakeLabel(GroupBox4, tr("GIF Width:"), QRect(kLabelLeft, 98, 74, kRowHeight));
    // Editing this field runs bsSkinSpinEdit2xChange, which resizes the Flash control and keeps it
    // centred on the stage.
    bsSkinSpinEdit2x = MakeWidthField(GroupBox4, settings);
    bsSkinSpinEdit2x->setGeometry(kFieldLeft, 98, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox4, tr("pix."), QRect(kUnitLeft, 98, 30, kRowHeight));
    MakeLabel(GroupBox4, tr("GIF Height:"), QRect(kLabelLeft, 124, 74, kRowHeight));
    // The height works the same way, through bsSkinSpinEdit3xChange.
    bsSkinSpinEdit3x = MakeHeightField(GroupBox4, settings);
    bsSkinSpinEdit3x->setGeometry(kFieldLeft, 124, kFieldWidth, kRowHeight);
    MakeLabel(GroupBox4, tr("pix."), QRect(kUnitLeft, 124, 30, kRowHeight));
    bsSkinCheckRadioBox1x = new QCheckBox(tr(" Loop GIF Animation"), GroupBox4);
    bsSkinCheckRadioBox1x->setGeometry(kLabelLeft, 152, kWideWidth, kRowHeight);
    // Looping is on until the user clears it.
    bsSkinCheckRadioBox1x->setChecked(true);
    MakeLabel(GroupBox4, tr("Transparent:"), QRect(kLabelLeft, 178, 120, 18));
    // Picks the colour to be saved as transparent.
    bsSkinColorComboBox1x = new TColorComboBox(GroupBox4);
    bsSkinColorComboBox1x->setGeometry(kWideLeft, 196, kWideWidth, kRowHeight + 2);

    bsSkinButton11 =
        MakeButton(page, tr("Preview GIF"), QStyle::SP_FileDialogContentsView, kPreviewButton);
    // Preview and Save lie in the area that SaveProgressArea covers, so the bar of a running save
    // hides both.
    bsSkinButton4x =
        MakeButton(page, tr("Save GIF to File..."), QStyle::SP_DialogSaveButton, kSaveButton);
}

}  // namespace fw
