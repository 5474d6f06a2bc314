// What the database check makes of a journal or write-ahead log beside the database that no Zelt
// wrote, read by Zelt before SQLite plays it back: damage is found without anything of the
// library's files (or a file a journal names elsewhere) changed or deleted, and what a writer
// that stopped, or one at work, leaves is not taken for damage.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/LeftLibraries.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// The titles as the database file alone holds them, read from a copy of it without what lies
// beside it.
std::vector<std::string> titlesInTheFileAlone(const LibraryPaths& paths, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path copy = scratch / "alone.sqlite";
    fs::copy_file(paths.databasePath(), copy, fs::copy_options::overwrite_existing);
    std::vector<std::string> titles;
    Database db(copy, true);
    for (const Row& row : db.query("SELECT title FROM documents ORDER BY id", {}))
        titles.push_back(row.string("title").value_or(""));
    return titles;
}

std::vector<std::string> openedTitles(Library& library) {
    std::vector<std::string> titles;
    for (const Row& row : library.db().query("SELECT title FROM documents ORDER BY id", {}))
        titles.push_back(row.string("title").value_or(""));
    return titles;
}

// The big-endian four bytes at `at` of the journal beside the database set to `value`.
void setJournalNumber(const LibraryPaths& paths, std::size_t at, std::uint32_t value) {
    const fs::path journal = paths.databasePath().string() + "-journal";
    std::string bytes = readFile(journal).value_or("");
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    writeFileAtomically(journal, bytes);
}

// What a writer that never syncs (synchronous off) leaves when it is killed while it retitles
// every document: a journal of one part whose pages SQLite counts from the file's size.
void leftByAWriterThatNeverSyncs(const LibraryPaths& paths, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path database = paths.databasePath();
    {
        Database writer(database, false);
        writer.execute("PRAGMA synchronous = OFF; PRAGMA cache_size = 2; BEGIN IMMEDIATE;");
        writer.execute("UPDATE documents SET title = upper(title);");
        for (const char* suffix : {"", "-journal"})
            fs::copy_file(database.string() + suffix, scratch / ("left" + std::string(suffix)));
        writer.execute("ROLLBACK;");
    }
    for (const char* suffix : {"", "-journal"})
        fs::copy_file(scratch / ("left" + std::string(suffix)), database.string() + suffix,
                      fs::copy_options::overwrite_existing);
}

// The first page the journal promises to play back, other than the database's first, damaged
// where SQLite's checksum does not look (its first bytes, the page's own header): the journal
// reads as sound, and only the database it plays back into is damaged.
void pageDamagedUnderItsChecksum(const LibraryPaths& paths) {
    const fs::path journal = paths.databasePath().string() + "-journal";
    std::string bytes = readFile(journal).value_or("");
    const auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    const std::size_t sector = number(20);
    const std::size_t record = number(24) + 8;
    for (std::size_t part = 0; part + sector <= bytes.size() && bytes[part] != '\0';) {
        const std::size_t first = part + sector;
        for (std::uint32_t i = 0; i < number(part + 8); ++i) {
            const std::size_t at = first + i * record;
            if (number(at) == 1) continue;
            bytes[at + 4] = static_cast<char>(0xFF);
            writeFileAtomically(journal, bytes);
            return;
        }
        part = (first + number(part + 8) * record + sector - 1) / sector * sector;
    }
    ADD_FAILURE() << "no page to damage";
}

// A write-ahead log whose header gives pages of 1,024 bytes, beside the library's database kept
// with a write-ahead log of its own.
void logWithOtherPages(const LibraryPaths& paths, const fs::path& scratch) {
    {
        Database db(paths.databasePath(), false);
        db.execute("PRAGMA journal_mode = WAL;");
    }
    fs::create_directories(scratch);
    const fs::path other = scratch / "small pages.sqlite";
    Database writer(other, false);
    writer.execute("PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    writer.execute("CREATE TABLE notes (body); INSERT INTO notes VALUES (randomblob(5000));");
    fs::copy_file(other.string() + "-wal", paths.databasePath().string() + "-wal");
}

// What another SQLite program leaves that compacted the database into pages of 8 KiB (VACUUM) and
// was killed at its commit's end: the database written in the new size, the journal of the old.
void pageSizeChangedAtItsCommitsEnd(const LibraryPaths& paths) {
    const fs::path database = paths.databasePath();
    test::killedInSQLite({.atJournalDelete = 1, .journal = database.string() + "-journal"}, [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA page_size = 8192; VACUUM;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    ASSERT_TRUE(fs::exists(database.string() + "-journal"));
}

// The journal a killed writer left cut to 1 KiB, its header giving sectors of 4 KiB and the
// database 65,536 pages more than it holds, beside a database whose first byte is damaged.
void endingWithinItsFirstSector(const LibraryPaths& paths, std::uintmax_t journalSize = 1024) {
    test::leftByACrashRetitling(paths.root());
    const fs::path journal = paths.databasePath().string() + "-journal";
    fs::resize_file(journal, journalSize);
    setJournalNumber(paths, 16, static_cast<std::uint32_t>(fs::file_size(paths.databasePath()) / 4096 + 65536));
    setJournalNumber(paths, 20, 4096);
    test::databaseFirstByteDamaged(paths.root());
}

}  // namespace

// Each of these is damage: the check finds it on what it reads before SQLite plays the journal
// back (or reads the log), says it is the journal's (or the log's), and neither it nor a writing
// open changes or deletes a file of the data folder, or the file of the user's that a journal
// names as its super-journal; the database still holds the titles the killed writer half wrote.
TEST(DatabaseCheckJournal, AJournalOrLogNoZeltWroteIsDamageAndNothingIsPlayedBack) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    using Companion = DatabaseError::Companion;
    struct Case {
        const char* name;
        std::function<void(const LibraryPaths&, const fs::path& outside, const fs::path& scratch)> make;
        Companion companion;
    };
    const auto retitled = [](const std::function<void(const LibraryPaths&)>& then) {
        return [then](const LibraryPaths& paths, const fs::path&, const fs::path&) {
            test::leftByACrashRetitling(paths.root());
            then(paths);
        };
    };
    const std::vector<Case> cases{
        {"it names a file elsewhere as its super-journal",
         [](const LibraryPaths& paths, const fs::path& outside, const fs::path&) {
             test::leftByACrashRetitling(paths.root());
             test::journalNamesASuperJournal(paths.root(), outside);
         },
         Companion::journal},
        {"cut to half its size", retitled([](const LibraryPaths& paths) { test::journalCutInHalf(paths.root()); }),
         Companion::journal},
        {"its mark changed", retitled([](const LibraryPaths& paths) { test::journalMarkChanged(paths.root()); }),
         Companion::journal},
        {"its first sector zeroed",
         retitled([](const LibraryPaths& paths) { test::journalFirstSectorZeroed(paths.root()); }), Companion::journal},
        {"its first part's count zeroed", retitled([](const LibraryPaths& paths) { setJournalNumber(paths, 8, 0); }),
         Companion::journal},
        {"its first part's mark and count zeroed", retitled([](const LibraryPaths& paths) {
             setJournalNumber(paths, 0, 0);
             setJournalNumber(paths, 4, 0);
             setJournalNumber(paths, 8, 0);
         }),
         Companion::journal},
        {"its first part promising a page more than it holds", retitled([](const LibraryPaths& paths) {
             const fs::path journal = paths.databasePath().string() + "-journal";
             setJournalNumber(paths, 8, 1 + static_cast<std::uint32_t>(fs::file_size(journal) / 4104));
         }),
         Companion::journal},
        {"its pages counted from its size, cut within a page",
         [](const LibraryPaths& paths, const fs::path&, const fs::path& scratch) {
             leftByAWriterThatNeverSyncs(paths, scratch);
             const fs::path journal = paths.databasePath().string() + "-journal";
             fs::resize_file(journal, fs::file_size(journal) - 100);
         },
         Companion::journal},
        {"its pages passing their checksums, played back into a database they damage",
         retitled([](const LibraryPaths& paths) { pageDamagedUnderItsChecksum(paths); }), Companion::journal},
        {"it names a file elsewhere as its super-journal, beside a database whose first byte is damaged",
         [](const LibraryPaths& paths, const fs::path& outside, const fs::path&) {
             test::leftByACrashRetitling(paths.root());
             test::journalNamesASuperJournal(paths.root(), outside);
             test::databaseFirstByteDamaged(paths.root());
         },
         Companion::journal},
        {"its header giving the database more pages than it and the journal's pages account for",
         retitled([](const LibraryPaths& paths) { test::journalGrowsTheDatabase(paths.root(), 65536); }),
         Companion::journal},
        {"passed over by SQLite, beside a database that has grown since it began",
         [](const LibraryPaths& paths, const fs::path&, const fs::path&) {
             test::leftByACrashRetitling(paths.root(), false);
             std::string bytes = readFile(paths.databasePath()).value_or("");
             bytes += std::string(4096, '\0');
             writeFileAtomically(paths.databasePath(), bytes);
         },
         Companion::journal},
        {"beside a database cut to no bytes",
         retitled([](const LibraryPaths& paths) { test::databaseEmptied(paths.root()); }), Companion::journal},
        {"ending within the first sector its header gives, beside a database whose first byte is damaged",
         [](const LibraryPaths& paths, const fs::path&, const fs::path&) { endingWithinItsFirstSector(paths); },
         Companion::journal},
        {"its mark changed, beside the target of the symbolic link the database is reached through",
         retitled([](const LibraryPaths& paths) {
             test::journalMarkChanged(paths.root());
             test::reachedThroughALink(paths.root());
         }),
         Companion::journal},
        {"the write-ahead log of another database",
         [](const LibraryPaths& paths, const fs::path&, const fs::path&) { test::logOfAnotherDatabase(paths.root()); },
         Companion::writeAheadLog},
        {"the write-ahead log of another database, beside a database whose first byte is damaged",
         [](const LibraryPaths& paths, const fs::path&, const fs::path&) {
             test::logOfAnotherDatabase(paths.root());
             test::databaseFirstByteDamaged(paths.root());
         },
         Companion::writeAheadLog},
        {"a write-ahead log of pages of another size",
         [](const LibraryPaths& paths, const fs::path&, const fs::path& scratch) { logWithOtherPages(paths, scratch); },
         Companion::writeAheadLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const LibraryPaths paths(dir / "Medical");
        fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
        const fs::path outside = test::aFileOfTheUsers(dir.path());
        c.make(paths, outside, dir / "scratch");
        const std::map<std::string, std::string> before = test::folderDigests(paths.dataDir());

        const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, DatabaseCheck::Finding::damaged);
        EXPECT_TRUE(check.failure && check.failure->damaged());
        if (check.failure) {
            EXPECT_EQ(check.failure->inWords(), DatabaseError::companionDamaged(c.companion, "").inWords())
                << check.failure->what();
        }
        EXPECT_EQ(test::folderDigests(paths.dataDir()), before);
        EXPECT_EQ(readFile(outside), test::usersOwnBytes);

        try {
            Library library(paths, false);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& failure) {
            EXPECT_EQ(failure.inWords(), DatabaseError::companionDamaged(c.companion, "").inWords()) << failure.what();
        }
        EXPECT_EQ(test::folderDigests(paths.dataDir()), before);
        EXPECT_EQ(readFile(outside), test::usersOwnBytes);
    }
#endif
}

// What a writer that stopped in a transaction leaves is no damage, whether it had synced its
// journal and written into the database (the journal is played back, its titles gone) or not
// (SQLite passes over the journal, and the database holds none of its titles); nor is a journal
// of zeros alone, nor the journal of a writer at work in this process.
TEST(DatabaseCheckJournal, WhatAWriterThatStoppedOrIsAtWorkLeavesIsNoDamage) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    struct Case {
        const char* name;
        std::function<void(const LibraryPaths&, const fs::path& scratch)> make;
    };
    const std::vector<Case> cases{
        {"killed after its journal was synced",
         [](const LibraryPaths& paths, const fs::path&) { test::leftByACrashRetitling(paths.root()); }},
        {"killed before its journal was synced",
         [](const LibraryPaths& paths, const fs::path&) { test::leftByACrashRetitling(paths.root(), false); }},
        {"killed without ever syncing its journal (its pages counted from its size)",
         [](const LibraryPaths& paths, const fs::path& scratch) { leftByAWriterThatNeverSyncs(paths, scratch); }},
        {"killed at its commit's end, its journal written over the longer one of a writer killed before",
         [](const LibraryPaths& paths, const fs::path&) { test::leftByACrashAtItsCommitsEnd(paths.root()); }},
        {"the same, the database's first byte damaged since (the journal restores it)",
         [](const LibraryPaths& paths, const fs::path&) {
             test::leftByACrashAtItsCommitsEnd(paths.root());
             test::databaseFirstByteDamaged(paths.root());
         }},
        {"another SQLite program's, killed at its commit's end as it compacted the database into pages of 8 KiB",
         [](const LibraryPaths& paths, const fs::path&) { pageSizeChangedAtItsCommitsEnd(paths); }},
        {"killed after its journal was synced, the database reached through a symbolic link",
         [](const LibraryPaths& paths, const fs::path&) {
             test::leftByACrashRetitling(paths.root());
             test::reachedThroughALink(paths.root());
         }},
        {"a journal of zeros alone",
         [](const LibraryPaths& paths, const fs::path&) {
             writeFileAtomically(paths.databasePath().string() + "-journal", std::string(8192, '\0'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const LibraryPaths paths(dir / "Medical");
        fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
        const std::vector<std::string> titles = titlesInTheFileAlone(paths, dir / "before");
        c.make(paths, dir / "scratch");

        const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, DatabaseCheck::Finding::sound) << (check.failure ? check.failure->what() : "");
        Library library(paths, false);
        EXPECT_EQ(openedTitles(library), titles);
    }

    // A writer that spills its changes into the database holds it alone: only one that has not yet
    // is read beside.
    {
        SCOPED_TRACE("a writer at work");
        test::TempDir dir;
        const LibraryPaths paths(dir / "Medical");
        fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
        Database writer(paths.databasePath(), false);
        writer.execute("BEGIN IMMEDIATE; UPDATE documents SET title = upper(title);");
        ASSERT_TRUE(fs::exists(paths.databasePath().string() + "-journal"));

        const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, DatabaseCheck::Finding::sound) << (check.failure ? check.failure->what() : "");
        writer.execute("ROLLBACK;");
    }
#endif
}

// SQLite's own reading of a journal that ends within the first sector its header gives, beside a
// database whose header it cannot read: from 512 bytes on (a sector of its own) it sets the file
// to the pages the header gives, making it longer than anything accounts for, and deletes the
// journal; the check tells such a journal as damage and no file grows. Shorter, SQLite reads none
// of it, and the check tells only the database's own damage.
TEST(DatabaseCheckJournal, AJournalEndingWithinItsFirstSectorIsDamageFromWhereSQLiteReadsIt) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    for (const std::uintmax_t journalSize : {std::uintmax_t{1024}, std::uintmax_t{511}}) {
        SCOPED_TRACE(journalSize);
        test::TempDir dir;
        const LibraryPaths paths(dir / "Medical");
        fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
        endingWithinItsFirstSector(paths, journalSize);
        const std::uintmax_t size = fs::file_size(paths.databasePath());

        fs::create_directories(dir / "sqlite");
        const fs::path copy = dir / "sqlite" / "health.sqlite";
        for (const char* suffix : {"", "-journal"})
            fs::copy_file(paths.databasePath().string() + suffix, copy.string() + suffix);
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        EXPECT_NE(sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_FALSE(fs::exists(copy.string() + "-journal"));
        const bool read = journalSize >= 512;
        EXPECT_EQ(fs::file_size(copy), read ? (size / 4096 + 65536) * 4096 : size);

        const std::map<std::string, std::string> before = test::folderDigests(paths.dataDir());
        const DatabaseCheck::Result check = DatabaseCheck::of(paths.databasePath(), DatabaseCheck::Depth::schema);
        EXPECT_EQ(check.finding, DatabaseCheck::Finding::damaged);
        ASSERT_TRUE(check.failure);
        EXPECT_EQ(check.failure->damagedCompanion(),
                  read ? std::optional(DatabaseError::Companion::journal) : std::nullopt)
            << check.failure->what();
        EXPECT_EQ(test::folderDigests(paths.dataDir()), before);
    }
#endif
}
