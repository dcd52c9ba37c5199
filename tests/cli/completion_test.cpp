// The bash completion offers every option that --help lists, so a new option is not forgotten.
#include "cli/convert_options.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace fw::cli {
namespace {

TEST(Completion, OffersEveryOptionOfTheHelp) {
    std::ifstream file(FRAMEWELD_COMPLETION);
    ASSERT_TRUE(file) << FRAMEWELD_COMPLETION;
    std::stringstream completion;
    completion << file.rdbuf();
    const std::string help = HelpText();
    // Captures option names at the start of the text or after a space or comma, such as "--delay"
    // or "-o". Group 2 is the name without what precedes it.
    const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    // Requiring more than twenty names catches a pattern that silently finds almost none.
    EXPECT_GT(options.size(), 20u);
    // Padding with spaces gives a name at the very start or end a delimiter on both sides.
    const std::string words = " " + completion.str() + " ";
    for (const std::string& name : options) {
        const std::regex word("[\\s'|(]" + name + "[\\s'|)]");
        EXPECT_TRUE(std::regex_search(words, word)) << name << " is not completed";
    }
}

}  // namespace
}  // namespace fw::cli
