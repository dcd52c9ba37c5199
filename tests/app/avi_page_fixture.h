#pragma once
// A main window with scripted dialogs and real AVI files made by ffmpeg in a temporary folder.
// The video player runs on its outside clock, so a test moves the video on with Advance().

#include "app/form1.h"
#include "tests/app/scripted_dialogs.h"
#include "tests/media/video_fixtures.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {

class AviPageTest : public ::testing::Test {
protected:
    AviPageTest() { form.MediaPlayer1->SetExternalClock(true); }

    // 320 x 240 MJPEG, 10 pictures per second: 20 pictures make 2 seconds.
    QString MakeClip(const QString& name = "clip.avi", QSize size = QSize(320, 240),
                     int frames = 20, QStringList codec = {"-c:v", "mjpeg", "-q:v", "3"}) {
        return MakeTestAvi(dir, name, codec, size, 10, frames);
    }

    // Answers the open dialog with `path` and clicks "Open Video...".
    void OpenVideo(const QString& path) {
        dialogs->fileAnswers.push_back(path);
        form.bsSkinButton1->click();
    }

    // Moves the playing video on by `ms` and lets the position timer look, as 10 ms ticks would.
    void Advance(int ms) {
        for (int done = 0; done < ms; done += 10) {
            form.MediaPlayer1->AdvanceBy(10);
            form.Timer2Timer();
        }
    }

    QStringList Warnings() {
        QStringList texts;
        for (const auto& m : dialogs->messages)
            if (m.kind == MessageKind::Warning) texts << m.text;
        return texts;
    }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    TForm1 form;
};

}  // namespace fw::test
