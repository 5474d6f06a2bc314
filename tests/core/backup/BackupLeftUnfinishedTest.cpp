// A backup of a library whose database a writer that stopped left unfinished, with the journal
// that only a writing open plays back (as a read-only library's backup meets it): the database
// and the journal are held as they are, and copies of them are played back and read first.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

// A sound journal: the backup is complete, counted from the copy played back, and says so in
// its manifest and read-me. One that plays back into a damaged database (a failing disk turned
// bytes of its body over, which SQLite's own reading of it does not see): the backup is the one
// of a damaged database, naming what is damaged. Either way the library's files stay as they
// were (nothing played back into them), the backup holds them byte for byte, and no staging is
// left. The same whether the backup is asked for so, or meets the journal as a read-only
// connection's copy of the database is refused, and for a database reached through a symbolic
// link, whose journal lies beside the link's target.
TEST(BackupLeftUnfinished, TheDatabaseAndItsJournalAreHeldAsTheyAreAndReadPlayedBack) {
    struct Case {
        const char* name;
        // Leaves the library at `root` so; false where this build cannot.
        std::function<bool(const fs::path& root)> arrange;
        bool sound;
        std::int64_t documents;
    };
    const std::vector<Case> cases{
        {"a writer killed in a transaction",
         [](const fs::path& root) {
             test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
             Library(LibraryPaths(root), false).scan();
             test::leftByACrash(root);
             return true;
         },
         true, 1},
        {"a writer killed in a transaction, the database reached through a symbolic link",
         [](const fs::path& root) {
             test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
             Library(LibraryPaths(root), false).scan();
             test::leftByACrash(root);
             test::reachedThroughALink(root);
             return true;
         },
         true, 1},
        {"a writer killed in a transaction, its journal's body since damaged",
         [](const fs::path& root) {
#ifdef ZELT_SAMPLE_LIBRARY
             fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
             test::leftByACrashWithADamagedJournal(root);
             return true;
#else
             (void)root;
             return false;
#endif
         },
         false, 0},
    };
    const std::vector<std::pair<const char*, std::function<Backup::Created(const LibraryPaths&, const fs::path&)>>>
        ways{{"asked for as such",
              [](const LibraryPaths& paths, const fs::path& backup) {
                  return Backup::createLeftUnfinished(paths, backup, {}, {});
              }},
             {"met by a read-only open", [](const LibraryPaths& paths, const fs::path& backup) {
                  Library library(paths, true);
                  return Backup::create(library, backup, {}, {});
              }}};
    for (const auto& [way, backUp] : ways)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way);
            test::TempDir dir;
            const fs::path root = dir / "Medical";
            if (!c.arrange(root)) continue;
            const LibraryPaths paths(root);
            const std::map<std::string, std::string> before = test::filesUnder(root);
            // Beside the target of the link the database may be reached through.
            const std::optional<std::string> journal =
                readFile(fs::canonical(paths.databasePath()).string() + "-journal");
            ASSERT_TRUE(journal);

            const fs::path backup = dir / "b.zeltbackup";
            const Backup::Created created = backUp(paths, backup);
            EXPECT_EQ(created.leftUnfinished, c.sound);
            EXPECT_EQ(created.damagedDatabase, !c.sound);
            EXPECT_EQ(created.manifest.leftUnfinished, c.sound ? std::optional(true) : std::nullopt);
            EXPECT_EQ(created.manifest.documents, c.documents);
            EXPECT_EQ(created.manifest.notCounted, std::nullopt);
            EXPECT_EQ(test::filesUnder(root), before) << "the library's own files were changed";

            const std::map<std::string, std::string> held = Backup::withMounted(
                backup, std::nullopt, [](const fs::path& mount) { return test::filesUnder(mount); });
            const std::vector<std::pair<std::string, std::string>> heldAsTheyAre{
                {"Zelt/Data/health.sqlite", before.at("Zelt/Data/health.sqlite")},
                {"Zelt/Data/health.sqlite-journal", *journal}};
            for (const auto& [file, bytes] : heldAsTheyAre) {
                const auto found = held.find("Medical/" + file);
                EXPECT_TRUE(found != held.end() && found->second == bytes) << file << " is not held as it is";
            }
            const std::string readme = held.at(std::string(Backup::readmeName));
            const std::string note =
                c.sound ? std::string(Backup::leftUnfinishedNote) : Backup::damagedNote(created.damagedCompanion);
            EXPECT_NE(readme.find(note), std::string::npos) << readme;
            for (const auto& entry : fs::directory_iterator(paths.dataDir()))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".zelt-")) << "staging left behind";
        }
}
