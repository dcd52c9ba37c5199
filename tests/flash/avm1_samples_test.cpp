// Every ActionScript trace sample that passes must keep passing: its movie, run for the ticks of
// the manifest, traces exactly the reference player's output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"

namespace fs = std::filesystem;

namespace {

fs::path SamplesDir() {
    const char* shared = std::getenv("FRAMEWELD_SHARED");
    return fs::path(shared ? shared : FRAMEWELD_SOURCE_DIR "/../shared") / "avm1-samples";
}

struct PassingCase {
    const char* name;
    int ticks;
};

const PassingCase kPassing[] = {
#include "tests/flash/avm1_passing.inc"
};

std::string Normalise(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

TEST(Avm1Samples, PassingCasesKeepPassing) {
    const fs::path dir = SamplesDir();
    if (!fs::exists(dir / "MANIFEST.tsv")) GTEST_SKIP() << "no samples at " << dir;
    // local dates as the reference recorded them, in its GMT+05:45 zone
    setenv("TZ", "<+0545>-5:45", 1);
    tzset();
    for (const PassingCase& c : kPassing) {
        SCOPED_TRACE(c.name);
        auto movie = std::make_shared<const fw::swf::Movie>(
            fw::swf::ReadMovieFile(dir / c.name / "test.swf"));
        // Some cases load files that sit beside the movie.
        // in the display area the reference player recorded in
        fw::swf::Player player(movie, fs::absolute(dir / c.name), {900, 900});
        std::string actual;
        auto collect = [&] {
            for (const std::string& l : player.TakeTrace()) actual += l + "\n";
        };
        collect();
        for (int i = 1; i < c.ticks; ++i) {
            player.Tick();
            collect();
        }
        std::ifstream in(dir / c.name / "output.txt", std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(Normalise(actual), Normalise(expected.str()));
    }
}
