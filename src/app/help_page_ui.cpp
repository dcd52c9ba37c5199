// The help page: the usage text and the two links.
#include "app/form1.h"
#include "app/guard.h"
#include "app/help_links.h"
#include "app/page_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace fw {

namespace {

// The help text, one entry per memo line. QT_TRANSLATE_NOOP only marks an entry for extraction in
// the TForm1 context, and HelpText translates it. Empty entries are blank lines. A sentence split
// across two entries ends up on two lines, because entries are joined with newlines.
const char* const kHelpLines[] = {
    "Frameweld",
    "",
    QT_TRANSLATE_NOOP("TForm1", "This is a software to help you convert SWF flash files and AVI "
                                "video to animated GIF picture "
                                "file; also "
                                "convert SWF files to "),
    QT_TRANSLATE_NOOP(
        "TForm1",
        "AVI. You can change output settings for gif and avi files: frame rate, width and height, "
        "color depth etc."),
    "",
    QT_TRANSLATE_NOOP("TForm1", "Step to step:"),
    "",
    QT_TRANSLATE_NOOP("TForm1", "Convert AVI to GIF: "),
    QT_TRANSLATE_NOOP("TForm1", "1. [Open] the video file"),
    QT_TRANSLATE_NOOP("TForm1", "2. Change output setting (before GIF recording!)"),
    QT_TRANSLATE_NOOP("TForm1", "3. Click [Start GIF Recording] to begin converting. Or you can "
                                "convert just a part of video: "
                                "click [Play], "
                                "wait... then [Start GIF "),
    QT_TRANSLATE_NOOP("TForm1", "Recording],  wait... then [Stop GIF Recording]"),
    QT_TRANSLATE_NOOP("TForm1",
                      "4. When the convertion is finished click [Preview GIF] to see result"),
    QT_TRANSLATE_NOOP("TForm1",
                      "5. Click [Save GIF to File] to output animated GIF to hard drive "),
    "",
    QT_TRANSLATE_NOOP("TForm1", "Convert SWF to GIF: "),
    QT_TRANSLATE_NOOP("TForm1", "1. [Open] the shockwave flash file"),
    QT_TRANSLATE_NOOP("TForm1", "2. Change output setting (before GIF recording!)"),
    QT_TRANSLATE_NOOP("TForm1", "3. Click [Start GIF Recording] to begin converting. Or you can "
                                "convert just a part of flash: "
                                "click [Play], "
                                "wait... then [Start GIF "),
    QT_TRANSLATE_NOOP("TForm1", "Recording],  wait... then [Stop GIF Recording]"),
    QT_TRANSLATE_NOOP("TForm1",
                      "4. When the convertion is finished click [Preview GIF] to see result"),
    QT_TRANSLATE_NOOP("TForm1",
                      "5. Click [Save GIF to File] to output animated GIF to hard drive "),
    "",
    QT_TRANSLATE_NOOP("TForm1", "Convert SWF to AVI: "),
    QT_TRANSLATE_NOOP("TForm1", "1. [Open] the shockwave flash file"),
    QT_TRANSLATE_NOOP("TForm1", "2. Change output setting (before AVI recording!)"),
    QT_TRANSLATE_NOOP("TForm1", "3. Click [Start AVI Recording] to begin converting. Or you can "
                                "convert just a part of flash: "
                                "click [Play], "
                                "wait... then [Start AVI "),
    QT_TRANSLATE_NOOP("TForm1", "Recording],  wait... then [Stop GIF Recording]"),
    QT_TRANSLATE_NOOP("TForm1",
                      "4. When the convertion is finished click [Preview AVI] to see result"),
    QT_TRANSLATE_NOOP("TForm1", "5. Click [Save AVI to File] to output video to hard drive "),
};

// A label that acts on a click, as the two links do.
class LinkLabel : public QLabel {
public:
    // Drawn like a link, with underlined blue text and a pointing-hand cursor. The click action is
    // stored for mouseReleaseEvent.
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts only when the left button is released inside the label, so a press that is dragged off
    // the label does nothing. The action runs under RunGuarded, so an exception from it is
    // reported in an error box.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            RunGuarded(onClick_);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

// An empty entry gives an empty QString without calling tr. Every other entry goes through
// TForm1::tr, the same context its QT_TRANSLATE_NOOP mark names, so the extracted translation is
// found.
QStringList HelpText() {
    QStringList lines;
    for (const char* line : kHelpLines) lines.append(*line ? TForm1::tr(line) : QString());
    return lines;
}

void TForm1::BuildHelpPage() {
    QWidget* page = bsSkinTabSheet4;
    // The group box and the widgets inside it use fixed pixel geometry, with no layout.
    GroupBox6 = MakeGroupBox(page, tr("Quick Help - How Does It Works?"), QRect(8, 8, 645, 321));

    bsSkinMemo1 = new QPlainTextEdit(GroupBox6);
    bsSkinMemo1->setGeometry(8, 20, 612, 292);
    bsSkinMemo1->setReadOnly(true);
    // Long lines wrap at the memo's width; only the vertical bar beside it scrolls.
    bsSkinMemo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Both of the memo's own bars are turned off. Lines wrap at the widget width, so there is
    // never a horizontal overflow to scroll.
    bsSkinMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bsSkinMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont memoFont("Arial");
    memoFont.setPixelSize(14);
    bsSkinMemo1->setFont(memoFont);
    // Entries are joined with '\n', so each one becomes its own paragraph in the memo.
    bsSkinMemo1->setPlainText(HelpText().join('\n'));

    // The memo's own scroll bar is hidden; this one at its right drives it.
    bsSkinScrollBar1 = new QScrollBar(Qt::Vertical, GroupBox6);
    bsSkinScrollBar1->setGeometry(620, 20, 17, 292);
    QScrollBar* inner = bsSkinMemo1->verticalScrollBar();
    // The outer bar mirrors the inner bar's range and value, and its own value drives the inner
    // bar back. setValue emits nothing when the value is unchanged, so the two connections do not
    // bounce back and forth without end.
    connect(inner, &QScrollBar::rangeChanged, bsSkinScrollBar1, &QScrollBar::setRange);
    connect(inner, &QScrollBar::valueChanged, bsSkinScrollBar1, &QScrollBar::setValue);
    connect(bsSkinScrollBar1, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // The text was set before these connections existed, so they carry only later changes. The
    // current range is copied once here, and the page step is set only here.
    bsSkinScrollBar1->setRange(inner->minimum(), inner->maximum());
    bsSkinScrollBar1->setPageStep(inner->pageStep());

    // The links are read once, when the page is built.
    const HelpLinks links = BuiltHelpLinks();
    Label1 = MakeLabel(page, tr("Web:"), QRect(16, 340, 60, 20));
    // webText can be empty when no web address is configured and no documentation is found. The
    // "Web:" label and this link stay visible even then, showing no text.
    Label2 = new LinkLabel(links.webText, page, [this] { Label2Click(); });
    Label2->setGeometry(80, 340, 400, 20);
    Label5 = MakeLabel(page, tr("Mail to:"), QRect(16, 364, 60, 20));
    Label6 = new LinkLabel(links.mailText, page, [this] { Label6Click(); });
    Label6->setGeometry(80, 364, 400, 20);
    // A build without a support address shows no mail link rather than one that reaches nobody.
    Label5->setVisible(!links.mailText.isEmpty());
    Label6->setVisible(!links.mailText.isEmpty());
}

}  // namespace fw
