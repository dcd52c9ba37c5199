#include "cli/converter.h"

#include "app/bridge/bitmap_image.h"
#include "cli/frame_sink.h"
#include "cli/frame_source.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace fw::cli {

namespace {
long long ToMs(const SourcePoint& point, const FrameSource& source) {
    if (!point.isFrame) return point.value;
    return std::llround(static_cast<double>(point.value) * source.FrameIntervalMs());
}
}  // namespace

ConvertSummary Convert(const ConvertOptions& options, const ProgressFn& progress) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.input, error))
        throw std::runtime_error("input \"" + options.input + "\" does not exist or is not a file");
    CheckOutputPlace(options);
    // The sink first: it refuses what it cannot use (a soundtrack) before any playing.
    auto sink = MakeSink(options);
    auto source = OpenSource(options.source, options.input);
    const QSize defaults = source->DefaultSize();
    const QSize size(options.width.value_or(defaults.width()),
                     options.height.value_or(defaults.height()));

    const long long startMs = options.start ? ToMs(*options.start, *source) : 0;
    // Without an end the source's own length ends the recording; an SWF may play past it (frame
    // actions), so a given end is honoured there, while a video ends with its pictures.
    long long endMs = source->LengthMs();
    if (options.end) {
        const long long asked = ToMs(*options.end, *source);
        endMs = options.source == SourceKind::Swf ? asked : std::min(asked, endMs);
    }
    if (startMs >= endMs)
        throw std::runtime_error("nothing to record: the range starts at " +
                                 std::to_string(startMs) + " ms and the source ends at " +
                                 std::to_string(endMs) + " ms");

    FrameSettings settings{options.delayMs, options.transparent, options.depthIndex};
    ConvertSummary summary;
    summary.size = size;

    // An AVI without a WAV soundtrack takes the movie's own sound over the recorded range (the
    // last frame shows for a frame delay past the range's end).
    const bool movieSound =
        options.outputKind == OutputKind::Avi && options.wav.empty() && options.movieSound;
    if (movieSound) source->RecordSound(endMs + options.delayMs);

    // A frame at the start, then one every frame delay of source time, while the source plays and
    // the range lasts; the frame the source halts on is recorded once.
    source->PlayFrom(startMs);
    long long t = startMs;
    while (true) {
        sink->Append(*ImageToBitmap(source->Picture(size)), settings);
        ++summary.frames;
        if (progress) progress(summary.frames, t, endMs);
        if (!source->Playing() || t + options.delayMs >= endMs) break;
        source->Advance(options.delayMs);
        t += options.delayMs;
    }
    summary.sourceMs = t + options.delayMs - startMs;
    if (movieSound)
        sink->SetSoundtrack(source->RecordedSound(startMs, static_cast<long long>(summary.frames) *
                                                               options.delayMs));
    if (!options.end && source->Endless())
        summary.note = "the movie's main timeline has a single frame and its animation plays in "
                       "sprites without "
                       "an end: give --end (for example --end 5s) to record it";
    summary.bytes = sink->Commit();
    return summary;
}

}  // namespace fw::cli
