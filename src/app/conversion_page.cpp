/*
 * Describes and builds the three conversion pages. A constant table of PageParameters holds each
 * page's captions, messages and layout differences; BuildConversionPage reads one entry plus that
 * page's settings and creates the widgets on a tab, returning pointers to them in a
 * ConversionPage. A video page gets a white panel that a media player draws into, and a movie page
 * gets a Flash control. The GIF pages get loop and transparency fields, and the AVI page gets a
 * WAV file field in their place.
 */
#include "app/conversion_page.h"

#include "app/color_combo_box.h"
#include "app/file_edit.h"
#include "app/page_fields.h"
#include "app/page_widgets.h"
#include "app/recording_status.h"
#include "app/spin_edit.h"
#include "app/timer.h"
#include "app/track_bar.h"
#include "flash/shockwave_flash.h"
#include "media/media_player.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

namespace fw {

namespace {

// The page texts live in the window's catalogue.
QString Text(const char* text) {
    // Captions are stored untranslated, marked with QT_TRANSLATE_NOOP in the TForm1 context, and
    // are looked up only here when widgets are built. The context here must match the marks.
    return QCoreApplication::translate("TForm1", text);
}

// ParametersOf indexes this array by the kind's integer value, so each entry must sit at the
// position of its .kind. Reordering entries or the enum breaks that pairing.
constexpr PageParameters kPages[] = {
    {.kind = PageKind::AviToGif,
     .video = true,
     .previewGroupHeight = 412,
     .bottomRowLeft = 16,
     .previewTitle = QT_TRANSLATE_NOOP("TForm1", "Video (AVI) Preview"),
     .openCaption = QT_TRANSLATE_NOOP("TForm1", "Open Video..."),
     .closeCaption = QT_TRANSLATE_NOOP("TForm1", "Close Video"),
     .startCaption = QT_TRANSLATE_NOOP("TForm1", "Start GIF Recording"),
     .stopCaption = QT_TRANSLATE_NOOP("TForm1", "Stop GIF Recording"),
     .settingsTitle = QT_TRANSLATE_NOOP("TForm1", "GIF Settings"),
     .widthLabel = QT_TRANSLATE_NOOP("TForm1", "GIF Width:"),
     .heightLabel = QT_TRANSLATE_NOOP("TForm1", "GIF Height:"),
     .previewCaption = QT_TRANSLATE_NOOP("TForm1", "Preview GIF"),
     .saveCaption = QT_TRANSLATE_NOOP("TForm1", "Save GIF to File..."),
     .gifOptions = true,
     .settingsHint =
         QT_TRANSLATE_NOOP("TForm1", "Please change output settings BEFORE gif recording"),
     .openFirst = QT_TRANSLATE_NOOP("TForm1", "Open video file at first!"),
     .emptyMessage = QT_TRANSLATE_NOOP(
         "TForm1", "GIF is empty. Please open video file, then click \"Start GIF Recording\"\r\nto "
                   "create animated GIF.")},
    {.kind = PageKind::SwfToGif,
     .video = false,
     .previewGroupHeight = 411,
     .bottomRowLeft = 8,
     .previewTitle = QT_TRANSLATE_NOOP("TForm1", "Shockwave Flash (SWF) Preview"),
     .openCaption = QT_TRANSLATE_NOOP("TForm1", "Open Flash..."),
     .closeCaption = QT_TRANSLATE_NOOP("TForm1", "Close Flash"),
     .startCaption = QT_TRANSLATE_NOOP("TForm1", "Start GIF Recording"),
     .stopCaption = QT_TRANSLATE_NOOP("TForm1", "Stop GIF Recording"),
     .settingsTitle = QT_TRANSLATE_NOOP("TForm1", "GIF Settings"),
     .widthLabel = QT_TRANSLATE_NOOP("TForm1", "GIF Width:"),
     .heightLabel = QT_TRANSLATE_NOOP("TForm1", "GIF Height:"),
     .previewCaption = QT_TRANSLATE_NOOP("TForm1", "Preview GIF"),
     .saveCaption = QT_TRANSLATE_NOOP("TForm1", "Save GIF to File..."),
     .gifOptions = true,
     .settingsHint =
         QT_TRANSLATE_NOOP("TForm1", "Please change output settings BEFORE gif recording"),
     .openFirst = QT_TRANSLATE_NOOP("TForm1", "Open Shockwave Flash file file at first!"),
     .emptyMessage =
         QT_TRANSLATE_NOOP("TForm1", "GIF is empty. Please open Flash file (SWF), then click "
                                     "\"Start GIF Recording\"\r\nto create animated GIF.")},
    {.kind = PageKind::SwfToAvi,
     .video = false,
     .previewGroupHeight = 411,
     .bottomRowLeft = 8,
     .previewTitle = QT_TRANSLATE_NOOP("TForm1", "Shockwave Flash (SWF) Preview"),
     .openCaption = QT_TRANSLATE_NOOP("TForm1", "Open Flash..."),
     .closeCaption = QT_TRANSLATE_NOOP("TForm1", "Close Flash"),
     .startCaption = QT_TRANSLATE_NOOP("TForm1", "Start AVI Recording"),
     .stopCaption = QT_TRANSLATE_NOOP("TForm1", "Stop AVI Recording"),
     .settingsTitle = QT_TRANSLATE_NOOP("TForm1", "AVI Settings"),
     .widthLabel = QT_TRANSLATE_NOOP("TForm1", "AVI Width:"),
     .heightLabel = QT_TRANSLATE_NOOP("TForm1", "AVI Height:"),
     .previewCaption = QT_TRANSLATE_NOOP("TForm1", "Preview AVI"),
     .saveCaption = QT_TRANSLATE_NOOP("TForm1", "Save AVI to File..."),
     .gifOptions = false,
     .settingsHint =
         QT_TRANSLATE_NOOP("TForm1", "Please change output settings BEFORE avi recording"),
     .openFirst = QT_TRANSLATE_NOOP("TForm1", "Open Shockwave Flash file file at first!"),
     .emptyMessage = QT_TRANSLATE_NOOP(
         "TForm1", "AVI is empty. Please open Flash file (SWF), then click \"Start AVI "
                   "Recording\"\r\nto create AVI.")},
};

}  // namespace

const PageParameters& ParametersOf(PageKind kind) {
    // Precondition: kind is one of the kinds the table holds, since no range is checked.
    return kPages[static_cast<int>(kind)];
}

// Widgets are parented to the tab or its groups, and the player and timers to owner, so Qt's
// parent ownership deletes them. The dialogs and parameters are only pointed to, so they must
// outlive the page.
ConversionPage BuildConversionPage(const PageParameters& parameters, QWidget& tab, QObject& owner,
                                   TFileDialog& openDialog, TFileDialog& saveDialog) {
    using namespace page_layout;
    // Defaults such as the delay, depth and sizes come from the page's settings, not from the
    // parameter table.
    const PageSettings& settings = SettingsOf(parameters.kind);
    ConversionPage page;
    page.parameters = &parameters;
    page.tab = &tab;
    page.openDialog = &openDialog;
    page.saveDialog = &saveDialog;

    QGroupBox* group = MakeGroupBox(&tab, Text(parameters.previewTitle),
                                    QRect(8, 8, 446, parameters.previewGroupHeight));
    page.previewGroup = group;
    // The stage is the black backdrop; the source widget sits on it and is stored as page.source.
    page.stage = MakePanel(group, Qt::black, kBlackPanel);
    if (parameters.video) {
        // The white panel is placed by StageRect with 0, 0; the Flash control below is placed with
        // 1, 1.
        page.videoPanel = MakePanel(page.stage, Qt::white, StageRect(settings, 0, 0));
        // The player is owned by owner, not by the stage, and draws into the white panel.
        page.player = new TMediaPlayer(&owner);
        page.player->SetDisplay(page.videoPanel);
        page.player->SetAutoRewind(true);
        page.source = page.videoPanel;
    } else {
        // The Flash control itself is the source widget and a child of the stage.
        page.flash = new TShockwaveFlash(page.stage);
        page.flash->setGeometry(StageRect(settings, 1, 1));
        page.source = page.flash;
    }
    // The status overlay is told which kind of source it reports on.
    page.status =
        new RecordingStatus(*page.stage, parameters.video ? RecordingStatus::Source::Video
                                                          : RecordingStatus::Source::Movie);

    page.trackBar = new TTrackBar(group);
    page.trackBar->setGeometry(kTrackBar);

    const int left = parameters.bottomRowLeft;
    // The row starts at bottomRowLeft. With 16, Play is at 16, Stop at 95, Replay at 175 and the
    // record buttons at 273; with 8, each sits 8 further left.
    page.play = MakeButton(group, Text(QT_TRANSLATE_NOOP("TForm1", "Play")), QStyle::SP_MediaPlay,
                           QRect(left, kBottomRowTop, 73, kButtonHeight));
    page.stop = MakeButton(group, Text(QT_TRANSLATE_NOOP("TForm1", "Stop")), QStyle::SP_MediaStop,
                           QRect(left + 79, kBottomRowTop, 73, kButtonHeight));
    page.replay =
        MakeButton(group, Text(QT_TRANSLATE_NOOP("TForm1", "Replay")), QStyle::SP_BrowserReload,
                   QRect(left + 159, kBottomRowTop, 90, kButtonHeight));
    // Start and stop recording share this rectangle. Stop stays hidden until a recording runs.
    const QRect record(left + 257, kBottomRowTop, kRecordButtonWidth, kButtonHeight);
    page.startRecording =
        MakeButton(group, Text(parameters.startCaption), QStyle::SP_DialogYesButton, record);
    page.stopRecording =
        MakeButton(group, Text(parameters.stopCaption), QStyle::SP_DialogNoButton, record);
    page.stopRecording->hide();

    // Open and Close sit on the tab itself, outside the groups.
    page.open =
        MakeButton(&tab, Text(parameters.openCaption), QStyle::SP_DialogOpenButton, kOpenButton);
    page.close =
        MakeButton(&tab, Text(parameters.closeCaption), QStyle::SP_DialogCloseButton, kCloseButton);

    // Settings rows stand at fixed heights: delay 24, depth 50 to 68, width 98 and height 124. The
    // page-specific fields sit from 152 down.
    QGroupBox* box = MakeGroupBox(&tab, Text(parameters.settingsTitle), kSettingsGroup);
    page.settingsGroup = box;
    MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "Frame delay")),
              QRect(kLabelLeft, 24, 74, kRowHeight));
    // The delay, depth, width and height fields take their starting values from settings.
    page.delay = MakeDelayField(box, settings);
    page.delay->setGeometry(kFieldLeft, 24, kFieldWidth, kRowHeight);
    MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "ms.")), QRect(kUnitLeft, 24, 30, kRowHeight));
    MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "Color depth:")),
              QRect(kLabelLeft, 50, 120, 18));
    page.depth = MakeDepthList(box, settings, QRect(kWideLeft, 68, kWideWidth, kRowHeight));
    MakeLabel(box, Text(parameters.widthLabel), QRect(kLabelLeft, 98, 74, kRowHeight));
    page.width = MakeWidthField(box, settings);
    page.width->setGeometry(kFieldLeft, 98, kFieldWidth, kRowHeight);
    MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "pix.")), QRect(kUnitLeft, 98, 30, kRowHeight));
    MakeLabel(box, Text(parameters.heightLabel), QRect(kLabelLeft, 124, 74, kRowHeight));
    page.height = MakeHeightField(box, settings);
    page.height->setGeometry(kFieldLeft, 124, kFieldWidth, kRowHeight);
    MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "pix.")),
              QRect(kUnitLeft, 124, 30, kRowHeight));
    // Each page gets only one of the two sets of fields: a loop box, checked by default, and a
    // transparent chooser for GIF output, or a WAV picker for AVI output.
    if (parameters.gifOptions) {
        page.loop = new QCheckBox(Text(QT_TRANSLATE_NOOP("TForm1", " Loop GIF Animation")), box);
        page.loop->setGeometry(kLabelLeft, 152, kWideWidth, kRowHeight);
        page.loop->setChecked(true);
        MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "Transparent:")),
                  QRect(kLabelLeft, 178, 120, 18));
        page.transparent = new TColorComboBox(box);
        page.transparent->setGeometry(kWideLeft, 196, kWideWidth, kRowHeight + 2);
    } else {
        // The WAV row starts at 156, where the GIF pages have their loop box.
        MakeLabel(box, Text(QT_TRANSLATE_NOOP("TForm1", "Add sound (WAV) to AVI:")),
                  QRect(kLabelLeft, 156, kWideWidth, 18));
        page.soundtrack = new TFileEdit(box, Text(QT_TRANSLATE_NOOP("TForm1", "Open WAV file")),
                                        Text(QT_TRANSLATE_NOOP("TForm1", "WAV files|*.wav")));
        page.soundtrack->setGeometry(kWideLeft, 176, kWideWidth, kRowHeight + 2);
    }

    // The preview and save captions name the page's output, GIF or AVI.
    page.preview = MakeButton(&tab, Text(parameters.previewCaption),
                              QStyle::SP_FileDialogContentsView, kPreviewButton);
    page.save =
        MakeButton(&tab, Text(parameters.saveCaption), QStyle::SP_DialogSaveButton, kSaveButton);

    // The capture timer runs at the delay the page's field starts with; the position timer
    // watches the source every 10 ms for the whole run.
    page.captureTimer = new TTimer(settings.delayMs, false, &owner);
    page.positionTimer = new TTimer(10, true, &owner);
    return page;
}

}  // namespace fw
