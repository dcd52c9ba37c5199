// The window's own controls: the text-based spin edit, the colour chooser and the track bar.
#include "app/color_combo_box.h"
#include "app/spin_edit.h"
#include "app/track_bar.h"
#include "tests/app/scripted_dialogs.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

// Wraps a TSpinEdit and counts every run of its OnChange handler, recording the text the edit held
// at that moment, so tests can tell typed text from rewritten text.
struct SpinProbe {
    SpinProbe(int value, int min, int max, int step) : edit(nullptr, value, min, max, step) {
        // The handler captures this, so it updates this probe's own counters.
        edit.OnChange = [this] {
            ++changes;
            textsSeen << edit.Text();
        };
    }
    TSpinEdit edit;
    int changes = 0;
    QStringList textsSeen;
};

TEST(SpinEdit, TypedTextChangesTheValueWithinTheRange) {
    struct Case {
        const char* typed;
        int value;    // after typing
        int changes;  // change handler runs
    };
    // Each case starts from text "0", value 0, range 2..425, as the output-size fields do.
    const Case cases[] = {
        {"320", 320, 1}, {"999", 425, 1},  // the value is clamped; the text stays as typed
        {"-7", 2, 1},    {"1", 2, 1},     {"", 0, 0},  // not an integer: nothing happens
        {"-", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh probe for each case, so counts and values never carry over between cases.
        SpinProbe probe(0, 2, 425, 5);
        probe.edit.SetText(c.typed);
        EXPECT_EQ(probe.edit.Value(), c.value);
        EXPECT_EQ(probe.edit.Text(), c.typed);
        EXPECT_EQ(probe.changes, c.changes);
    }

    // The handler runs only when the clamped value changes: "1" moves 0 to 2, then "2" and "0"
    // leave it at 2.
    SpinProbe probe(0, 2, 425, 5);
    probe.edit.SetText("1");
    probe.edit.SetText("2");
    probe.edit.SetText("0");
    EXPECT_EQ(probe.changes, 1) << "1, 2 and 0 all clamp to 2: only the first is a change";
    EXPECT_EQ(probe.textsSeen, QStringList{"1"});
}

TEST(SpinEdit, TypingRefusesAnythingButDigitsAndMinus) {
    // Min and max both 0 mean no range, as the delay probe below shows, so a typed 25 is kept
    // unclamped.
    SpinProbe probe(150, 0, 0, 1);
    probe.edit.show();
    // Selecting all first makes the typed keys replace the starting "150" instead of adding to it.
    probe.edit.Editor()->selectAll();
    // Each letter key is refused on its own, leaving only the digits "25".
    QTest::keyClicks(probe.edit.Editor(), "2a5x");
    EXPECT_EQ(probe.edit.Text(), "25");
    EXPECT_EQ(probe.edit.Value(), 25);
    QTest::keyClicks(probe.edit.Editor(), "-");
    EXPECT_EQ(probe.edit.Text(), "25-") << "a minus sign is accepted while typing";
    EXPECT_EQ(probe.edit.Value(), 25) << "but the text is no integer";
    probe.edit.SetText("1.5");
    EXPECT_EQ(probe.edit.Text(), "25-") << "text with other characters is refused as a whole";
}

TEST(SpinEdit, StepsAndProgramSetsRewriteTheText) {
    SpinProbe probe(0, 2, 425, 5);
    // Starting from 0 with step 5: up gives 5, and down from 5 gives 0, which clamps to the
    // minimum 2.
    probe.edit.stepBy(1);
    EXPECT_EQ(probe.edit.Value(), 5);
    EXPECT_EQ(probe.edit.Text(), "5");
    probe.edit.stepBy(-1);
    EXPECT_EQ(probe.edit.Text(), "2") << "0 is below the range";
    // A program set clamps 640 to 425 and rewrites the text to match, unlike typed text, which
    // stays as typed.
    probe.edit.SetValue(640);
    EXPECT_EQ(probe.edit.Text(), "425");
    EXPECT_EQ(probe.textsSeen.last(), "425") << "the handler sees the rewritten text";
    const int before = probe.changes;
    probe.edit.SetValue(425);
    EXPECT_EQ(probe.changes, before + 1) << "a program set always runs the handler";

    // The up and down keys and the wheel step too.
    probe.edit.show();
    // The edit needs focus for the key clicks to reach it; Down then steps 425 by 5 to 420.
    probe.edit.setFocus();
    QTest::keyClick(&probe.edit, Qt::Key_Down);
    EXPECT_EQ(probe.edit.Text(), "420");
    QTest::keyClick(&probe.edit, Qt::Key_Up);
    EXPECT_EQ(probe.edit.Text(), "425");

    // No range: any value goes.
    SpinProbe delay(150, 0, 0, 1);
    delay.edit.SetValue(-20);
    EXPECT_EQ(delay.edit.Text(), "-20");
    delay.edit.SetValue(70000);
    EXPECT_EQ(delay.edit.Text(), "70000");
}

TEST(ColorChooser, FortyTwoEntriesWithSwatchesAndNames) {
    TColorComboBox chooser(nullptr);
    // 42 entries: Custom at 0, the 16 standard colours at 1 to 16, and 25 system colours at 17 to
    // 41.
    ASSERT_EQ(chooser.count(), 42);
    EXPECT_EQ(chooser.itemText(0), "Custom...");
    const std::vector<TColor> colors = chooser.EntryColors();
    const std::vector<TColor> standard = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                          clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                          clBlue,  clFuchsia, clAqua,   clWhite};
    for (size_t i = 0; i < standard.size(); ++i) EXPECT_EQ(colors[i + 1], standard[i]) << i;
    // System entries carry 0x80000000 plus their offset from entry 17, so entry 32 holds
    // 0x8000000F, the value the clBtnFace check at the end expects.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(colors[17 + static_cast<size_t>(i)], 0x80000000u + static_cast<TColor>(i)) << i;
    // Every entry, Custom included, has a swatch icon.
    for (int i = 0; i < chooser.count(); ++i) EXPECT_FALSE(chooser.itemIcon(i).isNull()) << i;

    struct NameCase {
        int index;
        const char* name;
    };
    const NameCase names[] = {
        {1, "Black"},
        {10, "Red"},
        {16, "White"},
        {17, "Scroll Bar"},
        {18, "Background"},
        {32, "Btn Face"},
        {36, "Inactive Caption Text"},
        {38, "3 D Dk Shadow"},
        {40, "Info Text"},
        {41, "Info Bk"},
    };
    for (const auto& c : names) EXPECT_EQ(chooser.itemText(c.index), c.name) << c.index;

    // A new chooser starts on Red, which is entry 10 in the names above.
    EXPECT_EQ(chooser.SelectedColor(), clRed);
    chooser.setCurrentIndex(32);
    EXPECT_EQ(chooser.SelectedColor(), clBtnFace) << "system colours are handed on as their code";
}

TEST(ColorChooser, CustomEntryAsksTheColourDialog) {
    // The scripted dialogs answer the colour dialog from colorAnswers, one answer for each
    // activation.
    ScopedScriptedDialogs scripted;
    TColorComboBox chooser(nullptr);
    chooser.setCurrentIndex(0);
    EXPECT_EQ(chooser.SelectedColor(), clBlack)
        << "custom stands for black until a colour is picked";

    scripted->colorAnswers.push_back(QColor(10, 20, 30));
    // Emitting activated stands for the user choosing the entry; setting the index alone, as
    // above, asks nothing.
    emit chooser.activated(0);
    EXPECT_EQ(chooser.SelectedColor(), RGB(10, 20, 30));

    scripted->colorAnswers.push_back(std::nullopt);  // cancelled: the custom colour stays
    emit chooser.activated(0);
    EXPECT_EQ(chooser.SelectedColor(), RGB(10, 20, 30));
}

TEST(TrackBar, ReportsPressAndRelease) {
    TTrackBar bar(nullptr);
    bar.resize(425, 20);
    bar.show();
    QStringList events;
    bar.OnMouseDown = [&] { events << QString("down %1").arg(bar.value()); };
    bar.OnMouseUp = [&] { events << QString("up %1").arg(bar.value()); };
    // The press at x = 400 on a 425-wide bar is reported before the thumb moves, so the down
    // handler sees 0 and the release sees the new value.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(400, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(400, 10));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], "down 0");
    EXPECT_TRUE(events[1].startsWith("up ")) << events[1].toStdString();
    EXPECT_GT(bar.value(), 80) << "a click on the groove moves the thumb there";
}

// Wherever the groove is clicked, ends included, the thumb goes there and is dragged; Qt's page
// stepping (which repeats while the button is held) never starts.
TEST(TrackBar, AClickAnywhereOnTheGrooveMovesTheThumbThereWithoutPaging) {
    // Shows the repeating action the slider runs while the button is held.
    struct ProbeBar : TTrackBar {
        using QAbstractSlider::repeatAction;
        using TTrackBar::TTrackBar;
    };
    ProbeBar bar(nullptr);
    bar.resize(425, 20);
    bar.show();
    for (int x = 0; x < bar.width(); ++x) {
        SCOPED_TRACE(x);
        // The thumb is put on the far side from each click, so a page step would have room to
        // start if the bar allowed one.
        bar.setValue(x < bar.width() / 2 ? 100 : 0);
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(x, 10));
        EXPECT_EQ(bar.repeatAction(), QAbstractSlider::SliderNoAction);
        EXPECT_TRUE(bar.isSliderDown());
        // x is mapped linearly onto 0 to 100, e.g. x = 212 gives 100*212/424 = 50; the value may
        // differ from that by up to 10.
        const int expected = 100 * x / (bar.width() - 1);
        EXPECT_NEAR(bar.value(), expected, 10);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(x, 10));
        // Stops at the first failing x, so one fault does not repeat across hundreds of positions.
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace fw::test
