// Frames per second of playing and drawing each sample movie (ticking it and rendering every
// frame) at its stage size and at 800x600, next to its own frame rate and next to the rate of
// plain QPainter fills of the same area in the same run. The last columns draw at 800x600 with
// no pictures kept between frames: every shape from its paths, as in a movie's first pass.
//
//   bench_flash_render [SAMPLES_DIR] [--seconds S]

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "flash/movie_renderer.h"
#include "flash/swf/reader.h"

namespace {

namespace fs = std::filesystem;

// Runs `step` until `seconds` have passed (at least 3 times); returns calls per second.
template <class Step>
double Rate(double seconds, Step&& step) {
    QElapsedTimer timer;
    timer.start();
    long long count = 0;
    while (count < 3 || timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9)) {
        step();
        ++count;
    }
    return static_cast<double>(count) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

double PlainFillRate(QSize size, double seconds) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    int shade = 0;
    return Rate(seconds, [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(QPoint(0, 0), size), QColor(shade, 128, 255 - shade));
        shade = (shade + 1) & 255;
    });
}

std::vector<fs::path> Movies(const fs::path& samples) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::path& dir : {samples, samples / "real"}) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const fs::path swf = entry.path() / "test.swf";
            if (entry.is_directory() && fs::exists(swf)) found.push_back(swf);
            for (const auto& inner : fs::directory_iterator(entry.path(), ec))
                if (inner.path().extension() == ".swf" && inner.path().filename() != "test.swf")
                    found.push_back(inner.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing into images needs no window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    fs::path samples = FRAMEWELD_SAMPLES_DIR;
    double seconds = 0.5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(0.05, std::atof(argv[++i]));
        else
            samples = arg;
    }
    const auto movies = Movies(samples);
    if (movies.empty()) {
        std::fprintf(stderr, "no movies under %s\n", samples.string().c_str());
        return 1;
    }
    std::printf("%-46s %9s %6s %9s %8s %9s | %9s %8s %9s | %9s %8s %9s\n", "movie", "stage", "rate",
                "fps", "x rate", "x fill", "fps 800", "x rate", "x fill", "drawn 800", "x rate",
                "x fill");
    for (const fs::path& path : movies) {
        std::shared_ptr<const fw::swf::Movie> movie;
        try {
            movie = std::make_shared<const fw::swf::Movie>(fw::swf::ReadMovieFile(path));
        } catch (const std::exception& e) {
            std::printf("%-46s unreadable: %s\n", path.parent_path().filename().string().c_str(),
                        e.what());
            continue;
        }
        const QSize stage(std::clamp((movie->frameSize.Width() + 19) / 20, 1, 4096),
                          std::clamp((movie->frameSize.Height() + 19) / 20, 1, 4096));
        const double rate = movie->FrameRate() > 0 ? movie->FrameRate() : 60.0;
        double fps[3], fill[3];
        const QSize sizes[3] = {stage, QSize(800, 600), QSize(800, 600)};
        for (int s = 0; s < 3; ++s) {
            fw::swf::Player player(movie);
            fw::MovieRenderer renderer(movie);
            if (s == 2) renderer.SetPictureMemory(0);
            fps[s] = Rate(seconds, [&] {
                player.Tick();
                const QImage frame = renderer.RenderFrame(player, sizes[s]);
                (void)frame;
            });
            fill[s] = PlainFillRate(sizes[s], seconds);
        }
        std::string name = path.parent_path().filename().string();
        if (path.filename() != "test.swf") name += "/" + path.filename().string();
        char stageText[32];
        std::snprintf(stageText, sizeof stageText, "%dx%d", stage.width(), stage.height());
        std::printf("%-46s %9s %6.1f %9.1f %8.1f %9.4f | %9.1f %8.1f %9.4f | %9.1f %8.1f %9.4f\n",
                    name.c_str(), stageText, rate, fps[0], fps[0] / rate, fps[0] / fill[0], fps[1],
                    fps[1] / rate, fps[1] / fill[1], fps[2], fps[2] / rate, fps[2] / fill[2]);
    }
    return 0;
}
