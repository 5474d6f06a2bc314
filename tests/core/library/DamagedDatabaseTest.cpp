#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/DamagedDatabase.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/SetAsideError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/Immutable.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/RecordFixture.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const Clock damagedAt = [] { return sys_days{year{2026} / 12 / 15} + hours{9} + minutes{30}; };

// A library indexed once, with the user's title on one document and a record whose file is
// gone; then its database is overwritten with bytes that are no database, beside its journal,
// write-ahead log and shared-memory file.
struct DamagedLibrary {
    test::TempDir dir;
    LibraryPaths paths{dir.path()};
    const std::string damagedBytes = std::string(4096, 'Z') + "not a database";

    DamagedLibrary() {
        test::put(paths.root() / "kept.txt", "a file that is still there");
        {
            Library library(paths, false);
            library.scan();
            RecordFile record = *library.loadRecord(library.allRecordIDs().front());
            record.user.title = "My own title";
            library.saveRecord(record);
            library.saveRecord(test::makeRecord("a100000000000000", "gone.pdf", "missing"));
        }
        writeFileAtomically(paths.databasePath(), damagedBytes);
        for (const char* companion : {"-journal", "-wal", "-shm"})
            writeFileAtomically(fs::path(paths.databasePath().string() + companion), std::string("its ") + companion);
    }

    // The bytes of every file of the data folder, by name, but the records and the lock.
    std::map<std::string, std::string> dataBytes() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(paths.dataDir())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != LibraryLock::fileName) files[name] = readFile(entry.path()).value_or("?");
        }
        return files;
    }

    std::vector<std::string> dataFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(paths.dataDir()))
            if (entry.is_regular_file() && entry.path().filename().string().starts_with("health"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// The damaged file and its companions are kept, under one new name, with their bytes; the next
// writing open makes a new database and indexes every record, also the one whose file is gone
// (which a scan alone would not), with the user's edits.
TEST(DamagedDatabase, IsKeptBesideWithItsJournalAndTheNextOpenRebuildsFromTheRecords) {
    DamagedLibrary d;
    const DamagedDatabase::Outcome outcome = DamagedDatabase::setAside(d.paths, damagedAt);
    EXPECT_FALSE(outcome.opensNow);
    const std::optional<fs::path>& kept = outcome.kept;
    ASSERT_EQ(kept, d.paths.dataDir() / "health.damaged-2026-12-15T09-30-00Z.sqlite");
    EXPECT_EQ(readFile(*kept), d.damagedBytes);
    for (const char* companion : {"-journal", "-wal", "-shm"})
        EXPECT_EQ(readFile(kept->string() + companion), std::string("its ") + companion);
    EXPECT_EQ(d.dataFiles(), (std::vector<std::string>{"health.damaged-2026-12-15T09-30-00Z.sqlite",
                                                       "health.damaged-2026-12-15T09-30-00Z.sqlite-journal",
                                                       "health.damaged-2026-12-15T09-30-00Z.sqlite-shm",
                                                       "health.damaged-2026-12-15T09-30-00Z.sqlite-wal"}));

    Library library(d.paths, false);
    EXPECT_FALSE(Rebuilder::unfinished(d.paths));
    std::vector<std::string> documents;
    for (const Row& row : library.db().query("SELECT title, status FROM documents ORDER BY status", {}))
        documents.push_back(row.string("title").value_or("-") + " " + *row.string("status"));
    EXPECT_EQ(documents, (std::vector<std::string>{"gone.pdf missing", "My own title new"}));

    // Damaged again within the same second: the first kept file stays as it is.
    writeFileAtomically(d.paths.databasePath(), "damaged again");
    EXPECT_EQ(DamagedDatabase::setAside(d.paths, damagedAt).kept,
              d.paths.dataDir() / "health.damaged-2026-12-15T09-30-00Z-2.sqlite");
    EXPECT_EQ(readFile(*kept), d.damagedBytes);
}

// What keeps the database where it is is told in words, and everything stays as it was: no
// file renamed, no rebuild asked of the next open.
TEST(DamagedDatabase, ARefusalLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const LibraryPaths&)> refuse;  // the undo
        std::string words;
    };
    const std::vector<Case> cases{
        {"another run has the library open",
         [](const LibraryPaths& paths) -> std::function<void()> {
             auto lock = std::make_shared<std::optional<LibraryLock>>(LibraryLock::open(paths));
             (*lock)->share();
             return [lock] { lock->reset(); };
         },
         "The damaged database stays where it is: another Zelt run has this library open. Try again once it has "
         "ended."},
        {"a data folder that cannot be written",
         [](const LibraryPaths& paths) -> std::function<void()> {
             if (!test::setImmutable(paths.dataDir(), true)) return {};
             return [folder = paths.dataDir()] { test::setImmutable(folder, false); };
         },
         "The damaged database stays where it is: Zelt is not allowed to rename files in the folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedLibrary d;
        const std::vector<std::string> before = d.dataFiles();
        const std::function<void()> undo = c.refuse(d.paths);
        if (!undo) {
            std::cout << "skipped (" << c.name << "): cannot make a folder immutable here\n";
            continue;
        }
        std::string said;
        try {
            DamagedDatabase::setAside(d.paths, damagedAt);
        } catch (const SetAsideError& error) {
            said = error.what();
        }
        undo();
        EXPECT_TRUE(said.starts_with(c.words)) << said;
        EXPECT_EQ(d.dataFiles(), before);
        EXPECT_EQ(readFile(d.paths.databasePath()), d.damagedBytes);
        EXPECT_FALSE(Rebuilder::unfinished(d.paths));
    }
}

// Another run made the database anew (or it was mended) between the page that found it damaged
// and the user's confirmation: the set-aside checks it again under the lock and leaves it.
TEST(DamagedDatabase, ADatabaseThatOpensNowIsNeverSetAside) {
    DamagedLibrary d;
    for (const char* companion : {"", "-journal", "-wal", "-shm"}) fs::remove(d.paths.databasePath().string() + companion);
    { Library mended(d.paths, false); }
    const std::map<std::string, std::string> before = d.dataBytes();

    const DamagedDatabase::Outcome outcome = DamagedDatabase::setAside(d.paths, damagedAt);
    EXPECT_TRUE(outcome.opensNow);
    EXPECT_EQ(outcome.kept, std::nullopt);
    EXPECT_EQ(d.dataBytes(), before);
    EXPECT_FALSE(Rebuilder::unfinished(d.paths));
}

// A set-aside killed before any of its steps, or failing there, loses nothing: killed, the next
// open either finds the damaged database as it was (and offers the rebuild again) or finishes
// the set-aside (the damaged database and its journal, write-ahead log and shared-memory file
// kept together under the new name) and opens the rebuilt library; failed, everything is as it
// was. No temporary file is left in either case.
TEST(DamagedDatabase, ASetAsideCutOffAtAnyStepLosesNothing) {
    int steps = 0;
    {
        DamagedLibrary counted;
        DamagedDatabase::setAside(counted.paths, damagedAt, [&](int step) { steps = step; });
    }
    ASSERT_GE(steps, 7);  // the mark, four files, the rebuild's request, the mark's removal
    const std::string kept = "health.damaged-2026-12-15T09-30-00Z.sqlite";
    for (int cut = 1; cut <= steps; ++cut) {
        SCOPED_TRACE("step " + std::to_string(cut));
        {
            SCOPED_TRACE("killed");
            DamagedLibrary d;
            const std::map<std::string, std::string> before = d.dataBytes();
            const int signal = test::signalEndingChild([&] {
                DamagedDatabase::setAside(d.paths, damagedAt, [&](int step) {
                    if (step == cut) ::raise(SIGKILL);
                });
            });
            ASSERT_EQ(signal, SIGKILL);
            const std::map<std::string, std::string> killed = d.dataBytes();
            std::optional<Library> next;
            try {
                next.emplace(d.paths, false);
            } catch (const DatabaseError& failure) {
                EXPECT_TRUE(failure.damaged()) << failure.what();
            }
            if (!next) {
                EXPECT_EQ(cut, 1);
                EXPECT_EQ(killed, before);
                continue;
            }
            std::map<std::string, std::string> after = d.dataBytes();
            for (const char* companion : {"", "-journal", "-wal", "-shm"})
                EXPECT_EQ(after[kept + companion], before.at(std::string("health.sqlite") + companion)) << companion;
            EXPECT_EQ(next->db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
            std::erase_if(after, [&](const auto& file) { return file.first.starts_with(kept); });
            after.erase("health.sqlite");
            EXPECT_EQ(after, (std::map<std::string, std::string>{}));
        }
        {
            SCOPED_TRACE("failed");
            DamagedLibrary d;
            const std::map<std::string, std::string> before = d.dataBytes();
            std::string said;
            try {
                DamagedDatabase::setAside(d.paths, damagedAt, [&](int step) {
                    if (step == cut) throw FileWriteError("Could not write: injected");
                });
            } catch (const SetAsideError& failure) {
                said = failure.what();
            }
            EXPECT_TRUE(said.starts_with("The damaged database stays where it is")) << said;
            EXPECT_EQ(d.dataBytes(), before);
        }
    }
}
