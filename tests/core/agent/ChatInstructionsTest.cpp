/*
 * Checks the instructions that ChatTools writes for the assistant from what the library holds. A
 * test fills a library, builds the text with a fixed clock for typing or for speech, and compares
 * the inventory at its end word for word. The last test damages the stored tables one at a time
 * and expects BriefingFailed in place of a text.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/core/agent/AgentLibrary.hpp"
#include "tests/support/DamagedPages.hpp"

namespace zelt {
namespace {

using namespace std::chrono;
using test::reading;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Marks where the inventory starts. It must match the heading in the instructions exactly, or
// inventory() finds nothing.
const char* const healthHeader = "Apple Health types (name [type] kind, unit, date range):\n";

// 23:30 UTC is already the next day in the tests' time zone (Europe/Bratislava).
const Clock lateEvening = [] { return sys_days{2025y / 6 / 9} + 23h + 30min; };

// Returns what follows the heading, or an empty string when it is missing. Without the check for
// npos the addition would wrap round to a small offset and return a wrong part of the text.
std::string inventory(const std::string& instructions) {
    const auto at = instructions.find(healthHeader);
    return at == std::string::npos ? std::string() : instructions.substr(at + std::string(healthHeader).size());
}

// Pins the whole inventory, including how missing values are written, then compares the typed and
// the spoken form line by line.
TEST(ChatInstructions, InventoryOfASmallLibrary) {
    test::AgentLibrary library;
    // Two Glucose readings and one of LDL cholesterol give the counts (2) and (1) in the list of
    // measurement names.
    library.add({.id = "ffff000000000001", .path = "Labs/2024 lipids.pdf", .title = "Lipid panel", .date = "2024-04",
                 .observations = {reading("LDL cholesterol", "2024-04-02", 3.1, "mmol/L"),
                                  reading("Glucose", "2024-04-02", 5.1, "mmol/L"),
                                  reading("Glucose", "2024-05-02", 5.3, "mmol/L")}});
    library.add({.id = "ffff000000000002", .path = "scan.pdf", .title = "Scanned letter"});
    library.add({.id = "ffff000000000003", .path = "Mother/echo.pdf", .title = "Echo", .date = "2023",
                 .aboutOther = "Mother"});
    // The ignored, duplicate and missing documents do not appear in the expected list, which has
    // three lines for the six documents added.
    library.add({.id = "ffff000000000004", .path = "blank.pdf", .title = "Blank", .status = "ignored"});
    library.add({.id = "ffff000000000005", .path = "copy.pdf", .title = "Copy", .status = "duplicate"});
    library.add({.id = "ffff000000000006", .path = "gone.pdf", .title = "Gone", .status = "missing"});
    // The helper fills in a type and a language of its own, as the other documents show, so they
    // are cleared by SQL to get the "-" in both columns.
    library.db().run("UPDATE documents SET document_type = NULL, language = NULL WHERE id = 'ffff000000000002'", {});
    library.healthType("HKQuantityTypeIdentifierBodyMass", "Weight", "sample", "kg", 12, "2020-01-01", "2025-01-01");
    library.healthType("HKQuantityTypeIdentifierStepCount", "Steps", "daily", "count", 40, "2021-02-03", "2025-06-01");
    // A type without a first date prints "?" at the start of its range.
    library.db().run("UPDATE health_types SET first_date = NULL WHERE name = 'Steps'", {});
    // The second study has a modality and nothing else, which gives "? CT  () — CT": an unknown
    // date, an empty description between two spaces and an empty body part.
    library.db().run("INSERT INTO imaging_studies (id, path, modality, study_date, description, body_part) VALUES "
                     "('s1', 'MRI/knee', 'MR', '2022-09-01', 'KNEE LEFT', 'KNEE'), ('s2', 'CT', 'CT', NULL, NULL, NULL)",
                     {});

    ChatTools tools(library.library());
    const std::string typed = tools.buildInstructions(false, lateEvening);
    EXPECT_THAT(typed, StartsWith("You are the assistant inside Zelt (Zeltara), a private app holding the user's OWN "
                                  "medical records (English and Slovak, 2006–present)."));
    // In June the tests' time zone is two hours ahead of UTC, so 23:30 on the 9th is 01:30 on the
    // 10th, and the date must be the local one.
    EXPECT_THAT(typed, HasSubstr("prepare questions for their clinicians. Today is 2025-06-10.\n\nHow to work:\n"));
    // The order is part of the check. Steps comes before Weight although it was added later, the
    // undated document precedes the dated ones, and the undated study comes last.
    EXPECT_EQ(inventory(typed),
              "Steps [HKQuantityTypeIdentifierStepCount] discrete, count, ?–2025-06-01\n"
              "Weight [HKQuantityTypeIdentifierBodyMass] discrete, kg, 2020-01-01–2025-01-01\n"
              "Name matching: use LIKE '%…%' with COLLATE NOCASE for medication/condition names; observation names are "
              "below.\n"
              "\n"
              "Documents (id | date | type | lang | pages | title | path):\n"
              "ffff000000000002 | undated | - | - | 0p | Scanned letter | scan.pdf\n"
              "ffff000000000003 | 2023 | lab_report | sk | 0p | [ANOTHER PERSON'S RECORD] Echo | Mother/echo.pdf\n"
              "ffff000000000001 | 2024-04 | lab_report | sk | 0p | Lipid panel | Labs/2024 lipids.pdf\n"
              "\n"
              "Measurement names in `measurements` (count; documents + Apple Health): Glucose (2); LDL cholesterol (1)\n"
              "\n"
              "Imaging studies:\n"
              "2022-09-01 MR KNEE LEFT (KNEE) — MRI/knee\n"
              "? CT  () — CT");

    const std::string voice = tools.buildInstructions(true, lateEvening);
    const std::vector<std::string> typedLines = text::split(typed, "\n");
    const std::vector<std::string> voiceLines = text::split(voice, "\n");
    // The lines are compared by index, which makes sense only if both texts have the same number
    // of them. Splitting leaves out empty lines, so a difference in blank lines goes unnoticed
    // here.
    ASSERT_EQ(typedLines.size(), voiceLines.size());
    std::vector<std::pair<std::string, std::string>> differences;
    for (std::size_t i = 0; i < typedLines.size(); ++i)
        if (typedLines[i] != voiceLines[i]) differences.emplace_back(typedLines[i], voiceLines[i]);
    // Speech swaps a single line: the request for follow-up questions gives way to the note that
    // the assistant is speaking.
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_THAT(differences[0].first, StartsWith("- After your answer, add one final line that starts with \"Follow-ups:\""));
    EXPECT_THAT(differences[0].second, StartsWith("- You are SPEAKING with the user."));
}

TEST(ChatInstructions, AnEmptyLibrary) {
    test::AgentLibrary library;
    ChatTools tools(library.library());
    const std::string text = tools.buildInstructions(false, lateEvening);
    // The headings stay when their lists are empty, so the text begins with the bare line break
    // that ends the empty list of health types.
    EXPECT_EQ(inventory(text),
              "\nName matching: use LIKE '%…%' with COLLATE NOCASE for medication/condition names; observation names "
              "are below.\n"
              "\n"
              "Documents (id | date | type | lang | pages | title | path):\n"
              "\n"
              "\n"
              "Measurement names in `measurements` (count; documents + Apple Health): \n"
              "\n"
              "Imaging studies:\n");
    // Guards the fixed part of the text: a line added to it or taken from it changes this number.
    EXPECT_EQ(text::split(text, "\n").size(), 42u);  // the lines that are not empty
}

// A list of the inventory that could not be read is no empty list: the model would take it for
// the user having no documents, measurements, Apple Health types or studies. Each read, its table
// damaged where only it looks, throws BriefingFailed in words, with the failure kept as damage.
TEST(ChatInstructions, AFailedReadOfTheInventoryBuildsNoTextAndSaysWhy) {
    // The library is made inside the loop because the damage stays in its database file and would
    // otherwise carry over to the next table.
    for (const char* table : {"documents", "observations", "health_types", "imaging_studies"}) {
        SCOPED_TRACE(table);
        test::AgentLibrary library;
        library.add({.id = "ffff000000000001", .path = "Labs/2024 lipids.pdf", .title = "Lipid panel",
                     .date = "2024-04", .observations = {reading("LDL cholesterol", "2024-04-02", 3.1, "mmol/L")}});
        library.healthType("HKQuantityTypeIdentifierBodyMass", "Weight", "sample", "kg", 12, "2020-01-01",
                           "2025-01-01");
        library.db().run("INSERT INTO imaging_studies (id, path, modality) VALUES ('s1', 'MRI/knee', 'MR')", {});
        // Proves that the text can be built before the damage, so a later throw comes from the
        // damage. The temporary ChatTools is gone by the end of this statement, before the file is
        // changed.
        ASSERT_NO_THROW(ChatTools(library.library()).buildInstructions(false, lateEvening));
        const std::filesystem::path database = library.library().paths().databasePath();
        test::damagePages(database, test::pagesOf(database, table));
        ChatTools tools(library.library());
        // Both forms read the same inventory, so speech must fail as typing does, also on a second
        // try with the same ChatTools.
        for (const bool voice : {false, true}) {
            try {
                const std::string text = tools.buildInstructions(voice, lateEvening);
                // Reached only if nothing was thrown; it prints the inventory to show which list
                // came out wrong.
                ADD_FAILURE() << "instructions built on a failed read:\n" << inventory(text);
            } catch (const BriefingFailed& failed) {
                // what() holds sentences for the user, while failure() keeps the SQLite message.
                // needsNewDatabase() is true because the database itself is damaged.
                EXPECT_STREQ(failed.what(), "The assistant was not asked: Zelt could not read your records to tell it "
                                            "what they hold. The library's database is damaged or not a database.");
                EXPECT_TRUE(failed.needsNewDatabase()) << failed.failure();
                EXPECT_THAT(failed.failure(), StartsWith("SQLite ")) << failed.failure();
            }
        }
    }
}

}  // namespace
}  // namespace zelt
