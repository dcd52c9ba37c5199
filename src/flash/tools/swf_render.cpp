// swf-render: draws an SWF movie at a chosen tick into a PNG, or scores the sample movies against
// their reference pictures.
//
//   swf-render MOVIE.swf OUT.png [--ticks N] [--size WxH]
//   swf-render --samples DIR [--out DIR]
//   swf-render MOVIE.swf --trace [--ticks N]
//   swf-render --traces DIR

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "flash/swf/reader.h"
#include "flash/tools/sample_score.h"
#include "flash/tools/trace_score.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: swf-render MOVIE.swf OUT.png [--ticks N] [--size WxH]\n"
                         "       swf-render --samples DIR [--out DIR]\n"
                         "       swf-render MOVIE.swf --trace [--ticks N]\n"
                         "       swf-render --traces DIR\n");
    // Exit code 2 marks bad arguments; main returns the same for a size that is too large.
    return 2;
}

int RunSamples(const QString& dir, const QString& out) {
    // The output folder is made before scoring because ScoreSamples saves renderings into it; an
    // empty out becomes an empty path, which saves nothing.
    if (!out.isEmpty()) std::filesystem::create_directories(out.toStdString());
    const auto results = fw::ScoreSamples(dir.toStdString(), out.toStdString());
    // Only an empty case list is an error; a run with failing cases still ends with 0.
    if (results.empty()) {
        std::fprintf(stderr, "no cases in %s/MANIFEST.tsv\n", qPrintable(dir));
        return 1;
    }
    int passes = 0;
    std::printf("%-42s %-22s %7s  %s\n", "case", "picture", "score", "pass");
    for (const auto& r : results) {
        if (r.Passed()) ++passes;
        // The score is printed as a percentage, so 0.9612 shows as ' 96.12%'; the error, if any,
        // follows after two spaces.
        std::printf("%-42s %-22s %6.2f%%  %s%s%s\n", qPrintable(r.sample.name),
                    qPrintable(r.sample.picture), r.score * 100.0, r.Passed() ? "yes" : "no",
                    r.error.isEmpty() ? "" : "  ", qPrintable(r.error));
    }
    std::printf("passes: %d of %zu\n", passes, results.size());
    return 0;
}

int RunTraces(const QString& dir) {
    const auto results = fw::ScoreTraces(dir.toStdString());
    if (results.empty()) {
        std::fprintf(stderr, "no cases in %s/MANIFEST.tsv\n", qPrintable(dir));
        return 1;
    }
    int passes = 0;
    std::printf("%-48s %-4s  %s\n", "case", "pass", "first differing line");
    for (const auto& r : results) {
        if (r.passed) ++passes;
        std::string diff;
        // An error is shown in place of a diff; a failing case shows its 1-based line and both
        // sides cut to 60 characters; a passing case shows nothing.
        if (!r.error.empty())
            diff = r.error;
        else if (!r.passed)
            diff = std::to_string(r.firstDifference) + ": expected \"" + r.expected.substr(0, 60) +
                   "\" got \"" + r.actual.substr(0, 60) + "\"";
        std::printf("%-48s %-4s  %s\n", r.sample.name.c_str(), r.passed ? "yes" : "no",
                    diff.c_str());
    }
    std::printf("passes: %d of %zu\n", passes, results.size());
    return 0;
}

int RunTrace(const QStringList& args) {
    int ticks = 1;
    // --ticks may stand anywhere after the movie; a missing value leaves 1, and a non-numeric one
    // reads as 0 and becomes 1.
    const qsizetype at = args.indexOf(QLatin1String("--ticks"));
    if (at >= 0 && at + 1 < args.size()) ticks = std::max(1, args[at + 1].toInt());
    try {
        // The trace text goes to stdout unchanged so that it can be compared with a reference
        // output.txt.
        std::fputs(fw::RunMovieTrace(args[0].toStdString(), ticks).c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing into images needs no window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program name is dropped, so args[0] is the first user argument.
    const QStringList args = app.arguments().mid(1);
    // Modes are checked in this order: --samples, then --traces, then --trace as the second
    // argument; any other call with two or more arguments renders a PNG.
    if (args.size() >= 2 && args[0] == QLatin1String("--samples")) {
        const qsizetype outAt = args.indexOf(QLatin1String("--out"));
        return RunSamples(args[1],
                          outAt >= 0 && outAt + 1 < args.size() ? args[outAt + 1] : QString());
    }
    if (args.size() >= 2 && args[0] == QLatin1String("--traces")) return RunTraces(args[1]);
    if (args.size() >= 2 && args[1] == QLatin1String("--trace")) return RunTrace(args);
    if (args.size() < 2) return Usage();
    int ticks = 1;
    QSize size;
    // Options come in name/value pairs after MOVIE and OUT; an unknown name gives usage, and a
    // trailing name without a value is ignored.
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--ticks")) {
            ticks = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--size")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            // '640x480' gives 640 by 480; any other form leaves the size invalid, so the movie's
            // frame size is used below.
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else {
            return Usage();
        }
    }
    try {
        if (!size.isValid() || size.isEmpty()) {
            const fw::swf::Movie movie = fw::swf::ReadMovieFile(args[0].toStdString());
            // The frame size is in twips, 20 to a pixel, and is rounded up: 10010 twips give
            // (10010 + 19) / 20 = 501 pixels, with at least 1.
            size = QSize(std::max(1, (movie.frameSize.Width() + 19) / 20),
                         std::max(1, (movie.frameSize.Height() + 19) / 20));
        }
        // The check runs after either source of size and caps each side at 8192 pixels.
        if (size.width() > 8192 || size.height() > 8192) {
            std::fprintf(stderr, "size too large\n");
            return 2;
        }
        const QImage image = fw::RenderMovieAtTick(args[0].toStdString(), ticks, size);
        if (!image.save(args[1])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
