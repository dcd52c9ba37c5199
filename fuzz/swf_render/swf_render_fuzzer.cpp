// Any byte string that reads as a movie plays and draws: a few frames at a small size, at high
// and at low quality, with no crash, no leak and bounded memory.
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "flash/movie_renderer.h"
#include "flash/swf/error.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Texts need Qt's font database, which needs an application; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<const fw::swf::Movie> movie;
    try {
        movie = std::make_shared<const fw::swf::Movie>(
            fw::swf::ReadMovie(std::span<const std::uint8_t>(data, size)));
    } catch (const fw::swf::SwfError&) {
        return 0;
    }
    fw::swf::Player player(movie);
    fw::MovieRenderer renderer(movie);
    const QSize frameSize(96, 72);
    for (int tick = 0; tick < 4; ++tick) {
        renderer.SetQuality(tick % 2 == 0 ? fw::RenderQuality::High : fw::RenderQuality::Low);
        const QImage frame = renderer.RenderFrame(player, frameSize);
        volatile QRgb corner = frame.isNull() ? 0 : frame.pixel(0, 0);
        (void)corner;
        player.Tick();
    }
    return 0;
}
