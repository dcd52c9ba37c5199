#pragma once
// TForm2: the modal preview window. It plays the animation handed to its animator and offers
// Play, Stop, Replay and Close. The caller sets the caption, the animator's Loop and Image, and
// then shows the window modally.

#include <QDialog>

class QFrame;
class QPushButton;

namespace fw {

class TGIFAnimator;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the window and returns when it closes.
    int ShowModal();

    // Selects the first frame, paused: every preview opens on it.
    void FormShow();
    void bsSkinButton20Click();  // Play
    void bsSkinButton19Click();  // Stop
    void bsSkinButton18Click();  // Replay
    void bsSkinButton5yClick();  // Close

    // Components, owned by the window.
    QFrame* Panel1 = nullptr;
    TGIFAnimator* GIFAnimator1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* bsSkinButton20 = nullptr;
    QPushButton* bsSkinButton19 = nullptr;
    QPushButton* bsSkinButton18 = nullptr;
    QPushButton* bsSkinButton5y = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace fw
