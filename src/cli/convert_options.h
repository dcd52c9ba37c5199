#pragma once
// The converter's command line: what to read, what to write and the recorder's settings, with the
// defaults of the matching page of the window where they make sense without one.

#include "codec/adaptive_palette.h"
#include "platform/colors.h"
#include "recording/page_settings.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fw::cli {

enum class SourceKind { Avi, Swf };
enum class OutputKind { Gif, Avi, PngFolder, Mp4, WebM };
enum class PaletteKind { Adaptive, Popularity };

// A wrong command line: the message says what and how to put it right.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BoxSize {
    int width = 0;
    int height = 0;
};

// A point of the source: milliseconds of source time, or a source frame (from 0).
struct SourcePoint {
    bool isFrame = false;
    long long value = 0;
};

struct ConvertOptions {
    std::string input;
    std::string output;
    SourceKind source = SourceKind::Swf;
    OutputKind outputKind = OutputKind::Gif;

    // As the page of a movie into a GIF starts; ParseCommandLine starts from the matching page.
    int delayMs = SettingsOf(PageKind::SwfToGif).delayMs;
    int depthIndex = SettingsOf(PageKind::SwfToGif).converterDepthIndex;  // into the output's list
    // Unset: the source's own size. One side alone keeps the aspect ratio, both stretch.
    std::optional<int> width;
    std::optional<int> height;
    std::optional<BoxSize> fit;      // fit inside, keeping the aspect ratio
    std::uint64_t memoryBudget = 0;  // bytes; 0: DefaultMemoryBudget()
    bool loop = true;
    TColor transparent = clNone;  // clNone: no transparent colour
    std::string wav;
    bool movieSound = true;  // AVI from SWF without a WAV: the movie's own sound as soundtrack
    std::optional<SourcePoint> start;
    std::optional<SourcePoint> end;
    bool quiet = false;
    // GIF: how frames get their colours, and whether only changes are stored.
    PaletteKind palette = PaletteKind::Adaptive;
    DitherMode dither = DitherMode::None;
    bool optimize = true;
    // MP4 and WebM: the encoder's quality setting (unset: its default) and the encoder by name
    // (empty: the first of the usual ones this FFmpeg has).
    std::optional<int> crf;
    std::string encoder;
};

// Outputs that carry a soundtrack (--wav, or the movie's own sound).
bool TakesSoundtrack(OutputKind kind);

// Result of reading the command line: either options to run or a request for the help text.
struct ParsedCommandLine {
    bool help = false;
    bool version = false;
    ConvertOptions options;
};

// Reads the arguments after the program name. Throws UsageError for anything it cannot accept;
// nothing is touched on disk.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// True for an option of ParseCommandLine that is followed by a value ("--delay 100").
bool OptionTakesValue(const std::string& name);

// The text of --help.
std::string HelpText();

// The text of --version.
std::string VersionText();

}  // namespace fw::cli
