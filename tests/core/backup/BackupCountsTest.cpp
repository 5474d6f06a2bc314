#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"
#include "tests/support/DamagedPages.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A library of one document with one transcribed page.
void oneDocument(test::TestLibrary& t) {
    t.file("Labs/count.pdf", "%PDF-1.4 blood count");
    t.add(test::makeRecord("c100000000000000", "Labs/count.pdf"), test::makeExtraction("Blood count"),
          {test::makePage(1, "sk", "Hemoglobín 141 g/l")});
}

Backup::Created backedUp(const test::TestLibrary& t, const fs::path& file) {
    Library library(LibraryPaths(t.root()), true);
    return Backup::create(library, file, {}, {});
}

std::string readmeOf(const fs::path& file) {
    return Backup::withMounted(file, std::nullopt,
                               [](const fs::path& root) { return readFile(root / "README.txt").value_or(""); });
}

}  // namespace

// A table the manifest counts that is damaged never comes to be counted as holding nothing: the
// snapshot reads it whole and fails, and the backup holds the database as it is and says so.
TEST(BackupCounts, ADamagedTableTheCountsReadMakesTheBackupHoldTheDatabaseAsItIs) {
    for (const char* table : {"documents", "pages", "health_samples"}) {
        SCOPED_TRACE(table);
        test::TestLibrary t;
        oneDocument(t);
        const fs::path database = LibraryPaths(t.root()).databasePath();
        test::damagePages(database, test::pagesOf(database, table));
        test::TempDir out;
        const Backup::Created created = backedUp(t, out / "b.zeltbackup");
        EXPECT_TRUE(created.damagedDatabase);
        EXPECT_THAT(readmeOf(out / "b.zeltbackup"), HasSubstr("its documents, not counted as the database is damaged,"));
    }
}

// A count that cannot be taken from a database whose copy is sound (here a table it lacks) does
// not stop the backup and is no 0: the manifest names it (and still holds a number there for
// every reader), the read-me says so, and the log says why, SQLite's words in the file alone.
TEST(BackupCounts, ACountThatCannotBeTakenIsNamedAndNotGivenAsNone) {
    struct Case {
        const char* table;
        std::string key;
        std::string words;
        std::string readme;
    };
    const std::vector<Case> cases{
        // (Its pages go with its rows.)
        {"documents", "documents", "documents", "its documents, not counted (0 transcribed pages),"},
        {"pages", "pages", "pages", "1 document (transcribed pages not counted),"},
        {"health_samples", "health_samples", "Apple Health samples", "1 document (1 transcribed page),"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        test::TestLibrary t;
        oneDocument(t);
        t.db().execute(std::string("DROP TABLE ") + c.table + ";");
        test::TempDir out;
        const fs::path file = out / "b.zeltbackup";
        const test::LogCapture log;
        const Backup::Created created = backedUp(t, file);

        EXPECT_TRUE(created.complete());
        const Backup::Manifest& manifest = created.manifest;
        EXPECT_EQ(manifest.notCounted, std::vector<std::string>{c.key});
        EXPECT_EQ(manifest.toJSON()[c.key], 0);
        for (const auto count : {&Backup::Manifest::documents, &Backup::Manifest::pages,
                                 &Backup::Manifest::healthSamples}) {
            const bool named = jsonRecord::keyOf(count) == c.key;
            EXPECT_EQ(manifest.counted(count).has_value(), !named) << jsonRecord::keyOf(count);
        }
        EXPECT_EQ(Backup::manifestOf(file, std::nullopt), manifest);
        EXPECT_THAT(readmeOf(file), HasSubstr("Medical/ is a complete copy of your Medical folder: " + c.readme));

        std::vector<std::string> said;
        for (const std::string& line : log.shownLines())
            if (line.starts_with("Backup: the ")) said.push_back(line);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_THAT(said[0], ::testing::StartsWith("Backup: the " + c.words + " could not be counted: "));
        EXPECT_THAT(said[0], ::testing::Not(HasSubstr("SQLite")));
        EXPECT_THAT(log.text(), HasSubstr("no such table: " + std::string(c.table)));
    }
}
