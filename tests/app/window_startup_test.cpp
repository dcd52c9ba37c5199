// The window as it starts: caption, size, pages, every control's caption, default, range and
// place, the timers, the dialogs and the help page.
#include "app/form1.h"
#include "flash/shockwave_flash.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/app/url_catcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Builds a fresh form and checks its state as the constructor leaves it; no events are processed
// first, so timers and widgets are examined before anything has run.
TEST(WindowStartup, WindowPagesAndTimers) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "Frameweld 1.0");
    EXPECT_EQ(form.size(), QSize(666, 447));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed single border";
    // A fixed window must also drop the maximise button, not just pin its minimum and maximum
    // sizes to the same value.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    // ASSERT rather than EXPECT, because the tab lookups below would go past the end if fewer than
    // four pages existed.
    ASSERT_EQ(form.bsSkinPageControl1->count(), 4);
    EXPECT_EQ(form.bsSkinPageControl1->geometry(), QRect(0, 0, 666, 447));
    EXPECT_EQ(form.bsSkinPageControl1->currentIndex(), 0);
    EXPECT_EQ(form.bsSkinPageControl1->tabText(0), "AVI to GIF");
    EXPECT_EQ(form.bsSkinPageControl1->tabText(1), "SWF to GIF");
    EXPECT_EQ(form.bsSkinPageControl1->tabText(2), "SWF to AVI");
    // The fourth page is checked by its widget, not by a caption, so only its position in the page
    // control is fixed here.
    EXPECT_EQ(form.bsSkinPageControl1->widget(3), form.bsSkinTabSheet4);

    struct TimerCase {
        const char* name;
        TTimer* timer;
        int interval;
        bool running;
    };
    // The first timer of each page starts idle with a longer interval, and the second runs at 10
    // ms from the start; Timer1's 150 matches the AVI page's delay spin below, and the others' 100
    // matches the SWF pages' delay spins.
    const TimerCase timers[] = {
        {"Timer1", form.Timer1, 150, false},   {"Timer2", form.Timer2, 10, true},
        {"Timer1x", form.Timer1x, 100, false}, {"Timer2x", form.Timer2x, 10, true},
        {"Timer1y", form.Timer1y, 100, false}, {"Timer2y", form.Timer2y, 10, true},
    };
    for (const auto& c : timers) {
        EXPECT_EQ(c.timer->Interval(), c.interval) << c.name;
        EXPECT_EQ(c.timer->Enabled(), c.running) << c.name;
        // Enabled and Running are both compared, so a timer that is flagged enabled but never
        // started fails, and so does the reverse.
        EXPECT_EQ(c.timer->Running(), c.running) << c.name;
    }

    EXPECT_FALSE(form.SettingsHintShown);
    // Capture starts from the AVI page's preview panel, which is the same panel the media player
    // draws into.
    EXPECT_EQ(form.CaptureSource, form.Panel1);
    EXPECT_EQ(form.Image1->geometry(), QRect(456, 8, 105, 105));
    EXPECT_TRUE(form.Image1->isHidden());
    EXPECT_EQ(form.Image1->Bitmap(), nullptr) << "the staging bitmap waits for the first tick";
    EXPECT_EQ(form.MediaPlayer1->Display(), form.Panel1);
    EXPECT_TRUE(form.MediaPlayer1->AutoRewind());
    // No file is loaded yet, so the player reports that it is not ready; AutoRewind makes it go
    // back to the start once it plays to the end.
    EXPECT_EQ(form.MediaPlayer1->Mode(), PlayerMode::ModeNotReady);
}

// Checks every dialog's caption and filter string, then runs one dialog through the scripted
// dialogs to see that those values reach the request.
TEST(WindowStartup, DialogTitlesAndFilters) {
    TForm1 form;
    struct DialogCase {
        TFileDialog* dialog;
        const char* title;
        const char* filter;
    };
    // Filters use the "description|pattern" form and are compared byte for byte, spaces included.
    const DialogCase dialogs[] = {
        {&form.bsSkinOpenDialog1, "Open Video", "Video files|*.avi"},
        {&form.bsSkinSaveDialog1, "Save GIF", "GIF files|*.gif"},
        {&form.bsSkinOpenDialog1x, "Open file", "Shockwave Flash files|*.swf"},
        {&form.bsSkinSaveDialog1x, "Save file", "GIF files|*.gif"},
        {&form.bsSkinOpenDialog1y, "Open Shockwave Flash", "Shockwave Flash (*.sfw) |*.swf"},
        {&form.bsSkinSaveDialog1y, "Save file", "Audio Video Interleaved (AVI)|*.avi"},
    };
    for (const auto& c : dialogs) {
        EXPECT_EQ(c.dialog->Title(), c.title);
        EXPECT_EQ(c.dialog->Filter(), c.filter);
    }

    // A dialog run goes through the installed dialogs with its title and filter.
    ScopedScriptedDialogs scripted;
    // One queued path means exactly one dialog run can succeed; each Execute takes the next answer
    // from the queue.
    scripted->fileAnswers.push_back(QString("/tmp/x.avi"));
    EXPECT_TRUE(form.bsSkinOpenDialog1.Execute());
    EXPECT_EQ(form.bsSkinOpenDialog1.FileName, "/tmp/x.avi");
    // ASSERT so that index 0 below exists.
    ASSERT_EQ(scripted->fileRequests.size(), 1u);
    EXPECT_EQ(scripted->fileRequests[0].title, "Open Video");
    EXPECT_EQ(scripted->fileRequests[0].filter, "Video files|*.avi");
    // The open dialog took the only queued answer, so the save dialog finds the queue empty and
    // returns false.
    EXPECT_FALSE(form.bsSkinSaveDialog1.Execute()) << "an empty answer queue cancels";
}

// One button's expected caption, its rectangle in its parent's coordinates, and that parent.
struct ButtonCase {
    QPushButton* button;
    const char* caption;
    QRect geometry;
    QWidget* parent;
};

TEST(WindowStartup, ButtonsOfTheConversionPages) {
    TForm1 form;
    // Play, Stop, Replay and the recording buttons all share this y inside their group box.
    const int row = 372;
    // The AVI page's row starts at x 16 and both SWF pages' rows at 8, so every button there sits
    // 8 pixels further left; each Stop Recording button has exactly the same rectangle as its
    // Start button.
    const ButtonCase buttons[] = {
        {form.bsSkinButton6, "Play", {16, row, 73, 31}, form.GroupBox1},
        {form.bsSkinButton7, "Stop", {95, row, 73, 31}, form.GroupBox1},
        {form.bsSkinButton8, "Replay", {175, row, 90, 31}, form.GroupBox1},
        {form.bsSkinButton3, "Start GIF Recording", {273, row, 168, 31}, form.GroupBox1},
        {form.bsSkinButton9, "Stop GIF Recording", {273, row, 168, 31}, form.GroupBox1},
        {form.bsSkinButton1, "Open Video...", {465, 16, 188, 31}, form.bsSkinTabSheet1},
        {form.bsSkinButton5, "Close Video", {465, 56, 188, 31}, form.bsSkinTabSheet1},
        {form.bsSkinButton2, "Preview GIF", {465, 340, 188, 31}, form.bsSkinTabSheet1},
        {form.bsSkinButton4, "Save GIF to File...", {465, 379, 188, 31}, form.bsSkinTabSheet1},
        {form.bsSkinButton6x, "Play", {8, row, 73, 31}, form.GroupBox1x},
        {form.bsSkinButton7x, "Stop", {87, row, 73, 31}, form.GroupBox1x},
        {form.bsSkinButton8x, "Replay", {167, row, 90, 31}, form.GroupBox1x},
        {form.bsSkinButton3x, "Start GIF Recording", {265, row, 168, 31}, form.GroupBox1x},
        {form.bsSkinButton9x, "Stop GIF Recording", {265, row, 168, 31}, form.GroupBox1x},
        {form.bsSkinButton1x, "Open Flash...", {465, 16, 188, 31}, form.bsSkinTabSheet2},
        {form.bsSkinButton5x, "Close Flash", {465, 56, 188, 31}, form.bsSkinTabSheet2},
        {form.bsSkinButton11, "Preview GIF", {465, 340, 188, 31}, form.bsSkinTabSheet2},
        {form.bsSkinButton4x, "Save GIF to File...", {465, 379, 188, 31}, form.bsSkinTabSheet2},
        {form.bsSkinButton20, "Play", {8, row, 73, 31}, form.GroupBox1y},
        {form.bsSkinButton19, "Stop", {87, row, 73, 31}, form.GroupBox1y},
        {form.bsSkinButton18, "Replay", {167, row, 90, 31}, form.GroupBox1y},
        {form.bsSkinButton3y, "Start AVI Recording", {265, row, 168, 31}, form.GroupBox1y},
        {form.bsSkinButton9y, "Stop AVI Recording", {265, row, 168, 31}, form.GroupBox1y},
        {form.bsSkinButton1y, "Open Flash...", {465, 16, 188, 31}, form.bsSkinTabSheet3},
        {form.bsSkinButton5y, "Close Flash", {465, 56, 188, 31}, form.bsSkinTabSheet3},
        {form.bsSkinButton22, "Preview AVI", {465, 340, 188, 31}, form.bsSkinTabSheet3},
        {form.bsSkinButton4y, "Save AVI to File...", {465, 379, 188, 31}, form.bsSkinTabSheet3},
    };
    for (const auto& c : buttons) {
        // Captions repeat across pages, so the trace gives the caption and the failing value tells
        // which page.
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->geometry(), c.geometry);
        EXPECT_EQ(c.button->parentWidget(), c.parent);
        EXPECT_FALSE(c.button->icon().isNull()) << "a picture left of the caption";
    }
    // Only the Start Recording buttons are visible at first; each Stop button waits hidden in the
    // same place.
    for (QPushButton* stop : {form.bsSkinButton9, form.bsSkinButton9x, form.bsSkinButton9y}) {
        EXPECT_TRUE(stop->isHidden());
    }
    // When shown, a stop button covers its start button.
    form.bsSkinButton9->show();
    // raise puts the Stop button above its siblings, so childAt at the shared centre returns it
    // whatever order the two were created in.
    form.bsSkinButton9->raise();
    // The start button's geometry is in GroupBox1's coordinates, which is what childAt expects,
    // since both buttons share that parent.
    EXPECT_EQ(form.GroupBox1->childAt(form.bsSkinButton3->geometry().center()), form.bsSkinButton9);
}

// For each conversion page: the preview group, its black backing panel, the preview source, the
// track bar and the settings group; then spins, combos, check boxes and colour choosers.
TEST(WindowStartup, PreviewAreasAndSettings) {
    TForm1 form;
    struct AreaCase {
        QGroupBox* group;
        const char* title;
        QRect groupRect;
        QWidget* blackPanel;
        QWidget* source;
        QRect sourceRect;
        TTrackBar* track;
        QGroupBox* settings;
        const char* settingsTitle;
    };
    // The AVI group is one pixel taller than the SWF groups; its source fills the black panel at
    // 0,0 with 425 by 318, while the SWF sources are inset by 1 on each side, giving 423 by 316.
    const AreaCase areas[] = {
        {form.GroupBox1,
         "Video (AVI) Preview",
         {8, 8, 446, 412},
         form.PanelB,
         form.Panel1,
         {0, 0, 425, 318},
         form.bsSkinTrackBar1,
         form.GroupBox2,
         "GIF Settings"},
        {form.GroupBox1x,
         "Shockwave Flash (SWF) Preview",
         {8, 8, 446, 411},
         form.PanelBx,
         form.Panel1x,
         {1, 1, 423, 316},
         form.bsSkinTrackBar1x,
         form.GroupBox4,
         "GIF Settings"},
        {form.GroupBox1y,
         "Shockwave Flash (SWF) Preview",
         {8, 8, 446, 411},
         form.PanelBy,
         form.Panel1y,
         {1, 1, 423, 316},
         form.bsSkinTrackBar1y,
         form.GroupBox5,
         "AVI Settings"},
    };
    for (const auto& c : areas) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.group->title(), c.title);
        EXPECT_EQ(c.group->geometry(), c.groupRect);
        // The black panel, track bar and settings rectangles are the same on every page, so they
        // are compared with constants rather than with case fields.
        EXPECT_EQ(c.blackPanel->geometry(), QRect(8, 19, 425, 318));
        EXPECT_EQ(c.blackPanel->palette().color(QPalette::Window), QColor(Qt::black));
        EXPECT_EQ(c.source->parentWidget(), c.blackPanel);
        EXPECT_EQ(c.source->geometry(), c.sourceRect);
        EXPECT_EQ(c.track->geometry(), QRect(8, 344, 425, 20));
        EXPECT_EQ(c.track->minimum(), 0);
        EXPECT_EQ(c.track->maximum(), 100);
        // Track bars run from 0 to 100 and start at the left end.
        EXPECT_EQ(c.track->value(), 0);
        EXPECT_EQ(c.settings->title(), c.settingsTitle);
        EXPECT_EQ(c.settings->geometry(), QRect(465, 97, 188, 232));
    }
    // Panel1 has a white background of its own inside the black panel.
    EXPECT_EQ(form.Panel1->palette().color(QPalette::Window), QColor(Qt::white));

    struct SpinCase {
        const char* name;
        TSpinEdit* edit;
        const char* text;
        int min, max, step;
    };
    // Width and height maxima follow the preview: 425 by 318 on the AVI page and 800 by 600 on
    // both SWF pages; width and height step by 5.
    const SpinCase spins[] = {
        {"delay", form.bsSkinSpinEdit1, "150", 0, 0, 1},
        {"width", form.bsSkinSpinEdit2, "0", 2, 425, 5},
        {"height", form.bsSkinSpinEdit3, "0", 2, 318, 5},
        {"delay x", form.bsSkinSpinEdit1x, "100", 0, 0, 1},
        {"width x", form.bsSkinSpinEdit2x, "0", 2, 800, 5},
        {"height x", form.bsSkinSpinEdit3x, "0", 2, 600, 5},
        {"delay y", form.bsSkinSpinEdit1y, "100", 0, 0, 1},
        {"width y", form.bsSkinSpinEdit2y, "0", 2, 800, 5},
        {"height y", form.bsSkinSpinEdit3y, "0", 2, 600, 5},
    };
    for (const auto& c : spins) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.edit->Text(), c.text);
        EXPECT_EQ(c.edit->MinValue(), c.min);
        EXPECT_EQ(c.edit->MaxValue(), c.max);
        EXPECT_EQ(c.edit->Step(), c.step);
    }

    const QStringList gifDepths = {"8 bit (256 colors)", "4 bit (16 colors)",
                                   "Black and white",    "GrayScale",
                                   "As in source file",  "Adaptive (256 colors)"};
    const QStringList aviDepths = {"24 bit (16 million colors)", "8 bit (256 colors)",
                                   "4 bit (16 colors)", "Black and white", "As in source file"};
    // Collects the item texts in index order, so comparing with the expected list checks their
    // order as well as their content.
    auto items = [](QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
        return list;
    };
    // The AVI page's GIF combo defaults to the source depth, the SWF-to-GIF combo to adaptive, and
    // the AVI output combo to 8 bit.
    EXPECT_EQ(items(form.bsSkinComboBox1), gifDepths);
    EXPECT_EQ(form.bsSkinComboBox1->currentText(), "As in source file");
    EXPECT_EQ(items(form.bsSkinComboBox1x), gifDepths);
    EXPECT_EQ(form.bsSkinComboBox1x->currentText(), "Adaptive (256 colors)");
    EXPECT_EQ(items(form.bsSkinComboBox1y), aviDepths);
    EXPECT_EQ(form.bsSkinComboBox1y->currentText(), "8 bit (256 colors)");
    // The combos are not editable, so currentText can only be one of the listed items.
    for (QComboBox* box : {form.bsSkinComboBox1, form.bsSkinComboBox1x, form.bsSkinComboBox1y})
        EXPECT_FALSE(box->isEditable());

    for (QCheckBox* loop : {form.bsSkinCheckRadioBox1, form.bsSkinCheckRadioBox1x}) {
        // The leading space is part of the caption.
        EXPECT_EQ(loop->text(), " Loop GIF Animation");
        EXPECT_TRUE(loop->isChecked());
    }
    for (TColorComboBox* chooser : {form.bsSkinColorComboBox1, form.bsSkinColorComboBox1x}) {
        // Each chooser has 42 colours, and red is selected both as the shown text and as the
        // colour value.
        EXPECT_EQ(chooser->count(), 42);
        EXPECT_EQ(chooser->currentText(), "Red");
        EXPECT_EQ(chooser->SelectedColor(), clRed);
    }
    // No file has been chosen in the file edit yet.
    EXPECT_TRUE(form.bsSkinFileEdit1->Text().isEmpty());
}

// The help page: the memo's text and layout, the separate scroll bar driving the memo, and the two
// links with what they open.
TEST(WindowStartup, HelpPageTextAndLinks) {
    TForm1 form;
    EXPECT_EQ(form.GroupBox6->title(), "Quick Help - How Does It Works?");
    EXPECT_EQ(form.GroupBox6->geometry(), QRect(8, 8, 645, 321));
    EXPECT_EQ(form.bsSkinMemo1->size(), QSize(612, 292));
    EXPECT_TRUE(form.bsSkinMemo1->isReadOnly());
    EXPECT_EQ(form.bsSkinMemo1->font().pixelSize(), 14);
    const QStringList lines = form.bsSkinMemo1->toPlainText().split('\n');
    // ASSERT because lines up to index 29 are read below.
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[0], "Frameweld");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "This is a software to help you convert SWF flash files and AVI video to "
                        "animated GIF picture "
                        "file; also convert SWF files to ");
    // The same wrapped step text appears twice, at 11 and at 27, and both copies are pinned.
    EXPECT_EQ(lines[11], "Recording],  wait... then [Stop GIF Recording]");
    EXPECT_EQ(lines[27], "Recording],  wait... then [Stop GIF Recording]");
    EXPECT_EQ(lines[29], "5. Click [Save AVI to File] to output video to hard drive ");

    // The skinned scroll bar at the memo's right scrolls it.
    form.bsSkinTabSheet4->resize(658, 420);
    // The memo only gets its real size and lays out its text once the form is shown and the help
    // page is current; processEvents then delivers the pending layout and resize events before the
    // ranges are read.
    form.show();
    form.bsSkinPageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    // With a 14-pixel font, 30 lines need more than the memo's 292 pixels, so the range must be
    // positive; with no range, setting the maximum would prove nothing.
    ASSERT_GT(form.bsSkinScrollBar1->maximum(), 0) << "30 lines do not fit in 292 pixels";
    form.bsSkinScrollBar1->setValue(form.bsSkinScrollBar1->maximum());
    // After the skinned bar is set to its maximum, the memo's own scroll bar holds the same value,
    // so the two share one range.
    EXPECT_EQ(form.bsSkinMemo1->verticalScrollBar()->value(), form.bsSkinScrollBar1->maximum());

    EXPECT_EQ(form.Label1->text(), "Web:");
    EXPECT_EQ(form.Label5->text(), "Mail to:");
    // Both link labels look like links: underlined, blue, and with a pointing-hand cursor.
    for (QLabel* link : {form.Label2, form.Label6}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }

    // Each link opens what it shows: a web address, else the documentation file, which exists; the
    // mail link only when the build names an address. The desktop's URL handlers are caught here
    // instead of a browser.
    UrlCatcher catcher;
    // Handlers for all four schemes send QDesktopServices::openUrl to the catcher's open slot, so
    // no browser or mail program is started.
    for (const char* scheme : {"https", "http", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    form.Label2Click();
    form.Label6Click();
    // The handlers are removed right after the clicks, before any assertion can end the test
    // early, so no later test inherits them.
    for (const char* scheme : {"https", "http", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    // Whether an address exists is read from the mail label's visibility; its caption label must
    // follow it, and the link text must be non-empty exactly when it is shown.
    const bool hasMail = form.Label6->isVisibleTo(&form);
    EXPECT_EQ(form.Label5->isVisibleTo(&form), hasMail);
    EXPECT_EQ(hasMail, !form.Label6->text().isEmpty());
    // ASSERT keeps the indexing below in bounds; the web link comes first because Label2 was
    // clicked first.
    ASSERT_EQ(catcher.opened.size(), hasMail ? 2 : 1);
    const QUrl web = catcher.opened[0];
    // A local-file URL means the label shows a path, which must equal the opened file's local path
    // and name an existing regular file.
    if (web.isLocalFile()) {
        EXPECT_EQ(form.Label2->text(), web.toLocalFile());
        EXPECT_TRUE(QFileInfo(web.toLocalFile()).isFile()) << web.toString().toStdString();
    } else {
        // Otherwise the label text, parsed as a URL, must equal the address that was opened.
        EXPECT_EQ(QUrl(form.Label2->text()), web);
    }
    if (hasMail) {
        EXPECT_EQ(catcher.opened[1], QUrl("mailto:" + form.Label6->text()));
    }
}

}  // namespace
}  // namespace fw::test
