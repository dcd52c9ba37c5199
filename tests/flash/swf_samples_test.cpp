// Every public sample movie must load and report the stage and frame count its meta.txt gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "flash/swf/reader.h"

namespace fs = std::filesystem;
using namespace fw::swf;

namespace {

// The shared folder lies next to the project: FRAMEWELD_SHARED when the environment names it,
// else ../shared from the project root.
fs::path SamplesDir() {
    const char* shared = std::getenv("FRAMEWELD_SHARED");
    return fs::path(shared ? shared : FRAMEWELD_SOURCE_DIR "/../shared") / "swf-samples";
}

std::map<std::string, std::string> ReadMeta(const fs::path& file) {
    std::map<std::string, std::string> meta;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find(':');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            const auto b = s.find_first_not_of(" \t");
            const auto e = s.find_last_not_of(" \t\r");
            return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        meta[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return meta;
}

}  // namespace

TEST(SwfSamples, EverySampleLoads) {
    const fs::path dir = SamplesDir();
    if (!fs::is_directory(dir)) GTEST_SKIP() << "sample folder " << dir << " is absent";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".swf") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        Movie movie;
        ASSERT_NO_THROW(movie = ReadMovieFile(entry.path()));
        // meta.txt: "stage: W x H px (twips xmin,xmax,ymin,ymax = a,b,c,d)" and
        // "frame_count: N (header), M root ShowFrame".
        const auto meta = ReadMeta(entry.path().parent_path() / "meta.txt");
        const std::string& stage = meta.at("stage");
        Rect expected;
        ASSERT_EQ(std::sscanf(stage.c_str() + stage.find('=') + 1, "%d,%d,%d,%d", &expected.xMin,
                              &expected.xMax, &expected.yMin, &expected.yMax),
                  4);
        int header = 0, shown = 0;
        ASSERT_EQ(std::sscanf(meta.at("frame_count").c_str(), "%d (header), %d", &header, &shown),
                  2);
        EXPECT_EQ(movie.frameSize, expected);
        EXPECT_EQ(movie.declaredFrameCount, header);
        EXPECT_EQ(static_cast<int>(movie.root.frames.size()), shown);
        EXPECT_TRUE(movie.warnings.empty()) << movie.warnings.front();
        for (const auto& [id, character] : movie.dictionary)
            if (const auto* bitmap = std::get_if<Bitmap>(&character)) {
                EXPECT_NE(bitmap->format, Bitmap::Format::Invalid) << "bitmap " << id;
            }
    }
    EXPECT_GT(files, 20);
}
