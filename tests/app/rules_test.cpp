// The small rules of the window: centring a source control and the save extension.
#include "app/extension_rule.h"
#include "app/panel_geometry.h"

#include <gtest/gtest.h>

namespace fw::test {
namespace {

TEST(PanelGeometry, CentresWithHalvesToEven) {
    struct Case {
        int outer, inner, offset;
    };
    const Case cases[] = {
        {425, 425, 0},   {318, 318, 0}, {425, 320, 52}, {318, 240, 39},   {425, 123, 150},
        {318, 100, 109}, {425, 423, 0}, {318, 316, 1},  {425, 800, -188}, {318, 600, -141},
        {425, 0, 212},   {425, 2, 211}, {425, 3, 210},  // round(1.5) = 2
        {425, 5, 210},                                  // round(2.5) = 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredOffset(c.outer, c.inner), c.offset) << c.outer << " " << c.inner;
}

TEST(ExtensionRule, AppendsUnlessTheFourthLastIsAFullStop) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
    const Case cases[] = {
        {"/tmp/a.gif", "/tmp/a.gif"},
        {"/tmp/movie.avi", "/tmp/movie.avi"},  // kept, whatever the extension
        {"/tmp/abc", "/tmp/abc.gif"},
        {"/tmp/clip.jpeg", "/tmp/clip.jpeg.gif"},
        {"/tmp/x.gi", "/tmp/x.gi.gif"},
        {".gif", ".gif.gif"},  // 4 characters or fewer: always appended
        {"a", "a.gif"},
        {"", ".gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyExtensionRule(c.chosen, ".gif"), c.saved) << c.chosen;
    EXPECT_EQ(ApplyExtensionRule("/tmp/out", ".avi"), "/tmp/out.avi");
}

}  // namespace
}  // namespace fw::test
