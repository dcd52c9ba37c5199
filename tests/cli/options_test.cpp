// The command line's defaults follow the window's matching page, and every value is checked.
#include "cli/convert_options.h"

#include <gtest/gtest.h>

namespace fw::cli {
namespace {

// Checks how ParseCommandLine turns an argument list into ConvertOptions; Parse keeps only the
// options part of its result. Defaults depend on both the input's extension (AVI or SWF) and the
// output's kind (GIF, AVI, PNG folder, and so on). Each option is read in both the "--name value"
// and the "--name=value" forms. A wrong line must throw UsageError, and its text must carry the
// reason the user is shown. The depth tables returned by DepthItems, GifDepthItems and
// AviDepthItems turn the stored depthIndex back into a caption or a PixelDepth.
ConvertOptions Parse(std::vector<std::string> args) {
    return ParseCommandLine(args).options;
}

// An AVI input has a 150 ms delay and the "As in source file" depth for GIF and PNG output, but
// AVI output and SWF input get 100 ms and 8 bit. Case does not matter in the extension ("IN.SWF").
// An output with a trailing slash or no extension names a PNG folder. Loop is on for every output
// except AVI.
TEST(ConvertOptions, DefaultsAreThoseOfTheMatchingPage) {
    struct Case {
        std::vector<std::string> args;
        OutputKind output;
        int delay;
        std::string_view depthCaption;
        TColor transparent;
        bool loop;
    };
    const Case cases[] = {
        // No transparent colour unless asked: a movie's own red is no hole.
        {{"in.avi", "out.gif"}, OutputKind::Gif, 150, "As in source file", clNone, true},
        {{"in.swf", "out.gif"}, OutputKind::Gif, 100, "8 bit (256 colors)", clNone, true},
        {{"in.swf", "out.avi"}, OutputKind::Avi, 100, "8 bit (256 colors)", clNone, false},
        {{"in.avi", "out.avi"}, OutputKind::Avi, 100, "8 bit (256 colors)", clNone, false},
        {{"IN.SWF", "frames/"}, OutputKind::PngFolder, 100, "8 bit (256 colors)", clNone, true},
        {{"in.avi", "frames"}, OutputKind::PngFolder, 150, "As in source file", clNone, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ConvertOptions o = Parse(c.args);
        EXPECT_EQ(o.outputKind, c.output);
        EXPECT_EQ(o.delayMs, c.delay);
        // depthIndex indexes the table of its own output kind: AVI output uses AviDepthItems, the
        // others the GIF list. So the caption is looked up in the table chosen by outputKind.
        EXPECT_EQ(
            DepthItems(o.outputKind == OutputKind::Avi)[static_cast<size_t>(o.depthIndex)].caption,
            c.depthCaption);
        EXPECT_EQ(o.transparent, c.transparent);
        EXPECT_EQ(o.loop, c.loop);
        // The size, fit and range options stay unset unless given, and a memoryBudget of 0 stands
        // for no budget.
        EXPECT_FALSE(o.width || o.height || o.fit || o.start || o.end);
        EXPECT_EQ(o.memoryBudget, 0u);
    }
}

// "12f" counts frames, so start is frame 12, while "2.5s" is a time kept in milliseconds (2500).
// --transparent takes "#rrggbb", "none", or a colour name with or without the "cl" prefix.
TEST(ConvertOptions, ValuesAreRead) {
    const ConvertOptions o =
        Parse({"in.swf", "out.gif", "--delay", "40", "--depth=bw", "--width", "800", "--height=600",
               "--loop", "off", "--transparent", "#102030", "--start", "12f", "--end", "2.5s"});
    EXPECT_EQ(o.delayMs, 40);
    EXPECT_EQ(GifDepthItems()[static_cast<size_t>(o.depthIndex)].depth, PixelDepth::Bits1);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_FALSE(o.loop);
    EXPECT_EQ(o.transparent, RGB(0x10, 0x20, 0x30));
    ASSERT_TRUE(o.start && o.end);
    EXPECT_TRUE(o.start->isFrame);
    EXPECT_EQ(o.start->value, 12);
    EXPECT_FALSE(o.end->isFrame);
    EXPECT_EQ(o.end->value, 2500);

    EXPECT_EQ(Parse({"a.swf", "b.gif", "--transparent", "none"}).transparent, clNone);
    EXPECT_EQ(Parse({"a.swf", "b.gif", "--transparent", "BtnFace"}).transparent, clBtnFace);
    EXPECT_EQ(Parse({"a.swf", "b.gif", "--transparent", "clWhite"}).transparent, clWhite);
    EXPECT_EQ(
        AviDepthItems()[static_cast<size_t>(Parse({"a.swf", "b.avi", "--depth", "24"}).depthIndex)]
            .depth,
        PixelDepth::Bits24);
    EXPECT_EQ(Parse({"a.swf", "b.avi", "--wav", "s.wav"}).wav, "s.wav");
    EXPECT_EQ(Parse({"a.avi", "b.gif", "--end", "900ms"}).end->value, 900);
    const ConvertOptions fit = Parse({"a.avi", "b.gif", "--fit", "640x480", "--memory", "512"});
    ASSERT_TRUE(fit.fit);
    EXPECT_EQ(fit.fit->width, 640);
    EXPECT_EQ(fit.fit->height, 480);
    // --memory is given in MiB and stored in bytes: 512 << 20 = 536 870 912.
    EXPECT_EQ(fit.memoryBudget, 512u << 20);
    // 8192 is the largest width accepted; 8193 is refused below.
    EXPECT_EQ(Parse({"a.avi", "b.gif", "--width", "8192"}).width, 8192);
    // With --help, a single positional argument is not refused, though the same line without it
    // fails with "give an input and an output".
    EXPECT_TRUE(ParseCommandLine({"--version"}).version);
    EXPECT_TRUE(ParseCommandLine({"a.avi", "--help"}).help);
}

TEST(ConvertOptions, WrongCommandLinesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Depth lists differ by output: GIF offers gray but not 24, AVI offers 24 but not gray. A
    // delay must be a plain integer, so "1e2" is refused. An --end that falls before --start is
    // refused even when the two use different units.
    const Case cases[] = {
        {{}, "give an input and an output"},
        {{"a.swf"}, "give an input and an output"},
        {{"a.swf", "b.gif", "c.gif"}, "too many arguments"},
        {{"a.mp4", "b.gif"}, "unknown extension \".mp4\""},
        {{"a", "b.gif"}, "give an .avi or .swf file"},
        {{"a.swf", "b.png"}, "unknown extension \".png\""},
        {{"a.swf", "b.gif", "--delay", "0"}, "from 1 to 65535"},
        {{"a.swf", "b.gif", "--delay", "65536"}, "from 1 to 65535"},
        {{"a.swf", "b.gif", "--delay", "1e2"}, "--delay"},
        {{"a.swf", "b.gif", "--delay"}, "needs a value"},
        {{"a.swf", "b.gif", "--depth", "24"}, "choose one of 8, 4, bw, gray, source"},
        {{"a.swf", "b.avi", "--depth", "gray"}, "choose one of 24, 8, 4, bw, source"},
        {{"a.avi", "b.gif", "--width", "8193"}, "from 1 to 8192"},
        {{"a.swf", "b.gif", "--height", "0"}, "from 1 to 8192"},
        {{"a.swf", "b.gif", "--fit", "640"}, "is not a box"},
        {{"a.swf", "b.gif", "--fit", "0x480"}, "is not a box"},
        {{"a.swf", "b.gif", "--fit", "640x9000"}, "is not a box"},
        {{"a.swf", "b.gif", "--fit", "64x48", "--width", "10"}, "either --fit or --width"},
        {{"a.swf", "b.gif", "--memory", "8"}, "from 16"},
        {{"a.swf", "b.gif", "--loop", "maybe"}, "neither on nor off"},
        {{"a.swf", "b.avi", "--loop", "on"}, "GIF output only"},
        {{"a.swf", "b.gif", "--transparent", "#12345"}, "is not a colour"},
        {{"a.swf", "b.gif", "--transparent", "reddish"}, "is not a colour"},
        {{"a.swf", "b.avi", "--transparent", "red"}, "GIF output only"},
        {{"a.swf", "b.gif", "--wav", "s.wav"}, "AVI, MP4 and WebM output only"},
        {{"a.swf", "b.gif", "--crf", "20"}, "--crf applies to MP4 and WebM output only"},
        {{"a.swf", "b.avi", "--encoder", "libx264"}, "MP4 and WebM output only"},
        {{"a.swf", "b.mp4", "--crf", "64"}, "from 0 to 63"},
        {{"a.swf", "b.webm", "--depth", "8"}, "--depth applies to GIF, PNG and AVI output"},
        {{"a.swf", "b.gif", "--start", "-5"}, "not a point of the source"},
        {{"a.swf", "b.gif", "--start", "1.5x"}, "not a point of the source"},
        {{"a.swf", "b.gif", "--start", "2s", "--end", "1500"}, "--end must come after --start"},
        {{"a.swf", "b.gif", "--speed", "2"}, "unknown option \"--speed\""},
        {{"a.swf", "b.gif", "-x"}, "unknown option \"-x\""},
    };
    // A row passes only if UsageError is thrown and its message contains the reason. A line that
    // is accepted records a failure and goes on to the next row.
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        try {
            ParseCommandLine(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// The GIF defaults are the adaptive palette, no dither and optimisation on. Values ignore case
// ("Popularity").
TEST(ConvertOptions, GifPaletteDitherAndOptimisation) {
    const ConvertOptions defaults = Parse({"in.swf", "out.gif"});
    EXPECT_EQ(defaults.palette, PaletteKind::Adaptive);
    EXPECT_EQ(defaults.dither, DitherMode::None);
    EXPECT_TRUE(defaults.optimize);
    const ConvertOptions o = Parse({"in.avi", "out.gif", "--palette", "Popularity",
                                    "--dither=diffusion", "--optimize", "off"});
    EXPECT_EQ(o.palette, PaletteKind::Popularity);
    EXPECT_EQ(o.dither, DitherMode::Diffusion);
    EXPECT_FALSE(o.optimize);
    EXPECT_EQ(Parse({"a.swf", "b.gif", "--dither", "ordered"}).dither, DitherMode::Ordered);

    const struct {
        std::vector<std::string> args;
        std::string_view reason;
    } wrong[] = {
        {{"a.swf", "b.gif", "--palette", "median"}, "not one of adaptive, popularity"},
        {{"a.swf", "b.gif", "--dither", "random"}, "not one of none, ordered, diffusion"},
        {{"a.swf", "b.gif", "--optimize", "maybe"}, "neither on nor off"},
        {{"a.swf", "b.avi", "--palette", "adaptive"}, "GIF output only"},
        {{"a.swf", "frames/", "--optimize", "on"}, "GIF output only"},
    };
    // The trace reads args[2] and args[3], so each row here needs at least four arguments.
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.args[2] + " " + c.args[3]);
        try {
            Parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace fw::cli
