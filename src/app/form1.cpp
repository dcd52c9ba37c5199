/*
 * Builds the main window. The fixed-size window and its four tabs come first, then the three
 * conversion pages onto their tabs, the help page, the handler wiring and the keyboard. FormCreate
 * resets the recording state last. The order matters: the design-name members (Timer1,
 * bsSkinButton6, ...) are references into the page structs, so they point at controls only after
 * BuildConversionPages has filled those structs. ConnectHandlers must therefore come after it.
 */
#include "app/form1.h"

#include "app/conversion_notice.h"
#include "app/guard.h"
#include "app/help_links.h"
#include "app/keyboard.h"
#include "gif/gif_image.h"
#include "recording/page_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

namespace fw {

namespace {
// The client size the window is fixed at and the tab widget fills.
constexpr int kClientWidth = 666;
constexpr int kClientHeight = 447;

// Every button handler runs inside RunGuarded. The button is the connection's context, so the
// connection ends with the button.
template <typename Handler>
void OnClick(QPushButton* button, Handler handler) {
    QObject::connect(button, &QPushButton::clicked, button, [handler] { RunGuarded(handler); });
}
}  // namespace

namespace {
// The AVI writer's starting frame size is a tenth of the screen's.
QSize ScreenSize() {
    // Falls back to 1024×768 when there is no primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
    return {1024, 768};
}
}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), AviWriter1(ScreenSize().width(), ScreenSize().height()) {
    // BuildWindow creates the tab sheets that BuildConversionPages dereferences, so it must run
    // first.
    BuildWindow();
    BuildConversionPages();
    BuildHelpPage();
    ConnectHandlers();
    InstallKeyboard(*this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildWindow() {
    setWindowTitle("Frameweld 1.0");
    // Fixed single border: no maximise button, the size cannot change.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // With the fixed size and no maximise hint, the window cannot be resized.
    setFixedSize(kClientWidth, kClientHeight);

    bsSkinPageControl1 = new QTabWidget(this);
    bsSkinPageControl1->setGeometry(0, 0, kClientWidth, kClientHeight);
    bsSkinPageControl1->setDocumentMode(true);
    bsSkinPageControl1->setUsesScrollButtons(false);
    // The sheets are created without a parent; addTab reparents them to the tab widget.
    bsSkinTabSheet1 = new QWidget;
    bsSkinTabSheet2 = new QWidget;
    bsSkinTabSheet3 = new QWidget;
    bsSkinTabSheet4 = new QWidget;
    bsSkinPageControl1->addTab(bsSkinTabSheet1, tr("AVI to GIF"));
    bsSkinPageControl1->addTab(bsSkinTabSheet2, tr("SWF to GIF"));
    bsSkinPageControl1->addTab(bsSkinTabSheet3, tr("SWF to AVI"));
    bsSkinPageControl1->addTab(bsSkinTabSheet4, tr("Help"));
    bsSkinPageControl1->setCurrentIndex(0);

    // On the window itself, never shown.
    Image1 = new TImage(this);
    // Placed on the window rather than on a tab; it stays hidden.
    Image1->setGeometry(456, 8, 105, 105);
}

void TForm1::BuildConversionPages() {
    // Each page gets its own open and save dialog pair. The window is passed as owner of the
    // page's timers.
    aviToGif = BuildConversionPage(ParametersOf(PageKind::AviToGif), *bsSkinTabSheet1, *this,
                                   bsSkinOpenDialog1, bsSkinSaveDialog1);
    swfToGif = BuildConversionPage(ParametersOf(PageKind::SwfToGif), *bsSkinTabSheet2, *this,
                                   bsSkinOpenDialog1x, bsSkinSaveDialog1x);
    swfToAvi = BuildConversionPage(ParametersOf(PageKind::SwfToAvi), *bsSkinTabSheet3, *this,
                                   bsSkinOpenDialog1y, bsSkinSaveDialog1y);
}

// Index 0 gives the AVI to GIF page and 1 the SWF to GIF page; any other value gives the SWF to
// AVI page.
ConversionPage& TForm1::PageAt(int index) {
    return index == 0 ? aviToGif : index == 1 ? swfToGif : swfToAvi;
}

const ConversionPage& TForm1::PageAt(int index) const {
    return index == 0 ? aviToGif : index == 1 ? swfToGif : swfToAvi;
}

void TForm1::ConnectHandlers() {
    // Each page has a capture timer (Timer1*) and a position timer (Timer2*). Both are reached
    // through references into the page structs built just before.
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2->OnTimer = [this] { Timer2Timer(); };
    Timer1x->OnTimer = [this] { Timer1xTimer(); };
    Timer2x->OnTimer = [this] { Timer2xTimer(); };
    Timer1y->OnTimer = [this] { Timer1yTimer(); };
    Timer2y->OnTimer = [this] { Timer2yTimer(); };

    bsSkinSpinEdit1->OnChange = [this] { bsSkinSpinEdit1Change(); };
    bsSkinSpinEdit1x->OnChange = [this] { bsSkinSpinEdit1xChange(); };
    bsSkinSpinEdit1y->OnChange = [this] { bsSkinSpinEdit1yChange(); };

    // AVI to GIF
    OnClick(bsSkinButton1, [this] { bsSkinButton1Click(); });
    OnClick(bsSkinButton5, [this] { bsSkinButton5Click(); });
    OnClick(bsSkinButton6, [this] { bsSkinButton6Click(); });
    OnClick(bsSkinButton7, [this] { bsSkinButton7Click(); });
    // The SWF pages have their own Replay handlers; on this page Replay reuses Play.
    OnClick(bsSkinButton8, [this] { bsSkinButton6Click(); });  // Replay does what Play does
    OnClick(bsSkinButton3, [this] { bsSkinButton3Click(); });
    OnClick(bsSkinButton2, [this] { bsSkinButton2Click(); });
    OnClick(bsSkinButton4, [this] { bsSkinButton4Click(); });
    // bsSkinButton11 and bsSkinButton4x are the SWF to GIF page's Preview and Save, wired here
    // beside the AVI page's GIF commands.
    OnClick(bsSkinButton11, [this] { bsSkinButton11Click(); });
    OnClick(bsSkinButton4x, [this] { bsSkinButton4xClick(); });
    OnClick(bsSkinButton9, [this] { bsSkinButton9Click(); });
    // The track bar reports press and release separately; the handlers act on both ends of a drag.
    bsSkinTrackBar1->OnMouseDown = [this] { bsSkinTrackBar1MouseDown(); };
    bsSkinTrackBar1->OnMouseUp = [this] { bsSkinTrackBar1MouseUp(); };
    bsSkinSpinEdit2->OnChange = [this] { bsSkinSpinEdit2Change(); };
    bsSkinSpinEdit3->OnChange = [this] { bsSkinSpinEdit3Change(); };

    // SWF to GIF
    OnClick(bsSkinButton1x, [this] { bsSkinButton1xClick(); });
    OnClick(bsSkinButton5x, [this] { bsSkinButton5xClick(); });
    OnClick(bsSkinButton6x, [this] { bsSkinButton6xClick(); });
    OnClick(bsSkinButton7x, [this] { bsSkinButton7xClick(); });
    OnClick(bsSkinButton8x, [this] { bsSkinButton8xClick(); });
    OnClick(bsSkinButton3x, [this] { bsSkinButton3xClick(); });
    OnClick(bsSkinButton9x, [this] { bsSkinButton9xClick(); });
    bsSkinTrackBar1x->OnMouseDown = [this] { bsSkinTrackBar1xMouseDown(); };
    bsSkinTrackBar1x->OnMouseUp = [this] { bsSkinTrackBar1xMouseUp(); };
    bsSkinSpinEdit2x->OnChange = [this] { bsSkinSpinEdit2xChange(); };
    bsSkinSpinEdit3x->OnChange = [this] { bsSkinSpinEdit3xChange(); };

    // SWF to AVI
    OnClick(bsSkinButton1y, [this] { bsSkinButton1yClick(); });
    OnClick(bsSkinButton5y, [this] { bsSkinButton5yClick(); });
    OnClick(bsSkinButton20, [this] { bsSkinButton20Click(); });
    OnClick(bsSkinButton19, [this] { bsSkinButton19Click(); });
    OnClick(bsSkinButton18, [this] { bsSkinButton18Click(); });
    OnClick(bsSkinButton3y, [this] { bsSkinButton3yClick(); });
    OnClick(bsSkinButton9y, [this] { bsSkinButton9yClick(); });
    OnClick(bsSkinButton4y, [this] { bsSkinButton4yClick(); });
    OnClick(bsSkinButton22, [this] { bsSkinButton22Click(); });
    bsSkinTrackBar1y->OnMouseDown = [this] { bsSkinTrackBar1yMouseDown(); };
    bsSkinTrackBar1y->OnMouseUp = [this] { bsSkinTrackBar1yMouseUp(); };
    bsSkinSpinEdit2y->OnChange = [this] { bsSkinSpinEdit2yChange(); };
    bsSkinSpinEdit3y->OnChange = [this] { bsSkinSpinEdit3yChange(); };
}

void TForm1::FormCreate() {
    // The settings hint is cleared so it shows once per run. The recording is emptied, and capture
    // is bound to the AVI page's video panel until a recording starts on another page.
    InstallConversionNotice();
    SettingsHintShown = false;
    DiscardRecording();
    BindCaptureCanvas(Panel1);
}

void TForm1::Label2Click() {
    // Opens the web link only when it parses as a valid URL; otherwise the click does nothing.
    if (const QUrl url = BuiltHelpLinks().webUrl; url.isValid()) QDesktopServices::openUrl(url);
}

void TForm1::Label6Click() {
    // The same for the mail link.
    if (const QUrl url = BuiltHelpLinks().mailUrl; url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace fw
