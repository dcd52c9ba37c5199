/*
 * Installs the main window's keyboard handling in one call. Ctrl+O, Ctrl+S and Space go through
 * OnKey, which checks the shown page index and any running save before it runs the action inside
 * RunGuarded. F1 skips those checks and switches straight to the help page. Each conversion page's
 * controls are chained into a tab order, and screen-reader names are set on the shared and
 * per-page controls. The form's widgets must already exist, since every step dereferences them
 * directly.
 */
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

// Index of the help page. OnKey hands only indices 0 to 2 to PageAt and ignores this index and any
// above it.
constexpr int kHelpPage = 3;

// Whether the page's source plays.
bool SourcePlaying(const ConversionPage& page) {
    // A page with a media player answers from its mode; otherwise the flash control decides, and a
    // page with neither counts as not playing.
    if (page.player) return page.player->Mode() == PlayerMode::ModePlaying;
    return page.flash && page.flash->Playing();
}

// Links each widget to the next in the given order: {a, b, c} calls setTabOrder(a, b) and then
// setTabOrder(b, c). The first widget only opens the chain.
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
void OnKey(TForm1& form, const QKeySequence& keys,
           std::function<void(const ConversionPage&)> action) {
    // The shortcut is parented to the form, so Qt deletes it with the window. The WindowShortcut
    // context makes it fire whichever child of this window has focus.
    auto* shortcut = new QShortcut(keys, &form);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &form, [&form, action = std::move(action)] {
        const int page = form.bsSkinPageControl1->currentIndex();
        // Index -1 (no page shown), the help page and beyond all do nothing, and so does any key
        // while SaveProgress reports a save in progress.
        if (page < 0 || page >= kHelpPage || SaveProgress::Current()) return;
        // The page is looked up by index when the key is pressed, so the action always acts on the
        // page shown at that moment.
        RunGuarded([&] { action(form.PageAt(page)); });
    });
}

// From Open through the player and the settings to Save.
void TabOrder(const ConversionPage& p) {
    Chain({p.open, p.close, p.play, p.stop, p.replay, p.trackBar, p.startRecording, p.stopRecording,
           p.delay, p.depth, p.width, p.height});
    // The option check boxes differ per page and may be null. Skipping a null one keeps the chain
    // going from the height field to the next option that exists, so Preview always follows the
    // last present control.
    QWidget* last = p.height;
    for (QWidget* option : {static_cast<QWidget*>(p.loop), static_cast<QWidget*>(p.transparent),
                            static_cast<QWidget*>(p.soundtrack)}) {
        if (!option) continue;
        QWidget::setTabOrder(last, option);
        last = option;
    }
    Chain({last, p.preview, p.save});
}

void TabOrder(TForm1& f) {
    // Each conversion page is chained only within itself; no link joins one page's Save to the
    // next page's Open.
    for (const ConversionPage* page : {&f.aviToGif, &f.swfToGif, &f.swfToAvi}) TabOrder(*page);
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
    // Inner focusable parts of the file edit that have no name of their own take their tooltip, or
    // the edit's name when the tooltip is empty, so every tab stop inside it is announced.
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
          [](const ConversionPage& page) { page.open->click(); });
    OnKey(form, QKeySequence(Qt::CTRL | Qt::Key_S),
          [](const ConversionPage& page) { page.save->click(); });
    OnKey(form, QKeySequence(Qt::Key_Space), [](const ConversionPage& page) {
        // Space on a focused button or box presses that control, as it always does.
        if (auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
            focused->click();
            return;
        }
        (SourcePlaying(page) ? page.stop : page.play)->click();
    });
    // F1 is wired directly rather than through OnKey, so it also works from the help page and
    // while a save runs.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &form);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, &form,
                     [&form] { form.bsSkinPageControl1->setCurrentIndex(kHelpPage); });
    TabOrder(form);
    AccessibleNames(form);
}

}  // namespace fw
