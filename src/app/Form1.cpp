/*
 * Builds the converter's main window as a fixed-size tab control with four pages, then wires its
 * timers, spin edits, track bar and buttons to the form's handler methods. The constructor's order
 * matters: connectHandlers dereferences widgets such as bsSkinButton1, bsSkinSpinEdit1 and
 * bsSkinTrackBar1, so the page builders must have created them first. FormCreate runs last and
 * resets the form's state. Every button click runs through RunGuarded.
 */
#include "app/Form1.h"

#include "app/Guard.h"
#include "gif/gif_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

namespace fw {

namespace {
// Client size in pixels; both setFixedSize and the tab control's geometry use it, so the tab
// control exactly covers the window.
constexpr int kClientWidth = 666;
constexpr int kClientHeight = 447;

template <typename Handler>
void OnClick(QPushButton* button, Handler handler)
{
    // Passing the button as the context object ties the connection to the button's lifetime, and
    // the handler is copied into the lambda, so it stays valid after OnClick returns.
    QObject::connect(button, &QPushButton::clicked, button, [handler] { RunGuarded(handler); });
}
}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    // The builders come before connectHandlers because it assigns callbacks to widgets they
    // create; FormCreate needs the finished window, including Panel1.
    buildWindow();
    buildAviGifPage();
    buildSwfGifPage();
    buildSwfAviPage();
    buildHelpPage();
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildWindow()
{
    setWindowTitle("Frameweld 1.0");
    // Fixed single border: no maximise button, the size cannot change.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    // Tab control at 0,0 with the full client size; document mode drops the frame around the
    // pages.
    bsSkinPageControl1 = new QTabWidget(this);
    bsSkinPageControl1->setGeometry(0, 0, kClientWidth, kClientHeight);
    bsSkinPageControl1->setDocumentMode(true);
    bsSkinPageControl1->setUsesScrollButtons(false);
    bsSkinTabSheet1 = new QWidget;
    bsSkinTabSheet2 = new QWidget;
    bsSkinTabSheet3 = new QWidget;
    bsSkinTabSheet4 = new QWidget;
    bsSkinPageControl1->addTab(bsSkinTabSheet1, "AVI to GIF");
    bsSkinPageControl1->addTab(bsSkinTabSheet2, "SWF to GIF");
    bsSkinPageControl1->addTab(bsSkinTabSheet3, "SWF to AVI");
    bsSkinPageControl1->addTab(bsSkinTabSheet4, "Help");
    bsSkinPageControl1->setCurrentIndex(0);

    // On the window itself, never shown.
    Image1 = new TImage(this);
    Image1->setGeometry(456, 8, 105, 105);

    // All six timers take the form as parent, so they are destroyed with it and their callbacks,
    // which capture this, cannot outlive the form.
    Timer1 = new TTimer(150, false, this);
    Timer2 = new TTimer(10, true, this);
    Timer1x = new TTimer(100, false, this);
    Timer2x = new TTimer(10, true, this);
    Timer1y = new TTimer(100, false, this);
    Timer2y = new TTimer(10, true, this);
}

void TForm1::connectHandlers()
{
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
    OnClick(bsSkinButton8, [this] { bsSkinButton6Click(); });  // Replay does what Play does
    OnClick(bsSkinButton3, [this] { bsSkinButton3Click(); });
    OnClick(bsSkinButton2, [this] { bsSkinButton2Click(); });
    OnClick(bsSkinButton4, [this] { bsSkinButton4Click(); });
    OnClick(bsSkinButton11, [this] { bsSkinButton11Click(); });
    OnClick(bsSkinButton4x, [this] { bsSkinButton4xClick(); });
    OnClick(bsSkinButton9, [this] { bsSkinButton9Click(); });
    bsSkinTrackBar1->OnMouseDown = [this] { bsSkinTrackBar1MouseDown(); };
    bsSkinTrackBar1->OnMouseUp = [this] { bsSkinTrackBar1MouseUp(); };
    bsSkinSpinEdit2->OnChange = [this] { bsSkinSpinEdit2Change(); };
    bsSkinSpinEdit3->OnChange = [this] { bsSkinSpinEdit3Change(); };
}

void TForm1::FormCreate()
{
    // The flag starts false, and any recording is discarded before Panel1 is bound as the capture
    // canvas.
    SettingsHintShown = false;
    discardRecording();
    bindCaptureCanvas(Panel1);
}

void TForm1::Label2Click()
{
    // The address constant is read as Latin-1 and handed to the desktop's default handler.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebAddress)));
}

void TForm1::Label6Click()
{
    // The mailto: scheme makes the desktop open its mail client for the support address.
    QDesktopServices::openUrl(QUrl(QString("mailto:") + QString::fromLatin1(kSupportMail)));
}

}  // namespace fw
