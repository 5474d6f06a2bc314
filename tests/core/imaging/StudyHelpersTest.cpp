/*
 * Checks two parsers by tables of input and expected result: dicomDate turns a text of exactly
 * eight digits into a dashed date, and htmlTitle reads a page's title from a file, both giving
 * nullopt for what they cannot use.
 */
#include <gtest/gtest.h>

#include "ZeltCore/imaging/StudyHelpers.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

TEST(StudyHelpers, DicomDate) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"20230105", "2023-01-05"},
        {"20231399", "2023-13-99"},  // not checked as a calendar date
        {std::nullopt, std::nullopt},
        {"2023.01.5", std::nullopt},
        {"2023010", std::nullopt},
        {"202301051", std::nullopt},
        {"2023O105", std::nullopt},
        {" 2023010", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(imaging::dicomDate(text), date) << text.value_or("(absent)");
}

TEST(StudyHelpers, HtmlTitle) {
    test::TempDir dir;
    // The last two cases fix the limit to the byte: the whole title element is 19 bytes, so after
    // 4077 spaces it ends at byte 4096 and is found, after 4078 at 4097 and is not.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"<html><head><title>Study viewer</title></head>", "Study viewer"},
        {"<title> padded </title>", " padded "},
        {"<title></title>", ""},
        {"</title><title>Second</title>", "Second"},
        {"<TITLE>Capitals</TITLE>", std::nullopt},
        {"<title lang=\"sk\">Attributes</title>", std::nullopt},
        {"<title>Never closed", std::nullopt},
        {"<title>Bad \xFF byte</title>", "Bad \xEF\xBF\xBD byte"},
        {std::string(4096 - 18, ' ') + "<title>Late</title>", std::nullopt},  // closes after byte 4096
        {std::string(4096 - 19, ' ') + "<title>Late</title>", "Late"},
    };
    int index = 0;
    for (const auto& [content, title] : cases) {
        const auto file = dir / ("page" + std::to_string(index++) + ".html");
        writeFileAtomically(file, content);
        EXPECT_EQ(imaging::htmlTitle(file), title) << content.substr(0, 40);
    }
    EXPECT_EQ(imaging::htmlTitle(dir / "missing.html"), std::nullopt);
    // A folder in place of a page gives nullopt, as a missing file does, not an exception.
    EXPECT_EQ(imaging::htmlTitle(dir.path()), std::nullopt);
}
