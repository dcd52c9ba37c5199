#pragma once
// The converter's command line: what to read, what to write and the recorder's settings, with the
// defaults of the matching page of the window.

#include "app/recorder/recorder_depths.h"
#include "codec/adaptive_palette.h"
#include "platform/colors.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fw::cli {

enum class SourceKind { Avi, Swf };
enum class OutputKind { Gif, Avi, PngFolder };
enum class PaletteKind { Adaptive, Popularity };

// A wrong command line: the message says what and how to put it right.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    int delayMs = 100;
    int depthIndex = 0;        // index into the depth list of the output's page
    std::optional<int> width;  // unset: the page's starting size
    std::optional<int> height;
    bool loop = true;
    TColor transparent = clRed;  // clNone: no transparent colour
    std::string wav;
    bool movieSound = true;  // AVI from SWF without a WAV: the movie's own sound as soundtrack
    std::optional<SourcePoint> start;
    std::optional<SourcePoint> end;
    bool quiet = false;
    // GIF: how frames get their colours, and whether only changes are stored.
    PaletteKind palette = PaletteKind::Adaptive;
    DitherMode dither = DitherMode::None;
    bool optimize = true;
};

// Result of reading the command line: either options to run or a request for the help text.
struct ParsedCommandLine {
    bool help = false;
    ConvertOptions options;
};

// Reads the arguments after the program name. Throws UsageError for anything it cannot accept;
// nothing is touched on disk.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

// Allowed output size for a source: the ranges of the page's width and height fields.
struct SizeRange {
    int maxWidth;
    int maxHeight;
};
SizeRange OutputSizeRange(SourceKind source);

}  // namespace fw::cli
