#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Zeltara/Model/LaunchArguments.hpp"

namespace zeltara::test {
namespace {

struct Case {
    std::vector<std::string> argv;
    std::map<std::string, std::string> values;
    std::vector<std::string> files;
};

// Keys pair with the word after them; the desktop's file arguments stand anywhere around them.
TEST(LaunchArguments, KeysTakeTheirValueAndOtherWordsAreFiles) {
    const std::vector<Case> cases{
        {{"Zeltara"}, {}, {}},
        {{"Zeltara", "/b/Backup.zeltbackup"}, {}, {"/b/Backup.zeltbackup"}},
        {{"Zeltara", "-section", "labs", "/b/x.zeltbackup"}, {{"section", "labs"}}, {"/b/x.zeltbackup"}},
        {{"Zeltara", "/b/x.zeltbackup", "-snapshot", "out.png"}, {{"snapshot", "out.png"}}, {"/b/x.zeltbackup"}},
        // A key's value may itself start with a dash; a last key without one is dropped.
        {{"Zeltara", "-search", "-x", "-settings"}, {{"search", "-x"}}, {}},
        // Words of two dashes are no keys, and their value is a plain word.
        {{"Zeltara", "--help", "a b"}, {}, {"a b"}},
        {{"Zeltara", "", "-", "c"}, {}, {"c"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.argv) line += "[" + word + "]";
        SCOPED_TRACE(line);
        const LaunchArguments arguments(c.argv);
        EXPECT_EQ(arguments.values(), c.values);
        EXPECT_EQ(arguments.files(), c.files);
    }
}

}  // namespace
}  // namespace zeltara::test
