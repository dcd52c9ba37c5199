// The window by keyboard alone: Ctrl+O, Ctrl+S, Space and F1 on the page shown, the tab order of
// each page, and a name for screen readers on every control that takes the focus.
#include "flash/shockwave_flash.h"
#include "tests/app/swf_page_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace fw::test {
namespace {

class KeyboardTest : public SwfPageTest {
protected:
    KeyboardTest() {
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
    }

    void Press(QKeySequence keys) {
        // Sent to the window as the focused widget would pass it on.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keySequence(target, keys);
    }
};

TEST_F(KeyboardTest, CtrlOOpensAndCtrlSSavesOnThePageShown) {
    form.bsSkinPageControl1->setCurrentIndex(1);
    Press(QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].title, form.bsSkinOpenDialog1x.Title());

    form.bsSkinPageControl1->setCurrentIndex(2);
    Press(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_EQ(dialogs->messages.size(), 1u) << "Save AVI with nothing recorded refuses";
    EXPECT_TRUE(dialogs->messages[0].text.startsWith("AVI is empty"));

    form.bsSkinPageControl1->setCurrentIndex(3);
    Press(QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(dialogs->fileRequests.size(), 1u) << "the help page opens nothing";
}

TEST_F(KeyboardTest, SpacePlaysAndStopsF1ShowsHelp) {
    const SwfPageControls page = Page(1);
    OpenMovie(page, MakeMovie(8));
    form.bsSkinPageControl1->setCurrentIndex(1);
    form.Panel1x->Stop();
    form.Panel1x->setFocus();
    ASSERT_FALSE(form.Panel1x->Playing());
    Press(QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(form.Panel1x->Playing());
    Press(QKeySequence(Qt::Key_Space));
    EXPECT_FALSE(form.Panel1x->Playing());

    // On a focused button Space presses that button.
    form.bsSkinButton6x->setFocus();
    Press(QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(form.Panel1x->Playing());

    Press(QKeySequence(Qt::Key_F1));
    EXPECT_EQ(form.bsSkinPageControl1->currentIndex(), 3);
}

TEST_F(KeyboardTest, TabWalksEachPageFromOpenToSave) {
    struct Case {
        int page;
        QWidget* first;
        QWidget* last;
        int steps;
    };
    for (const Case c : {Case{0, form.bsSkinButton1, form.bsSkinButton4, 15},
                         Case{1, form.bsSkinButton1x, form.bsSkinButton4x, 15},
                         Case{2, form.bsSkinButton1y, form.bsSkinButton4y, 14}}) {
        SCOPED_TRACE(c.page);
        form.bsSkinPageControl1->setCurrentIndex(c.page);
        c.first->setFocus();
        QWidget* widget = c.first;
        int steps = 0;
        while (widget != c.last && steps < 40) {
            widget = widget->nextInFocusChain();
            if (widget->isVisibleTo(&form) && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
                ++steps;
        }
        EXPECT_EQ(widget, c.last);
        // The recording's Stop button is hidden until it runs, and a composite field counts each of
        // its parts; what matters is that Save comes last, after the settings.
        EXPECT_GE(steps, c.steps - 2);
    }
}

TEST_F(KeyboardTest, EveryControlThatTakesTheFocusHasAName) {
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // Drop-down lists of the combo boxes are windows of their own, named by their box.
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() ||
            widget->window() != &form)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString()
            << " in " << widget->parentWidget()->metaObject()->className();
    }
}

}  // namespace
}  // namespace fw::test
