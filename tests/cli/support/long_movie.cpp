/*
 * Writes a long SWF that interruption tests can catch mid-recording, and finds the temporaries a
 * conversion keeps beside its output, named ".NAME.<pid>-<random>.part". WaitForTemporaries polls
 * Temporaries until enough show, and TemporaryMaker reads the process id from one such name.
 */
#include "tests/cli/support/long_movie.h"

#include "tests/cli/cli_runner.h"
#include "tests/flash/support/swf_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace fw::test {

QString WriteLongMovie(const QString& path) {
    // Stage bounds are in twips, 20 per pixel: 40000 gives a 2000 px side, and the 4000 rectangle
    // gives a 200 px square.
    swftest::SwfWriter writer(10, {0, 40000, 0, 40000}, 10.0);
    writer.DefineShape(
        swftest::RectangleShape(1, {0, 4000, 0, 4000}, swftest::SolidFill({200, 0, 0, 255})));
    for (int f = 0; f < 3000; ++f) {
        if (f == 0)
            writer.PlaceNew(1, 1);
        else
            writer.Move(1, swftest::Translation(10.0 * (f % 360), 0));
        writer.ShowFrame();
    }
    const auto bytes = writer.FileBytes();
    QFile file(path);
    // Returns an empty string if the file cannot be opened or the write is short.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        return {};
    return path;
}

QStringList Temporaries(const QString& folder, const QString& target) {
    QStringList found;
    for (const QString& name : FolderEntries(folder))
        if (name.startsWith('.') && name.endsWith(".part") &&
            (target.isEmpty() || name.startsWith("." + target + ".")))
            found << name;
    return found;
}

long TemporaryMaker(const QString& name) {
    // ".NAME.<pid>-<random>.part"
    return name.section('.', -2, -2).section('-', 0, 0).toLong();
}

bool WaitForTemporaries(const QString& folder, int count, const QString& target) {
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms, so a temporary is seen soon after it appears, and gives up after 60 s.
    while (clock.elapsed() < 60000) {
        if (Temporaries(folder, target).size() >= count) return true;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace fw::test
