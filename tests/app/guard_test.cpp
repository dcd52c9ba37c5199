// The top-level guard: an exception escaping a handler, a timer tick or any event is shown in an
// error box and the program goes on; EAbort is silent.
#include "app/form1.h"
#include "app/guard.h"
#include "app/timer.h"
#include "codec/conversion_notice.h"
#include "platform/exceptions.h"
#include "tests/app/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace fw::test {
namespace {

// The first click throws a graphics error, which shows one Error box with its text. The second
// throws EAbort, which shows nothing. The third proves that the connection still fires.
TEST(Guard, ShowsTheMessageOfWhatEscapesAClick) {
    ScopedScriptedDialogs scripted;
    QPushButton button("x");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1) throw EInvalidGraphicOperation("Неверный размер");
        if (clicks == 2) throw EAbort();
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(scripted->messages.size(), 1u);
    EXPECT_EQ(scripted->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(scripted->messages[0].text, QString::fromUtf8("Неверный размер"));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(scripted->messages.size(), 1u) << "EAbort shows nothing";
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3) << "the button still works";
}

TEST(Guard, AConversionThatCannotGoOnShowsItsNoticeThenEndsSilently) {
    ScopedScriptedDialogs scripted;
    TForm1 form;  // the window installs the notice box
    // Set before the guarded call so the test can check that the guard puts the normal pointer
    // back after the EAbort.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    RunGuarded([] {
        ShowConversionNotice("Функция не реализована");
        throw EAbort();
    });
    ASSERT_EQ(scripted->messages.size(), 1u);
    // The notice comes through as an Information box, not as an error.
    EXPECT_EQ(scripted->messages[0].kind, MessageKind::Information);
    EXPECT_EQ(scripted->messages[0].text, QString::fromUtf8("Функция не реализована"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the normal pointer is back";
}

TEST(Guard, TimerKeepsRunningAfterATickThrows) {
    ScopedScriptedDialogs scripted;
    // A 1 ms interval, enabled; the loop waits at most 5 s for three ticks, handling events in
    // steps of up to 50 ms.
    TTimer timer(1, true);
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    };
    QElapsedTimer clock;
    clock.start();
    while (ticks < 3 && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 3);
    // Every tick throws, yet the timer stays running.
    EXPECT_TRUE(timer.Running());
    ASSERT_FALSE(scripted->messages.empty());
    EXPECT_EQ(scripted->messages[0].text, "tick failed");
}

TEST(Guard, EventHandlersAreGuardedByTheApplication) {
    // An exception from an event handler that is not wrapped anywhere else reaches the application.
    struct Throwing : QWidget {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::runtime_error("from an event");
            return QWidget::event(e);
        }
    };
    ScopedScriptedDialogs scripted;
    Throwing widget;
    QEvent event(QEvent::User);
    // Sent directly with no guard of its own, so only the application's guard can turn it into the
    // box.
    QApplication::sendEvent(&widget, &event);
    ASSERT_EQ(scripted->messages.size(), 1u);
    EXPECT_EQ(scripted->messages[0].text, "from an event");
}

// An enabled timer with an interval of 0 or below does not run; setting 20 starts it, and
// disabling it stops it but keeps the interval.
TEST(Timer, ZeroOrNegativeIntervalDoesNotFire) {
    TTimer timer(0, true);
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(-5);
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(20);
    EXPECT_TRUE(timer.Running());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Interval(), 20);
}

}  // namespace
}  // namespace fw::test
