#include "app/keyboard.h"

#include "app/file_edit.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/save_progress.h"
#include "flash/shockwave_flash.h"
#include "media/media_player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

#include <functional>
#include <initializer_list>

namespace fw {

namespace {

constexpr int kHelpPage = 3;

// The controls of one conversion page the keys reach.
struct KeyPage {
    QPushButton* open;
    QPushButton* save;
    QPushButton* play;
    QPushButton* stop;
    std::function<bool()> playing;
};

KeyPage KeyPageAt(TForm1& form, int page) {
    switch (page) {
    case 0:
        return {form.bsSkinButton1, form.bsSkinButton4, form.bsSkinButton6, form.bsSkinButton7,
                [&form] { return form.MediaPlayer1->Mode() == PlayerMode::ModePlaying; }};
    case 1:
        return {form.bsSkinButton1x, form.bsSkinButton4x, form.bsSkinButton6x, form.bsSkinButton7x,
                [&form] { return form.Panel1x->Playing(); }};
    default:
        return {form.bsSkinButton1y, form.bsSkinButton4y, form.bsSkinButton20, form.bsSkinButton19,
                [&form] { return form.Panel1y->Playing(); }};
    }
}

void Chain(std::initializer_list<QWidget*> widgets) {
    QWidget* before = nullptr;
    for (QWidget* widget : widgets) {
        if (before) QWidget::setTabOrder(before, widget);
        before = widget;
    }
}

void Name(QWidget* widget, const QString& name) {
    widget->setAccessibleName(name);
}

// Runs `action` on the page shown when it is a conversion page and no save is running.
void OnKey(TForm1& form, const QKeySequence& keys, std::function<void(const KeyPage&)> action) {
    auto* shortcut = new QShortcut(keys, &form);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &form, [&form, action = std::move(action)] {
        const int page = form.bsSkinPageControl1->currentIndex();
        if (page < 0 || page >= kHelpPage || SaveProgress::Current()) return;
        RunGuarded([&] { action(KeyPageAt(form, page)); });
    });
}

void TabOrder(TForm1& f) {
    Chain({f.bsSkinButton1, f.bsSkinButton5, f.bsSkinButton6, f.bsSkinButton7, f.bsSkinButton8,
           f.bsSkinTrackBar1, f.bsSkinButton3, f.bsSkinButton9, f.bsSkinSpinEdit1,
           f.bsSkinComboBox1, f.bsSkinSpinEdit2, f.bsSkinSpinEdit3, f.bsSkinCheckRadioBox1,
           f.bsSkinColorComboBox1, f.bsSkinButton2, f.bsSkinButton4});
    Chain({f.bsSkinButton1x, f.bsSkinButton5x, f.bsSkinButton6x, f.bsSkinButton7x, f.bsSkinButton8x,
           f.bsSkinTrackBar1x, f.bsSkinButton3x, f.bsSkinButton9x, f.bsSkinSpinEdit1x,
           f.bsSkinComboBox1x, f.bsSkinSpinEdit2x, f.bsSkinSpinEdit3x, f.bsSkinCheckRadioBox1x,
           f.bsSkinColorComboBox1x, f.bsSkinButton11, f.bsSkinButton4x});
    Chain({f.bsSkinButton1y, f.bsSkinButton5y, f.bsSkinButton20, f.bsSkinButton19, f.bsSkinButton18,
           f.bsSkinTrackBar1y, f.bsSkinButton3y, f.bsSkinButton9y, f.bsSkinSpinEdit1y,
           f.bsSkinComboBox1y, f.bsSkinSpinEdit2y, f.bsSkinSpinEdit3y, f.bsSkinFileEdit1,
           f.bsSkinButton22, f.bsSkinButton4y});
}

void AccessibleNames(TForm1& f) {
    Name(f.bsSkinPageControl1, TForm1::tr("Pages"));
    for (TTrackBar* bar : {f.bsSkinTrackBar1, f.bsSkinTrackBar1x, f.bsSkinTrackBar1y})
        Name(bar, TForm1::tr("Position"));
    Name(f.Panel1, TForm1::tr("Video picture"));
    Name(f.Panel1x, TForm1::tr("Movie picture"));
    Name(f.Panel1y, TForm1::tr("Movie picture"));
    for (TSpinEdit* delay : {f.bsSkinSpinEdit1, f.bsSkinSpinEdit1x, f.bsSkinSpinEdit1y})
        Name(delay, TForm1::tr("Frame delay in milliseconds"));
    for (QComboBox* depth : {f.bsSkinComboBox1, f.bsSkinComboBox1x, f.bsSkinComboBox1y})
        Name(depth, TForm1::tr("Color depth"));
    for (TSpinEdit* width : {f.bsSkinSpinEdit2, f.bsSkinSpinEdit2x})
        Name(width, TForm1::tr("GIF width in pixels"));
    for (TSpinEdit* height : {f.bsSkinSpinEdit3, f.bsSkinSpinEdit3x})
        Name(height, TForm1::tr("GIF height in pixels"));
    Name(f.bsSkinSpinEdit2y, TForm1::tr("AVI width in pixels"));
    Name(f.bsSkinSpinEdit3y, TForm1::tr("AVI height in pixels"));
    for (TColorComboBox* color : {f.bsSkinColorComboBox1, f.bsSkinColorComboBox1x})
        Name(color, TForm1::tr("Transparent color"));
    Name(f.bsSkinFileEdit1, TForm1::tr("Sound (WAV) file to add to the AVI"));
    for (QWidget* part : f.bsSkinFileEdit1->findChildren<QWidget*>())
        if (part->accessibleName().isEmpty() && part->focusPolicy() != Qt::NoFocus)
            Name(part, part->toolTip().isEmpty() ? TForm1::tr("Sound (WAV) file to add to the AVI")
                                                 : part->toolTip());
    Name(f.bsSkinMemo1, TForm1::tr("Quick help"));
    Name(f.Label2, TForm1::tr("Web address"));
    Name(f.Label6, TForm1::tr("Mail address"));
}

}  // namespace

void InstallKeyboard(TForm1& form) {
    OnKey(form, QKeySequence(Qt::CTRL | Qt::Key_O),
          [](const KeyPage& page) { page.open->click(); });
    OnKey(form, QKeySequence(Qt::CTRL | Qt::Key_S),
          [](const KeyPage& page) { page.save->click(); });
    OnKey(form, QKeySequence(Qt::Key_Space), [](const KeyPage& page) {
        // Space on a focused button or box presses that control, as it always does.
        if (auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
            focused->click();
            return;
        }
        (page.playing() ? page.stop : page.play)->click();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &form);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, &form,
                     [&form] { form.bsSkinPageControl1->setCurrentIndex(kHelpPage); });
    TabOrder(form);
    AccessibleNames(form);
}

}  // namespace fw
