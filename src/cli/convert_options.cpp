/*
 * Turns the command line of one conversion into ConvertOptions, and also supplies the help and
 * version texts. ParseCommandLine splits the arguments into two positional paths and --name value
 * pairs, picks the source kind from the input's extension and the output kind from the output
 * path, and takes the defaults from the matching page's settings. It then applies the named
 * options in the order given, each checked by a small parser that throws UsageError with a message
 * a person can act on. Checks that span several options, --fit against --width/--height and --end
 * against --start, run last.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace fw::cli {

namespace {

// The largest width or height accepted by --width, --height and --fit.
constexpr int kMaxSideOption = 8192;

// Converted through unsigned char, because passing a negative char to std::tolower is undefined.
std::string Lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Lowercased, so "X.GIF" and "x.gif" are treated the same.
std::string Extension(const std::string& path) {
    return Lower(std::filesystem::path(path).extension().string());
}

// The whole text must be a number: "12x", "" and "+5" are rejected, and so is a value that does
// not fit in long long.
std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Both bounds are inclusive; for example "--crf 70" against 0..63 throws with the range in the
// message.
int IntegerOption(const std::string& name, const std::string& text, int low, int high) {
    const auto value = ParseInteger(text);
    if (!value || *value < low || *value > high)
        throw UsageError(name + ": \"" + text + "\" is not a whole number from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(*value);
}

// "1500", "1500ms", "1.5s" (source time) or "12f" (source frame, from 0).
SourcePoint PointOption(const std::string& name, const std::string& text) {
    // Declared to return SourcePoint only so that "return fail()" has the right type; it always
    // throws.
    const auto fail = [&]() -> SourcePoint {
        throw UsageError(
            name + ": \"" + text +
            "\" is not a point of the source; write milliseconds (1500 or 1500ms), seconds "
            "(1.5s) or a frame number (12f)");
    };
    std::string_view body = text;
    SourcePoint point;
    // "ms" must be checked before 's', because "1500ms" also ends in s.
    if (body.ends_with("ms")) {
        body.remove_suffix(2);
    } else if (body.ends_with('f')) {
        body.remove_suffix(1);
        point.isFrame = true;
    } else if (body.ends_with('s')) {
        body.remove_suffix(1);
        double seconds = 0;
        const auto* end = body.data() + body.size();
        const auto [ptr, ec] = std::from_chars(body.data(), end, seconds);
        // !(seconds >= 0) rejects both negative values and NaN. 1e9 seconds is the same limit as
        // the 1e12 ms allowed for plain numbers.
        if (body.empty() || ec != std::errc() || ptr != end || !(seconds >= 0) || seconds > 1e9)
            return fail();
        // Rounded to whole milliseconds: "1.5s" gives 1500 and "0.0004s" gives 0.
        point.value = std::llround(seconds * 1000.0);
        return point;
    }
    const auto value = ParseInteger(body);
    // Frames and milliseconds share this path; a frame count is only flagged through isFrame.
    if (!value || *value < 0 || *value > 1'000'000'000'000LL) return fail();
    point.value = *value;
    return point;
}

// Case does not matter: "ON", "Yes" and "1" all mean on.
bool OnOff(const std::string& name, const std::string& text) {
    const std::string value = Lower(text);
    if (value == "on" || value == "yes" || value == "true" || value == "1") return true;
    if (value == "off" || value == "no" || value == "false" || value == "0") return false;
    throw UsageError(name + ": \"" + text + "\" is neither on nor off");
}

// The sixteen named colours, matched before the system colours.
constexpr std::array kNamedColors{
    clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
    clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

TColor ColorOption(const std::string& name, const std::string& text) {
    const std::string value = Lower(text);
    if (value == "none") return clNone;
    // "#ff8000" gives RGB(255,128,0): each shift moves one byte down, and the cast keeps only that
    // byte. Text that is not valid hex goes on to the name lookup.
    if (value.size() == 7 && value[0] == '#') {
        unsigned rgb = 0;
        const auto [ptr, ec] = std::from_chars(value.data() + 1, value.data() + 7, rgb, 16);
        if (ec == std::errc() && ptr == value.data() + 7)
            return RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                       static_cast<uint8_t>(rgb));
    }
    // A name matches either exactly or with the "cl" prefix added, so "red" and "clred" both match
    // a colour whose name lowercases to "clred". Colours with no name never match.
    const auto matches = [&](TColor color) {
        const std::string full = Lower(std::string(ColorName(color)));
        return !full.empty() && (value == full || "cl" + value == full);
    };
    for (const TColor color : kNamedColors)
        if (matches(color)) return color;
    // System colours are clSystemColor combined with an index from 0 to kSystemColorCount - 1.
    for (int index = 0; index < kSystemColorCount; ++index)
        if (matches(clSystemColor | static_cast<TColor>(index)))
            return clSystemColor | static_cast<TColor>(index);
    throw UsageError(
        name + ": \"" + text +
        "\" is not a colour; write none, #RRGGBB or a colour name such as red or btnface");
}

// Returns the position of the chosen item in this output's depth list; AVI output has its own
// list.
int DepthOption(const std::string& name, const std::string& text, OutputKind output) {
    const auto items = DepthItems(output == OutputKind::Avi);
    const std::string value = Lower(text);
    // The text is lowercased; it is compared with the item's key as stored and with its caption
    // lowercased.
    for (size_t index = 0; index < items.size(); ++index)
        if (value == items[index].key || value == Lower(std::string(items[index].caption)))
            return static_cast<int>(index);
    // The error message lists the keys in the order of the list.
    std::string allowed;
    for (const auto& item : items) allowed += (allowed.empty() ? "" : ", ") + std::string(item.key);
    throw UsageError(name + ": \"" + text +
                     "\" is not a colour depth of this output; choose one of " + allowed);
}

// Each of these three options is refused outright for output other than GIF, before its value is
// looked at.
void GifOutputOption(ConvertOptions& o, const std::string& name, const std::string& text) {
    if (o.outputKind != OutputKind::Gif) throw UsageError(name + " applies to GIF output only");
    const std::string value = Lower(text);
    // --optimize takes any on/off word, and a bad one fails with OnOff's own message.
    if (name == "--optimize") {
        o.optimize = OnOff(name, text);
    } else if (name == "--palette" && (value == "adaptive" || value == "popularity")) {
        o.palette = value == "adaptive" ? PaletteKind::Adaptive : PaletteKind::Popularity;
    } else if (name == "--dither" && value == "none") {
        o.dither = DitherMode::None;
    } else if (name == "--dither" && value == "ordered") {
        o.dither = DitherMode::Ordered;
    } else if (name == "--dither" && value == "diffusion") {
        o.dither = DitherMode::Diffusion;
    } else {
        throw UsageError(
            name + ": \"" + text + "\" is not one of " +
            (name == "--palette" ? "adaptive, popularity" : "none, ordered, diffusion"));
    }
}

// The extension decides: a folder named x.gif is not a place for PNG frames.
OutputKind OutputKindOf(const std::string& path) {
    // A trailing slash wins over any extension, so "x.gif/" means a folder of PNG frames.
    if (path.ends_with('/')) return OutputKind::PngFolder;
    const std::string ext = Extension(path);
    if (ext == ".gif") return OutputKind::Gif;
    if (ext == ".avi") return OutputKind::Avi;
    if (ext == ".mp4") return OutputKind::Mp4;
    if (ext == ".webm") return OutputKind::WebM;
    // Reached only for unknown extensions: no extension, or a path that already exists as a
    // directory (for example "frames.v2"), means PNG frames.
    if (ext.empty() || std::filesystem::is_directory(path)) return OutputKind::PngFolder;
    throw UsageError("output \"" + path + "\": unknown extension \"" + ext +
                     "\"; write a .gif, .avi, .mp4 or .webm file, or a folder for PNG frames");
}

// "640x480" (also with X or a comma).
BoxSize BoxOption(const std::string& name, const std::string& text) {
    // Splits at the first 'x', 'X' or ',': "640x480" and "640,480" both give 640 by 480. The text
    // must contain one of these separators.
    const auto split = text.find_first_of("xX,");
    if (split != std::string::npos) {
        const auto w = ParseInteger(std::string_view(text).substr(0, split));
        const auto h = ParseInteger(std::string_view(text).substr(split + 1));
        if (w && h && *w >= 1 && *w <= kMaxSideOption && *h >= 1 && *h <= kMaxSideOption)
            return {static_cast<int>(*w), static_cast<int>(*h)};
    }
    throw UsageError(name + ": \"" + text + "\" is not a box; write WIDTHxHEIGHT, each from 1 to " +
                     std::to_string(kMaxSideOption));
}

}  // namespace

// Every option starting with "--" must be one of these, and each one takes a value. -q, -h and
// --version are handled before this list is checked.
constexpr std::array kValued{"--delay",  "--depth",   "--width",       "--height",   "--fit",
                             "--memory", "--loop",    "--transparent", "--wav",      "--start",
                             "--end",    "--palette", "--dither",      "--optimize", "--sound",
                             "--crf",    "--encoder"};

// The outputs that can carry sound, the ones where --wav and --sound are allowed.
bool TakesSoundtrack(OutputKind kind) {
    return kind == OutputKind::Avi || kind == OutputKind::Mp4 || kind == OutputKind::WebM;
}

bool OptionTakesValue(const std::string& name) {
    return std::ranges::find(kValued, name) != kValued.end();
}

// -h, --help and --version return at once, even if other arguments are wrong.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            return parsed;
        }
        if (arg == "--version") {
            parsed.version = true;
            return parsed;
        }
        if (arg == "-q" || arg == "--quiet") {
            parsed.options.quiet = true;
            continue;
        }
        // Accepts both "--name=value" and "--name value". In the second form the next argument is
        // always taken as the value, even if it starts with '-'.
        if (arg.starts_with("--")) {
            std::string name = arg;
            std::optional<std::string> value;
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            // The check looks only at the part before '='.
            if (std::ranges::find(kValued, name) == kValued.end())
                throw UsageError("unknown option \"" + name + "\" (see --help)");
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
                value = args[++i];
            }
            named.emplace_back(name, *value);
            continue;
        }
        // A lone "-" is kept as a path; any other argument that starts with '-' here is an unknown
        // option.
        if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option \"" + arg + "\" (see --help)");
        positional.push_back(arg);
    }
    // Exactly one input and one output are required.
    if (positional.size() != 2)
        throw UsageError(positional.size() < 2
                             ? "give an input and an output (see --help)"
                             : "too many arguments: give one input and one output");

    ConvertOptions& o = parsed.options;
    o.input = positional[0];
    o.output = positional[1];
    // The source kind depends only on the extension (.avi or .swf, any case); the file's contents
    // are not looked at here.
    const std::string inExt = Extension(o.input);
    if (inExt == ".avi")
        o.source = SourceKind::Avi;
    else if (inExt == ".swf")
        o.source = SourceKind::Swf;
    else
        throw UsageError("input \"" + o.input + "\": unknown extension \"" + inExt +
                         "\"; give an .avi or .swf file");
    // The output kind must be known before the loop, since the options check whether they apply to
    // it.
    o.outputKind = OutputKindOf(o.output);

    // The settings start as the matching page starts; MP4 and WebM as the AVI page.
    const bool video = o.outputKind == OutputKind::Mp4 || o.outputKind == OutputKind::WebM;
    const bool aviPage = o.outputKind == OutputKind::Avi || video;
    // Defaults are set before the options are applied, so any option given overrides them.
    const PageSettings& page = SettingsOf(PageFor(o.source == SourceKind::Avi, aviPage));
    o.delayMs = page.delayMs;
    o.depthIndex = page.converterDepthIndex;
    // No colour is see-through unless asked: a movie's own red is not a hole.
    o.transparent = clNone;
    // Loop defaults to on for GIF and PNG output, and to off for video output.
    o.loop = !aviPage;

    // Options apply in command-line order, so a repeated option keeps its last value. --memory is
    // read in MiB: 512 becomes 512 << 20 = 536870912 bytes.
    for (const auto& [name, value] : named) {
        if (name == "--delay")
            o.delayMs = IntegerOption(name, value, kMinDelayMs, kMaxDelayMs);
        else if (name == "--depth" && video)
            throw UsageError("--depth applies to GIF, PNG and AVI output; MP4 and WebM keep "
                             "every colour");
        else if (name == "--depth")
            o.depthIndex = DepthOption(name, value, o.outputKind);
        else if (name == "--width")
            o.width = IntegerOption(name, value, 1, kMaxSideOption);
        else if (name == "--height")
            o.height = IntegerOption(name, value, 1, kMaxSideOption);
        else if (name == "--fit")
            o.fit = BoxOption(name, value);
        else if (name == "--memory")
            o.memoryBudget = std::uint64_t(IntegerOption(name, value, 16, 1 << 22)) << 20;
        else if (name == "--loop") {
            if (o.outputKind != OutputKind::Gif)
                throw UsageError("--loop applies to GIF output only");
            o.loop = OnOff(name, value);
        } else if (name == "--transparent") {
            if (o.outputKind != OutputKind::Gif)
                throw UsageError("--transparent applies to GIF output only");
            o.transparent = ColorOption(name, value);
        } else if (name == "--wav") {
            if (!aviPage) throw UsageError("--wav applies to AVI, MP4 and WebM output only");
            if (value.empty()) throw UsageError("--wav needs a file name");
            o.wav = value;
        } else if (name == "--sound") {
            if (!aviPage) throw UsageError("--sound applies to AVI, MP4 and WebM output only");
            if (value != "movie" && value != "none")
                throw UsageError("--sound takes movie or none, not \"" + value + "\"");
            o.movieSound = value == "movie";
        } else if (name == "--start")
            o.start = PointOption(name, value);
        else if (name == "--end")
            o.end = PointOption(name, value);
        else if (name == "--palette" || name == "--dither" || name == "--optimize")
            GifOutputOption(o, name, value);
        else if ((name == "--crf" || name == "--encoder") && !video)
            throw UsageError(name + " applies to MP4 and WebM output only");
        else if (name == "--crf")
            o.crf = IntegerOption(name, value, 0, 63);
        else if (name == "--encoder")
            o.encoder = value;
    }
    // Checked after all options are read, so the order on the command line does not matter.
    if (o.fit && (o.width || o.height))
        throw UsageError("--fit sets the size itself: give either --fit or --width/--height");
    // Only points of the same unit are compared; "--start 2s --end 30f" is not checked here.
    if (o.start && o.end && o.start->isFrame == o.end->isFrame && o.end->value <= o.start->value)
        throw UsageError("--end must come after --start");
    return parsed;
}

// The key of the item a page's converter starts on.
std::string_view DefaultDepthKey(PageKind kind) {
    const PageSettings& page = SettingsOf(kind);
    // converterDepthIndex is an index into the page's own depth list.
    return page.depths[static_cast<size_t>(page.converterDepthIndex)].key;
}

// The defaults and depth keys are read from the page settings, so the help text shows the values
// the parser really uses.
std::string HelpText() {
    const PageSettings& videoToGif = SettingsOf(PageKind::AviToGif);
    const PageSettings& movieToGif = SettingsOf(PageKind::SwfToGif);
    std::ostringstream out;
    out << "Usage: frameweld-convert INPUT OUTPUT [options]\n"
           "       frameweld-convert INPUT -o OUTPUT [options]\n"
           "       frameweld-convert INPUT... -o FOLDER [--format F] [-j N] [options]\n"
           "\n"
           "Plays INPUT (an .avi video or an .swf movie) by a virtual clock and records a frame "
           "every\n"
           "frame-delay milliseconds of its time into OUTPUT: an animated .gif, an .avi, .mp4 or "
           ".webm\n"
           "video, or a folder of PNG frames (a path without extension, or ending in /).\n"
           "\n"
           "Options:\n"
           "  --delay MS          frame delay, "
        << kMinDelayMs << " to " << kMaxDelayMs << " (" << videoToGif.delayMs
        << " for an AVI source into GIF or PNG,\n"
           "                      "
        << movieToGif.delayMs
        << " otherwise)\n"
           "  --depth ITEM        colour depth of the frames:\n"
           "                        GIF and PNG output: ";
    // Each key is followed by a space, and the list is shown in its stored order.
    for (const auto& item : GifDepthItems()) out << item.key << " ";
    out << "\n"
           "                        (default "
        << DefaultDepthKey(PageKind::AviToGif) << " for an AVI source, "
        << DefaultDepthKey(PageKind::SwfToGif)
        << " for SWF)\n"
           "                        AVI output:         ";
    for (const auto& item : AviDepthItems()) out << item.key << " ";
    out << "(default " << DefaultDepthKey(PageKind::SwfToAvi)
        << ")\n"
           "  --width PX          frame width, 1 to 8192; alone it keeps the aspect ratio\n"
           "  --height PX         frame height, 1 to 8192; alone it keeps the aspect ratio\n"
           "                      (both: the picture is stretched to that size)\n"
           "  --fit WxH           the largest size inside WxH with the source's aspect ratio\n"
           "                      (default size: the source's own, a video's display size with\n"
           "                      its pixel shape, a movie's stage)\n"
           "  --memory MIB        memory budget of the recording (default half the machine's\n"
           "                      memory, at most 8192): a longer recording ends there and the\n"
           "                      frames recorded so far are written, with a warning\n"
           "  --loop on|off       GIF: loop the animation endlessly (default on)\n"
           "  --transparent C     GIF: colour written as transparent: none, #RRGGBB or a name\n"
           "                      such as red, white, btnface (default none)\n"
           "  --palette P         GIF: adaptive (a palette made for each frame, default) or\n"
           "                      popularity (the classic reduction; 8 bit uses the fixed\n"
           "                      halftone palette)\n"
           "  --dither D          GIF, adaptive palette: none (default), ordered or diffusion\n"
           "  --optimize on|off   GIF: store only what changed between frames (default on);\n"
           "                      off with --palette popularity writes the classic full frames\n"
           "  --wav FILE          AVI, MP4, WebM: WAV file added as soundtrack (checked before\n"
           "                      recording)\n"
           "  --sound movie|none  AVI, MP4, WebM without --wav: the source's own sound (the\n"
           "                      movie's, or the video's audio) over the recorded range as\n"
           "                      soundtrack, or none (default movie); without --end a sound\n"
           "                      that outlasts a movie is recorded once through\n"
           "  --crf Q             MP4, WebM: quality, lower is better, 0 to 63 as the encoder\n"
           "                      reads it (libx264 0-51, default 23; VP9 default 32; VP8\n"
           "                      default 10; mpeg4 its quantiser 2-31, default 4)\n"
           "  --encoder NAME      MP4, WebM: the FFmpeg encoder (default the first this FFmpeg\n"
           "                      has of libx264, libopenh264, mpeg4 for MP4 and libvpx-vp9,\n"
           "                      libvpx for WebM); H.264 and MPEG-4 frames of odd width or\n"
           "                      height get one more column or row, a copy of the last\n"
           "  --start P, --end P  range to record: 1500 or 1500ms, 1.5s, or a frame 12f (from 0);\n"
           "                      default from the start to where the source stops (a movie\n"
           "                      whose main timeline has one frame animates in its sprites\n"
           "                      and never stops: give --end); at most a day\n"
           "  -q, --quiet         no progress and no summary\n"
           "  -h, --help          this text\n"
           "  --version           the program's version\n"
           "\n"
           "Many inputs (more than one, or --list, --format, -j, --shard, --json):\n"
           "  -o FOLDER           an existing folder; each INPUT becomes FOLDER/NAME.EXT (NAME\n"
           "                      is the input's name; a name an earlier input of the list took\n"
           "                      gets -2, -3, ...)\n"
           "  --format F          gif (default), avi, png (a folder of frames), mp4 or webm\n"
           "  --list FILE         more inputs, one path a line (- reads standard input)\n"
           "  -j N, --jobs N      conversions at once, each in a process of its own (default\n"
           "                      the number of cores); the memory budget is shared among them\n"
           "  --shard K/N         only the K-th of N equal consecutive parts of the inputs (for\n"
           "                      an indexed job of a cluster; names are given over the whole\n"
           "                      list, so shards never take each other's)\n"
           "  --json              one JSON object per file on standard output (input, output,\n"
           "                      status, error, frames, size, bytes, seconds, warnings); the\n"
           "                      lines for people go to standard error\n"
           "  A failed input does not stop the others; the closing summary lists each with why.\n"
           "  On a terminal every running job shows a progress bar.\n"
           "\n"
           "Exit status: 0 on success, 2 for a wrong command line, 1 when the conversion fails\n"
           "(with many inputs: when any failed), 130 or 143 when interrupted (SIGINT, SIGTERM).\n"
           "Nothing is written unless the conversion succeeds; the output is never the input.\n";
    return out.str();
}

// The version comes from the FRAMEWELD_VERSION macro and ends with a newline.
std::string VersionText() {
    return std::string("frameweld-convert ") + FRAMEWELD_VERSION + "\n";
}

}  // namespace fw::cli
