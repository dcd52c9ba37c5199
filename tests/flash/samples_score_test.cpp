// The sample movies with reference pictures: the cases this player supports must keep at least
// the score they reach, so rendering changes cannot quietly make them worse.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "flash/tools/sample_score.h"

namespace fw {
namespace {

std::filesystem::path SamplesDir() {
    const char* shared = std::getenv("FRAMEWELD_SHARED");
    return std::filesystem::path(shared ? shared : "../shared") / "swf-samples";
}

// Lowest accepted score per "case/picture", a little under what the player reaches.
const std::map<std::string, double> kFloors = {
#include "tests/flash/samples_score_floors.inc"
};

TEST(SamplesScore, SupportedCasesKeepTheirScores) {
    static int argc = 1;
    static char name[] = "samples_score_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    const auto dir = SamplesDir();
    if (!std::filesystem::exists(dir / "MANIFEST.tsv"))
        GTEST_SKIP() << "no sample movies at " << dir;
    int checked = 0;
    for (const SampleResult& r : ScoreSamples(dir)) {
        const std::string key = r.sample.name.toStdString() + "/" + r.sample.picture.toStdString();
        const auto floor = kFloors.find(key);
        if (floor == kFloors.end()) continue;
        ++checked;
        EXPECT_TRUE(r.error.isEmpty()) << key << ": " << r.error.toStdString();
        EXPECT_GE(r.score, floor->second) << key;
    }
    EXPECT_EQ(checked, static_cast<int>(kFloors.size())) << "cases missing from the manifest";
}

}  // namespace
}  // namespace fw
