#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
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
#include "tests/support/LeftLibraries.hpp"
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

    // Makes the database anew from the record files, as another run's rebuild would, with a row
    // that lives only in the database (a health type of an import).
    void mend() const {
        for (const char* companion : {"", "-journal", "-wal", "-shm"}) fs::remove(paths.databasePath().string() + companion);
        Library mended(paths, false);
        mended.rebuildIndex();
        mended.db().run("INSERT INTO health_types(type, name) VALUES ('HKQuantityTypeIdentifierStepCount', 'Steps')", {});
    }

    // What a check of the database left in the data folder: nothing, once it has ended.
    std::vector<std::string> checkCopies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(paths.dataDir()))
            if (entry.path().filename().string().starts_with(".zelt-check-")) names.push_back(entry.path().filename());
        return names;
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

// A database reached through a symbolic link is set aside as the link: the file it leads to and
// the journal, log and shared-memory file SQLite keeps beside that file stay where they are with
// their bytes, named, and read together still through the link kept; the next open makes a new
// database from the records.
TEST(DamagedDatabase, ReachedThroughALinkTheLinkIsKeptAndWhatItLeadsToStaysWithItsJournal) {
    DamagedLibrary d;
    test::reachedThroughALink(d.paths.root());
    const fs::path target = fs::canonical(d.paths.dataDir() / "kept.sqlite");

    const DamagedDatabase::Outcome outcome = DamagedDatabase::setAside(d.paths, damagedAt);
    const fs::path kept = d.paths.dataDir() / "health.damaged-2026-12-15T09-30-00Z.sqlite";
    EXPECT_EQ(outcome.kept, kept);
    EXPECT_TRUE(fs::is_symlink(kept));
    EXPECT_EQ(outcome.linkedTo, target);
    std::vector<fs::path> companions;
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        companions.emplace_back(target.string() + companion);
        EXPECT_EQ(readFile(companions.back()), std::string("its ") + companion);
    }
    EXPECT_EQ(outcome.keptWith, companions);
    EXPECT_EQ(readFile(kept), d.damagedBytes);

    Library library(d.paths, false);
    EXPECT_FALSE(fs::is_symlink(d.paths.databasePath()));
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
    EXPECT_EQ(readFile(target), d.damagedBytes);
    for (const fs::path& companion : companions) EXPECT_TRUE(fs::exists(companion)) << companion;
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
// and the user's confirmation, and may have been killed in a write to it, leaving a journal that
// only a writing open plays back: the set-aside checks it again under the lock as Zelt's own
// open would, and opens it as it is, its data kept.
TEST(DamagedDatabase, ADatabaseThatOpensNowIsNeverSetAside) {
    struct Case {
        const char* name;
        bool killedInAWrite;
    };
    for (const Case c : {Case{"mended", false}, Case{"mended, then its writer killed in a write", true}}) {
        SCOPED_TRACE(c.name);
        DamagedLibrary d;
        d.mend();
        if (c.killedInAWrite) test::leftByACrash(d.dir.path());
        const std::map<std::string, std::string> before = d.dataBytes();

        const DamagedDatabase::Outcome outcome = DamagedDatabase::setAside(d.paths, damagedAt);
        EXPECT_TRUE(outcome.opensNow);
        EXPECT_EQ(outcome.kept, std::nullopt);
        EXPECT_FALSE(Rebuilder::unfinished(d.paths));
        if (!c.killedInAWrite) {
            EXPECT_EQ(d.dataBytes(), before);
        }
        // A journal left by the killed writer is played back: the write it cut off is undone.
        EXPECT_EQ(d.dataFiles(), std::vector<std::string>{"health.sqlite"});
        EXPECT_EQ(d.checkCopies(), std::vector<std::string>{});
        Database db(d.paths.databasePath(), true);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM health_types", {}), 1);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM documents", {}), 2);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uncommitted'", {}), 0);
    }
}

// The first writing open of a damaged database (the application's, a backup's or a summary's
// run) finds the damage before it changes anything: its journal, write-ahead log and
// shared-memory file stay as they are beside it, for the set-aside and for a backup.
TEST(DamagedDatabase, AWritingOpenLeavesEveryFileOfADamagedDatabase) {
    struct Case {
        const char* name;
        std::vector<std::string> companions;
    };
    const std::vector<Case> cases{
        {"a journal, a write-ahead log and shared memory", {"-journal", "-wal", "-shm"}},
        {"a write-ahead log and shared memory", {"-wal", "-shm"}},
        {"a journal", {"-journal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedLibrary d;
        for (const std::string companion : {"-journal", "-wal", "-shm"})
            if (std::find(c.companions.begin(), c.companions.end(), companion) == c.companions.end())
                fs::remove(d.paths.databasePath().string() + companion);
        const std::map<std::string, std::string> before = d.dataBytes();
        std::string said;
        try {
            Library library(d.paths, false);
        } catch (const DatabaseError& failure) {
            EXPECT_TRUE(failure.damaged()) << failure.what();
            said = failure.inWords();
        }
        EXPECT_EQ(said, "The library's database is damaged or not a database.");
        EXPECT_EQ(d.dataBytes(), before);
        EXPECT_EQ(d.checkCopies(), std::vector<std::string>{});
    }
}

// A mark that says where a cut-off set-aside was sending the files is trusted no further than
// the database: beside one that opens, it is dropped and the database opened as it is; one
// that cannot be acted on (naming a file that is there, too long a name, far longer than any
// mark) is dropped and the open goes on as without it, to the page that offers the rebuild. It
// never blocks an open, a mark of 200 MB is not read whole, and nothing is lost.
TEST(DamagedDatabase, AMarkIsTrustedNoFurtherThanTheDatabase) {
    const auto writeMark = [](std::string text) {
        return [text = std::move(text)](const fs::path& mark) { writeFileAtomically(mark, text); };
    };
    struct Case {
        const char* name;
        bool sound;
        std::function<void(const fs::path& mark)> mark;
        std::string fileThere;  // a file of the data folder that the mark names
    };
    const std::vector<Case> cases{
        {"beside a sound database", true, writeMark("health.damaged-2026-12-15T09-30-00Z.sqlite\n")},
        {"naming a file that is there", false, writeMark("health.damaged-earlier.sqlite\n"),
         "health.damaged-earlier.sqlite"},
        {"too long a name", false, writeMark("health.damaged-" + std::string(300, 'x') + ".sqlite\n")},
        {"of 200 MB",
         false,
         [](const fs::path& mark) {
             std::ofstream out(mark, std::ios::binary);
             out << "health.damaged-";
             out.seekp(200'000'000);
             out << '\n';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedLibrary d;
        if (c.sound) d.mend();
        if (!c.fileThere.empty()) writeFileAtomically(d.paths.dataDir() / c.fileThere, "a file of its own");
        const std::map<std::string, std::string> before = d.dataBytes();
        const fs::path mark = d.paths.dataDir() / "database-set-aside";
        c.mark(mark);

        if (c.sound) {
            Library library(d.paths, false);
            EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM health_types", {}), 1);
            EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
            EXPECT_FALSE(fs::exists(mark));
            EXPECT_EQ(d.dataFiles(), std::vector<std::string>{"health.sqlite"});
            EXPECT_FALSE(Rebuilder::unfinished(d.paths));
            continue;
        }
        std::string said;
        try {
            Library library(d.paths, false);
        } catch (const DatabaseError& failure) {
            said = failure.inWords();
        }
        EXPECT_EQ(said, "The library's database is damaged or not a database.");
        EXPECT_FALSE(fs::exists(mark));
        EXPECT_EQ(d.dataBytes(), before);

        // The page's rebuild then works.
        EXPECT_EQ(DamagedDatabase::setAside(d.paths, damagedAt).kept,
                  d.paths.dataDir() / "health.damaged-2026-12-15T09-30-00Z.sqlite");
        Library library(d.paths, false);
        EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
        if (!c.fileThere.empty()) {
            EXPECT_EQ(readFile(d.paths.dataDir() / c.fileThere), "a file of its own");
        }
    }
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
