#include "cli/converter.h"

#include "app/bridge/bitmap_image.h"
#include "cli/frame_sink.h"
#include "cli/frame_source.h"
#include "cli/interruption.h"
#include "cli/memory_budget.h"
#include "cli/output_size.h"
#include "gif/message_texts.h"
#include "platform/atomic_output_file.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace fw::cli {

namespace {

// Timing no real source has: a damaged or hostile header, not a recording to make.
constexpr double kLongestFrameMs = 3600.0 * 1000.0;
constexpr long long kLongestRangeMs = 24LL * 3600 * 1000;
// How long a movie's sound may go on being recorded past the movie's end.
constexpr long long kLongestSoundTailMs = 10LL * 60 * 1000;

long long ToMs(const SourcePoint& point, const FrameSource& source) {
    if (!point.isFrame) return point.value;
    return std::llround(static_cast<double>(point.value) * source.FrameIntervalMs());
}

std::string Hours(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f hours", ms / 3'600'000.0);
    return text;
}

ConvertSummary Record(const ConvertOptions& options, const ProgressFn& progress,
                      const WarnFn& warn) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.input, error))
        throw std::runtime_error("input \"" + options.input + "\" does not exist or is not a file");
    CheckOutputPlace(options);
    // What a killed run left for this target goes before ours is made.
    for (const auto& stale :
         RemoveStaleTemporaries(std::filesystem::path(options.output).has_filename()
                                    ? std::filesystem::path(options.output)
                                    : std::filesystem::path(options.output).parent_path()))
        if (warn) warn("removed \"" + stale.string() + "\", left by a run that did not finish");
    // The sink first: it refuses what it cannot use (a soundtrack) before any playing.
    auto sink = MakeSink(options);
    auto source = OpenSource(options.source, options.input);
    const std::string named = "\"" + options.input + "\": ";
    const auto warnings = source->Warnings();
    if (warn)
        for (const std::string& warning : warnings) warn(named + warning);
    if (source->NothingRead())
        throw std::runtime_error(named + "nothing of the movie could be read (" +
                                 std::to_string(warnings.size()) + " damaged parts)");

    QSize size;
    try {
        size = OutputSize(source->NaturalSize(), options);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(named + e.what());
    }
    const std::uint64_t budget =
        options.memoryBudget ? options.memoryBudget : DefaultMemoryBudget();
    try {
        CheckFrameFits(size, budget);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(named + e.what());
    }

    if (source->FrameIntervalMs() > kLongestFrameMs)
        throw std::runtime_error(named + "a frame lasts " + Hours(source->FrameIntervalMs()) +
                                 "; timing like that cannot be real (a damaged header?)");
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
    if (endMs - startMs > kLongestRangeMs)
        throw std::runtime_error(named + "the range to record lasts " +
                                 Hours(double(endMs - startMs)) +
                                 ", more than a day; give --end to record a part of it");

    FrameSettings settings{options.delayMs, options.transparent, options.depthIndex};
    ConvertSummary summary;
    summary.size = size;
    // What drawing the next frame needs stays free; the recorded frames get the rest.
    const std::uint64_t forFrames = budget - FrameWorkingBytes(size);

    // An AVI without a WAV soundtrack takes the movie's own sound over the recorded range (the
    // last frame shows for a frame delay past the range's end).
    const bool movieSound =
        TakesSoundtrack(options.outputKind) && options.wav.empty() && options.movieSound;
    // Without a given end, the sound started in the range plays through once (a one-frame movie
    // with a song): the recording goes on with the movie's picture until it has.
    const long long soundTailMs = movieSound && !options.end ? kLongestSoundTailMs : 0;
    if (movieSound) source->RecordSound(endMs + options.delayMs + soundTailMs);

    // A frame at the start, then one every frame delay of source time, while the source plays and
    // the range lasts; the frame the source halts on is recorded once.
    source->PlayFrom(startMs);
    long long t = startMs;
    std::uint64_t lastFrameBytes = 0;
    while (true) {
        ThrowIfInterrupted();
        const std::uint64_t before = sink->HeldBytes();
        sink->Append(ImageToBitmap(source->Picture(size)), settings);
        // Frames may be packed as later ones arrive, so what is held can also shrink.
        lastFrameBytes = std::max(sink->HeldBytes(), before) - before;
        ++summary.frames;
        if (progress) progress(summary.frames, t, std::max(t, endMs));
        if (!source->Playing() || t + options.delayMs >= endMs) {
            const long long soundEnd = std::min(source->SoundEndMs(), endMs + soundTailMs);
            if (soundTailMs == 0 || t + options.delayMs >= soundEnd) break;
        }
        if (BudgetReached(sink->HeldBytes(), lastFrameBytes, forFrames)) {
            summary.cut = true;
            break;
        }
        source->Advance(options.delayMs);
        t += options.delayMs;
    }
    summary.sourceMs = t + options.delayMs - startMs;
    if (movieSound)
        sink->SetSoundtrack(source->RecordedSound(startMs, static_cast<long long>(summary.frames) *
                                                               options.delayMs));
    if (summary.cut)
        summary.note = BudgetEndText(summary.frames, summary.sourceMs, budget) +
                       "; the frames so far are written (give --memory, a smaller size or --end)";
    else if (!options.end && source->Endless())
        summary.note = "the movie's main timeline has a single frame and its animation plays in "
                       "sprites without "
                       "an end: give --end (for example --end 5s) to record it";
    summary.bytes = sink->Commit();
    return summary;
}

}  // namespace

ConvertSummary Convert(const ConvertOptions& options, const ProgressFn& progress,
                       const WarnFn& warn) {
    try {
        return Record(options, progress, warn);
    } catch (const EInvalidGraphicOperation& e) {
        // The GIF coder raises its texts in Russian: said in the user's language, with the file.
        throw EInvalidGraphicOperation("\"" + options.output +
                                       "\": " + UserMessageText(e.Message()));
    }
}

}  // namespace fw::cli
