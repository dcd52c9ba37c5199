/*
 * Builds a fixed-size preview dialog with a sunken upper panel holding the GIF animator and a
 * lower strip of four buttons. The buttons are wired to Play, Stop, Replay and Close handlers,
 * which drive the animator. ShowModal centres the window on the primary screen and runs it
 * modally. Each non-spontaneous show puts the animator back on frame 0, and Close empties the
 * animator's image before closing.
 */
#include "preview/form2.h"

#include "preview/gif_animator.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

namespace fw {

namespace {

constexpr int kClientWidth = 433;
constexpr int kClientHeight = 365;
// Height of the button strip at the bottom; the upper panel takes the remaining 365 - 41 = 324
// pixels.
constexpr int kStripHeight = 41;

QPushButton* MakeButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap glyph,
                        const QRect& place) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    button->setGeometry(place);
    // Buttons never take keyboard focus, so a click leaves focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    return button;
}

}  // namespace

// With CustomizeWindowHint, only the listed hints apply: a title bar, a system menu and a minimise
// button, and no maximise button.
TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint) {
    setWindowTitle(tr("Preview"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight - kStripHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setAutoFillBackground(true);

    GIFAnimator1 = new TGIFAnimator(Panel1);
    // contentsRect excludes the panel's 2-pixel sunken border, so the animator fills the panel
    // inside it.
    GIFAnimator1->setGeometry(Panel1->contentsRect());
    GIFAnimator1->SetCenter(true);

    Panel2 = new QFrame(this);
    Panel2->setGeometry(0, kClientHeight - kStripHeight, kClientWidth, kStripHeight);

    bsSkinButton20 = MakeButton(Panel2, tr("Play"), QStyle::SP_MediaPlay, {5, 5, 73, 31});
    bsSkinButton19 = MakeButton(Panel2, tr("Stop"), QStyle::SP_MediaStop, {85, 5, 73, 31});
    bsSkinButton18 = MakeButton(Panel2, tr("Replay"), QStyle::SP_BrowserReload, {165, 5, 90, 31});
    bsSkinButton5y =
        MakeButton(Panel2, tr("Close"), QStyle::SP_DialogCloseButton, {330, 5, 95, 31});
    setTabOrder(bsSkinButton20, bsSkinButton19);
    setTabOrder(bsSkinButton19, bsSkinButton18);
    setTabOrder(bsSkinButton18, bsSkinButton5y);

    connect(bsSkinButton20, &QPushButton::clicked, this, &TForm2::bsSkinButton20Click);
    connect(bsSkinButton19, &QPushButton::clicked, this, &TForm2::bsSkinButton19Click);
    connect(bsSkinButton18, &QPushButton::clicked, this, &TForm2::bsSkinButton18Click);
    connect(bsSkinButton5y, &QPushButton::clicked, this, &TForm2::bsSkinButton5yClick);
}

TForm2::~TForm2() = default;

int TForm2::ShowModal() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, an available area centred at (960, 520) puts this 433 by 365 window at
        // (744, 338).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window system's (restoring a minimised window): the form was
    // not shown anew and goes on where it was.
    if (!event->spontaneous()) FormShow();
}

void TForm2::FormShow() {
    GIFAnimator1->SetFrameIndex(0);
}

void TForm2::bsSkinButton20Click() {
    GIFAnimator1->SetAnimate(true);
}

void TForm2::bsSkinButton19Click() {
    GIFAnimator1->SetAnimate(false);
}

void TForm2::bsSkinButton18Click() {
    GIFAnimator1->SetAnimate(false);
    // Stopping first and starting again after the index change arms the timer afresh with frame
    // 0's delay, even when frame 0 was already showing and SetFrameIndex did nothing.
    GIFAnimator1->SetFrameIndex(0);
    GIFAnimator1->SetAnimate(true);
}

void TForm2::bsSkinButton5yClick() {
    GIFAnimator1->SetAnimate(false);
    // Emptying the animator's copy releases its frames before the window closes; the animator sees
    // the change at once and shows nothing.
    GIFAnimator1->Image().Clear();
    close();
}

}  // namespace fw
