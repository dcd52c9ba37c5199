// A batch of the shared sample movies converted by one frameweld-convert run with -j 1 and with
// one job per core, in the same run: wall time of each and the ratio, which is what many jobs buy
// on this machine. Usage: bench_cli_batch [--runs N] [--end TIME] [--format F] [--jobs N]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Best wall time of `runs` runs of the batch into a fresh folder each time; negative on failure.
double Measure(const QStringList& movies, const QStringList& options, int jobs, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir out;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(FRAMEWELD_CONVERT,
                      movies + QStringList{"-o", out.path(), "-q", "-j", QString::number(jobs)} +
                          options);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return -1;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 2;
    int jobs = std::max(2, QThread::idealThreadCount());
    QString end = "3s";
    QString format = "gif";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs") runs = std::max(1, args[i + 1].toInt());
        if (args[i] == "--end") end = args[i + 1];
        if (args[i] == "--format") format = args[i + 1];
        if (args[i] == "--jobs") jobs = std::max(1, args[i + 1].toInt());
    }
    QStringList movies;
    QDirIterator it(QString(FRAMEWELD_SHARED) + "/swf-samples/real", {"*.swf"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) movies << it.next();
    movies.sort();
    if (movies.isEmpty()) {
        std::printf("no sample movies in %s/swf-samples/real\n", FRAMEWELD_SHARED);
        return 0;
    }
    const QStringList options{"--end", end, "--format", format};
    const double one = Measure(movies, options, 1, runs);
    const double many = Measure(movies, options, jobs, runs);
    std::printf("%lld movies to %s, first %s of each, best of %d runs\n",
                static_cast<long long>(movies.size()), qPrintable(format), qPrintable(end), runs);
    if (one < 0 || many < 0) {
        std::printf("a batch failed\n");
        return 1;
    }
    std::printf("-j 1   %.2f s\n-j %-3d %.2f s   ratio -j %d / -j 1 = %.2f (speed-up %.2fx)\n", one,
                jobs, many, jobs, many / one, one / many);
    return 0;
}
