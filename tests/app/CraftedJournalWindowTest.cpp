// The main window on a library whose database has beside it a journal or write-ahead log that no
// Zelt wrote, driven as the user drives it: the open shows the error page in words that name
// what is damaged, plays nothing back and deletes nothing, and the page's rebuild keeps the
// database and what lay beside it together, naming both in the log.

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/CommandsOnDamage.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

TEST(CraftedJournalWindow, TheOpenAndTheRebuildKeepWhatNoZeltWroteWithTheDatabase) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    struct Case {
        const char* name;
        std::function<void(const fs::path& root, const fs::path& outside)> make;
        const char* suffix;  // of what lies beside the database
        std::string words;
        const char* named;  // as the log names it
    };
    const std::vector<Case> cases{
        {"a journal that names a file outside the library as its super-journal",
         [](const fs::path& root, const fs::path& outside) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::journalNamesASuperJournal(root, outside);
         },
         "-journal",
         "The journal beside the library's database is damaged; it was not played back, and both were left as they "
         "are.",
         "its journal"},
        {"a journal beside the database cut to no bytes",
         [](const fs::path& root, const fs::path&) {
             zelt::test::leftByACrashRetitling(root);
             zelt::test::databaseEmptied(root);
         },
         "-journal",
         "The journal beside the library's database is damaged; it was not played back, and both were left as they "
         "are.",
         "its journal"},
        {"the write-ahead log of another database",
         [](const fs::path& root, const fs::path&) { zelt::test::logOfAnotherDatabase(root); }, "-wal",
         "The write-ahead log beside the library's database is damaged or belongs to another database; it was not "
         "read into the database, and both were left as they are.",
         "its write-ahead log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> before;
        fs::path outside;
        std::size_t documents = 0;
        DamagedWindow d([&](Harness& harness) {
            fs::copy(ZELT_SAMPLE_LIBRARY, harness.root, fs::copy_options::recursive);
            documents = static_cast<std::size_t>(zelt::Database(zelt::LibraryPaths(harness.root).databasePath(), true)
                                                     .scalar("SELECT COUNT(*) FROM documents", {}));
            outside = zelt::test::aFileOfTheUsers(harness.root.parent_path());
            c.make(harness.root, outside);
            before = databaseWithItsCompanions(harness.root);
        });
        ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); })) << testing::PrintToString(d.model->log());
        EXPECT_EQ(d.model->loadError(), c.words);
        EXPECT_EQ(QApplication::focusWidget(), &d.action());
        EXPECT_EQ(databaseFiles(d.harness),
                  (std::vector<std::string>{"health.sqlite", "health.sqlite" + std::string(c.suffix)}));
        EXPECT_EQ(databaseWithItsCompanions(d.harness.root), before);
        EXPECT_EQ(zelt::readFile(outside), zelt::test::usersOwnBytes);

        d.rebuild();
        const std::string kept = rebuiltKeeping(d, documents, c.suffix, before);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(zelt::readFile(outside), zelt::test::usersOwnBytes);
        // In the log file (zelt.log) too, which names both files.
        EXPECT_TRUE(logFileHas(*d.model, "The damaged database is kept as Zelt/Data/" + kept + ", with " + c.named +
                                             " as Zelt/Data/" + kept + c.suffix + "."))
            << testing::PrintToString(d.model->log());
    }
#endif
}

}  // namespace
}  // namespace zeltara::test
