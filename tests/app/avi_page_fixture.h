#pragma once
// A main window with scripted dialogs and real AVI files made by ffmpeg in a temporary folder.
// The video player runs on its outside clock, so a test moves the video on with Advance(). Tests
// reach the page's controls through its page object (`page`) and its timers' and track bar's
// handlers through the fixture, as the other pages' tests do.

#include "app/conversion_page.h"
#include "app/form1.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/media/video_fixtures.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {

class AviPageTest : public ::testing::Test {
protected:
    AviPageTest() { page.player->SetExternalClock(true); }

    // 320 x 240 MJPEG, 10 pictures per second: 20 pictures make 2 seconds.
    QString MakeClip(const QString& name = "clip.avi", QSize size = QSize(320, 240),
                     int frames = 20, QStringList codec = {"-c:v", "mjpeg", "-q:v", "3"}) {
        return MakeTestAvi(dir, name, codec, size, 10, frames);
    }

    // Answers the open dialog with `path` and clicks "Open Video...".
    void OpenVideo(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        page.open->click();
    }

    // Moves the playing video on by `ms` and lets the position timer look, as 10 ms ticks would.
    void Advance(int ms) {
        for (int done = 0; done < ms; done += 10) {
            page.player->AdvanceBy(10);
            PositionTick();
        }
    }

    // What the page's timers and its track bar call, as the window connects them.
    void CaptureTick() { form.Timer1Timer(); }
    void PositionTick() { form.Timer2Timer(); }
    void TrackBarDown() { form.bsSkinTrackBar1MouseDown(); }
    void TrackBarUp() { form.bsSkinTrackBar1MouseUp(); }

    QStringList Warnings() {
        QStringList texts;
        for (const auto& m : dialogs->messages)
            if (m.kind == MessageKind::Warning) texts << m.text;
        return texts;
    }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    TForm1 form;
    ConversionPage& page = form.aviToGif;
};

}  // namespace fw::test
