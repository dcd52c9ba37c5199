#include "cli/frame_source.h"

#include "cli/sound_file.h"
#include "cli/video_declaration.h"
#include "flash/movie_playback.h"
#include "media/video_playback.h"
#include "sound/movie_sound_recorder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fw::cli {

namespace {

class SwfSource final : public FrameSource {
public:
    explicit SwfSource(const std::string& path) {
        movie_.SetExternalClock(true);
        movie_.SetMovie(QString::fromStdString(path));  // throws swf::SwfError
        movie_.SetLoop(false);
        movie_.Stop();
        movie_.Rewind();
    }
    double FrameIntervalMs() const override { return movie_.TickIntervalMs(); }
    long long LengthMs() const override {
        return std::llround(movie_.TotalFrames() * movie_.TickIntervalMs());
    }
    QSize NaturalSize() const override {
        const swf::Rect& stage = movie_.MovieData()->frameSize;
        return {static_cast<int>(std::lround(stage.Width() / 20.0)),
                static_cast<int>(std::lround(stage.Height() / 20.0))};
    }
    std::vector<std::string> Warnings() const override { return movie_.MovieData()->warnings; }
    bool NothingRead() const override {
        const swf::Movie& movie = *movie_.MovieData();
        return !movie.warnings.empty() && movie.dictionary.empty() &&
               std::ranges::all_of(movie.root.frames, [](const swf::Frame& frame) {
                   return frame.displayTags.empty() && frame.actions.empty();
               });
    }
    void PlayFrom(long long ms) override {
        // Frames before the start are played, not jumped over, so their actions run as they would.
        movie_.Play();
        while (ms > 0 && movie_.Playing()) {
            const int step = static_cast<int>(std::min<long long>(ms, 1'000'000));
            movie_.AdvanceBy(step);
            ms -= step;
        }
    }
    void Advance(int ms) override { movie_.AdvanceBy(ms); }
    bool Playing() const override { return movie_.Playing(); }
    bool Endless() const override { return movie_.TotalFrames() == 1; }
    QImage Picture(QSize size) override {
        // The control shows the whole stage in its own shape; a size of another shape is drawn
        // in the stage's shape and stretched, as asked.
        const QSize stage = NaturalSize();
        if (!stage.isValid() || stage.isEmpty()) return movie_.RenderFrame(size);
        const QSize drawn = stage.scaled(size, Qt::KeepAspectRatioByExpanding);
        if (std::abs(drawn.width() - size.width()) <= 1 &&
            std::abs(drawn.height() - size.height()) <= 1)
            return movie_.RenderFrame(size);
        return movie_.RenderFrame(drawn).scaled(size, Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
    }

    void RecordSound(long long endMs) override {
        const swf::Player* player = movie_.GetPlayer();
        if (!player) return;
        sound_ =
            std::make_unique<sound::MovieSoundRecorder>(*player, movie_.TickIntervalMs(), endMs);
        movie_.SetStepObserver([this](std::uint64_t ticks) {
            if (const swf::Player* p = movie_.GetPlayer()) sound_->Step(*p, ticks);
        });
    }
    long long SoundEndMs() const override { return sound_ ? sound_->FirstPlaysEndMs() : 0; }
    std::vector<std::int16_t> RecordedSound(long long fromMs, long long ms) override {
        if (!sound_) return {};
        return sound_->Render(fromMs, ms);
    }

private:
    MoviePlayback movie_;
    std::unique_ptr<sound::MovieSoundRecorder> sound_;
};

class AviSource final : public FrameSource {
public:
    explicit AviSource(const std::string& path) : path_(path) {
        video_.SetExternalClock(true);
        video_.Open(path);  // throws MediaError
        declared_ = ReadVideoDeclaration(path);
    }
    double FrameIntervalMs() const override {
        // A declared rate below the player's range is a frame longer than it plays: say so.
        if (declared_.frameRate > 0 && declared_.frameRate < 0.1)
            return 1000.0 / declared_.frameRate;
        const double rate = video_.FrameRate();
        return rate > 0 ? 1000.0 / rate : 40.0;
    }
    long long LengthMs() const override { return video_.Length(); }
    QSize NaturalSize() const override {
        // As players show it: the height kept, the width made of square pixels.
        const QSize size = video_.FrameSize();
        return {static_cast<int>(std::max(1L, std::lround(size.width() * declared_.sampleAspect))),
                size.height()};
    }
    void PlayFrom(long long ms) override {
        video_.SetPosition(static_cast<int>(std::min<long long>(ms, video_.Length())));
        video_.Play();
    }
    void Advance(int ms) override { video_.AdvanceBy(ms); }
    bool Playing() const override { return video_.Mode() == PlayerMode::ModePlaying; }
    QImage Picture(QSize size) override {
        // The video is drawn stretched into the panel, smoothly when the sizes differ. A picture
        // of the size already is handed over as it is (shared, not copied).
        const QImage& decoded = video_.CurrentFrame();
        if (decoded.size() == size && decoded.format() == QImage::Format_RGB32) return decoded;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::black);
        if (!decoded.isNull()) {
            QPainter painter(&picture);
            if (decoded.size() != size) painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(picture.rect(), decoded);
        }
        return picture;
    }

    // The video's own sound over the range, when it has one.
    std::vector<std::int16_t> RecordedSound(long long fromMs, long long ms) override {
        SoundRequest request{44100, 2, fromMs, ms};
        request.required = false;
        try {
            return DecodeSoundFile(path_, request, "the sound of").samples;
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(std::string(e.what()) +
                                     " (give --sound none to leave it out)");
        }
    }

private:
    std::string path_;
    VideoPlayback video_;
    VideoDeclaration declared_;
};

}  // namespace

std::unique_ptr<FrameSource> OpenSource(SourceKind kind, const std::string& path) {
    if (kind == SourceKind::Avi) return std::make_unique<AviSource>(path);
    try {
        return std::make_unique<SwfSource>(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The reader says what is wrong; the user needs to know with which file.
        const std::string what = e.what();
        if (what.find(path) != std::string::npos) throw;
        throw std::runtime_error("\"" + path + "\": " + what);
    }
}

}  // namespace fw::cli
