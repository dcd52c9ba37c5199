// The batch command line: which command lines are batches, how outputs are named when inputs share
// a name, and how a list is cut into shards.
#include "cli/batch_options.h"

#include <gtest/gtest.h>

#include <set>

namespace fw::cli {
namespace {

TEST(BatchOptions, WhichCommandLinesAreBatches) {
    struct Case {
        std::vector<std::string> args;
        bool batch;
    };
    const Case cases[] = {
        {{"a.swf", "a.gif"}, false},
        {{"a.swf", "-o", "a.gif"}, false},
        {{"a.swf", "-o", "a.gif", "--delay", "50"}, false},
        {{"--delay", "50", "a.swf", "a.gif"}, false},
        {{"a.swf", "b.swf", "-o", "out"}, true},
        {{"a.swf", "b.swf", "c.swf"}, true},
        {{"a.swf", "-o", "out", "--format", "avi"}, true},
        {{"a.swf", "-o", "a.gif", "--json"}, true},
        {{"--list", "inputs.txt", "-o", "out"}, true},
        {{"a.swf", "-o", "out", "-j2"}, true},
        {{"a.swf", "b.swf", "-o", "out", "--help"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(IsBatchCommandLine(c.args), c.batch);
    }
    // One input with -o reads as the two plain arguments did, options kept with their values.
    EXPECT_EQ(SingleOutputArguments({"--delay", "50", "a.swf", "-o", "x.gif", "-q"}),
              (std::vector<std::string>{"a.swf", "x.gif", "--delay", "50", "-q"}));
}

TEST(BatchOptions, InputsSharingANameGetOutputsOfTheirOwn) {
    struct Case {
        std::vector<std::string> inputs;
        std::string extension;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {{"a/x.swf", "b/y.avi"}, ".gif", {"out/x.gif", "out/y.gif"}},
        // Same name in two folders, or the same name with both extensions.
        {{"a/x.swf", "b/x.swf", "x.avi"}, ".mp4", {"out/x.mp4", "out/x-2.mp4", "out/x-3.mp4"}},
        // An input's own name is kept for it even when it comes after a duplicate.
        {{"a/x.swf", "b/x.swf", "x-2.swf"}, ".gif", {"out/x.gif", "out/x-3.gif", "out/x-2.gif"}},
        // PNG frames go to a folder per input.
        {{"x.swf", "d/x.swf"}, "", {"out/x/", "out/x-2/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.size());
        EXPECT_EQ(OutputNames(c.inputs, "out", c.extension), c.outputs);
    }
}

TEST(BatchOptions, ShardsCoverTheListOnceInNearlyEqualParts) {
    for (const std::size_t count : {0u, 1u, 2u, 7u, 10u, 1000u}) {
        for (const int parts : {1, 2, 3, 8}) {
            std::size_t next = 0;
            for (int k = 1; k <= parts; ++k) {
                const auto [begin, end] = ShardRange(count, {k, parts});
                EXPECT_EQ(begin, next) << count << " " << k << "/" << parts;
                EXPECT_LE(end - begin, count / parts + 1);
                EXPECT_GE(end - begin, count / parts);
                next = end;
            }
            EXPECT_EQ(next, count);
        }
    }
}

}  // namespace
}  // namespace fw::cli
