/*
 * Brings a library's database into the states that a killed writer, another program or damage
 * leaves on disk. Some functions make a real SQLite journal or log by copying the files while a
 * transaction or connection is open. Others then edit those files byte by byte, so the functions
 * that change a journal need one that an earlier call left. The database must not be open
 * elsewhere meanwhile, as files are replaced under their names.
 */
#include "tests/support/LeftLibraries.hpp"

#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "ZeltCore/util/AtomicFile.hpp"

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

namespace fs = std::filesystem;

// Only the version number goes down by one; the tables keep their present form.
void indexedByAnOlderVersion(const fs::path& root) {
    Database db(LibraryPaths(root).databasePath(), false);
    db.execute("PRAGMA user_version = " + std::to_string(Schema::version - 1) + ";");
}

namespace {

// What a Zelt killed in the middle of `body`, a write of one transaction, leaves: the database
// with changes that never committed, and the journal that takes them back. The files are kept
// aside in a folder of their own: `root` may be a test's temporary folder itself, beside which
// other tests run.
void killedIn(const fs::path& root, const std::function<void(Database& writer)>& body, bool spilled = true) {
    const fs::path database = LibraryPaths(root).databasePath();
    const fs::path journal = database.string() + "-journal";
    const TempDir aside;
    {
        Database writer(database, false);
        // A transaction larger than the page cache spills into the database file, which makes
        // its journal one that must be played back.
        writer.execute(spilled ? "PRAGMA cache_size = 2; BEGIN IMMEDIATE;" : "BEGIN IMMEDIATE;");
        body(writer);
        // What the killed writer leaves behind: the database, its journal and no lock.
        fs::copy_file(database, aside / "health.sqlite");
        // The journal exists only while the transaction is open, so it is copied before the
        // rollback. Without a journal the copy throws, so `body` has to change something.
        fs::copy_file(journal, aside / "health.sqlite-journal");
        writer.execute("ROLLBACK;");
    }
    // Put back only once the writer is closed: its rollback restored the database and ended the
    // journal, and these copies bring the unfinished write back.
    fs::copy_file(aside / "health.sqlite", database, fs::copy_options::overwrite_existing);
    fs::copy_file(aside / "health.sqlite-journal", journal, fs::copy_options::overwrite_existing);
}

}  // namespace

void leftByACrash(const fs::path& root) {
    killedIn(root, [](Database& writer) {
        writer.execute("CREATE TABLE uncommitted (b);");
        // About 400 KB of new rows, far more than the two pages of cache hold, so part of them
        // reaches the database file before the copy is made.
        for (int i = 0; i < 100; ++i) writer.run("INSERT INTO uncommitted VALUES (randomblob(4000))", {});
    });
}

fs::path aSmallDatabaseLeftByACrash(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    fs::create_directories(database.parent_path());
    // The unnamed Database is closed at the end of this statement, so the 30 rows are committed
    // and no connection is open when the crash is staged.
    Database(database, false)
        .execute(
            "CREATE TABLE kept (b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO kept SELECT randomblob(2000) FROM n;");
    leftByACrash(root);
    return database;
}

void leftByACrashWithADamagedJournal(const fs::path& root) {
    killedIn(root, [](Database& writer) { writer.execute("UPDATE health_samples SET value_num = value_num + 1;"); });
    const fs::path journal = LibraryPaths(root).databasePath().string() + "-journal";
    std::string bytes = readFile(journal).value_or("");
    // Inverts one byte in every 997 from offset 4096 on (4096, 5093, 6090), which changes each
    // byte it meets. The journal's header lies before that and stays readable.
    for (std::size_t at = 4096; at < bytes.size(); at += 997) bytes[at] = static_cast<char>(~bytes[at]);
    writeFileAtomically(journal, bytes);
}

void leftByACrashRetitling(const fs::path& root, bool spilled) {
    killedIn(
        root, [](Database& writer) { writer.execute("UPDATE documents SET title = upper(title);"); }, spilled);
}

namespace {

fs::path journalOf(const fs::path& root) { return LibraryPaths(root).databasePath().string() + "-journal"; }

// The big-endian four bytes of `value`.
std::string fourBytes(std::uint32_t value) {
    // SQLite writes the numbers in a journal's header and records with the high byte first on
    // every machine: 0x01020304 becomes the bytes 01 02 03 04.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The mark at the start of a journal and at the end of a super-journal's record. The length is
// given so that the string does not depend on where a zero byte would end it.
const std::string journalMark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

}  // namespace

void leftByACrashAtItsCommitsEnd(const fs::path& root) {
    // Its page cache holds the whole write: nothing is synced or written into the database.
    killedIn(
        root,
        [](Database& writer) {
            // A negative cache size counts in KiB: 262144 of them are 256 MiB.
            writer.execute("PRAGMA cache_size = -262144; UPDATE health_samples SET value_num = value_num + 1;");
        },
        false);
    const fs::path database = LibraryPaths(root).databasePath();
    // In this journal mode a commit takes effect when the journal is deleted. A writer stopped at
    // that point has written its pages, yet the next opening takes them back.
    const int ended = killedInSQLite({.atJournalDelete = 1, .journal = journalOf(root)}, [&] {
        Database writer(database, false);
        writer.execute("UPDATE documents SET title = upper(title) WHERE id = (SELECT MIN(id) FROM documents);");
    });
    // A second writer that ended in any other way would leave a different state, and the tests
    // would then check the wrong thing.
    if (ended != SIGKILL) throw std::runtime_error("the second writer was not killed at its commit's end");
}

void journalGrowsTheDatabase(const fs::path& root, std::uint32_t pagesMore) {
    std::string bytes = readFile(journalOf(root)).value_or("");
    // Reads four bytes, high byte first, at an offset of the header.
    const auto number = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // In the header, offset 8 holds the number of page records, 12 the checksum's start value, 16
    // the database's size in pages before the transaction, 20 the sector size and 24 the page
    // size.
    const std::uint32_t promised = number(8);
    const std::uint32_t nonce = number(12);
    const std::uint32_t sector = number(20);
    const std::uint32_t pageSize = number(24);
    const std::uintmax_t databaseSize = fs::file_size(LibraryPaths(root).databasePath());
    // Rounds up, so a part of a page counts as one: 40961 bytes with pages of 4096 give 11.
    const auto pages = static_cast<std::uint32_t>((databaseSize + pageSize - 1) / pageSize);
    // Its first part as SQLite plays it back, one page more: the one past the database's end.
    bytes.resize(sector + static_cast<std::size_t>(promised) * (pageSize + 8));
    // A record is the page number, the page and its checksum, hence the pageSize + 8 above. The
    // checksum adds bytes of the page to the start value, so for a page of zeros it is the start
    // value itself.
    bytes += fourBytes(pages + 1) + std::string(pageSize, '\0') + fourBytes(nonce);
    bytes.replace(8, 4, fourBytes(promised + 1));
    // Playback sets the database to this size, so it ends up `pagesMore` pages larger than it is
    // now.
    bytes.replace(16, 4, fourBytes(pages + pagesMore));
    writeFileAtomically(journalOf(root), bytes);
}

void databaseFirstByteDamaged(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    std::string bytes = readFile(database).value_or("");
    // A SQLite file begins with the text "SQLite format 3", so this one byte is enough for it to
    // be refused as not a database.
    bytes[0] = static_cast<char>(0xA6);
    writeFileAtomically(database, bytes);
}

// The file stays in place without content, which SQLite takes for a new, empty database.
void databaseEmptied(const fs::path& root) { fs::resize_file(LibraryPaths(root).databasePath(), 0); }

void reachedThroughALink(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    const fs::path target = database.parent_path() / "kept.sqlite";
    fs::rename(database, target);
    // SQLite follows the link and looks for these files beside the real database, so they have to
    // take the target's name. Those that do not exist are passed over through the error code.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code absent;
        fs::rename(database.string() + suffix, target.string() + suffix, absent);
    }
    // The link holds only the file name, so it is resolved within its own folder and survives a
    // move of the whole library.
    fs::create_symlink(target.filename(), database);
}

void journalNamesASuperJournal(const fs::path& root, const fs::path& file) {
    std::string bytes = readFile(journalOf(root)).value_or("");
    // Fills up to a full sector with zeros: 1000 bytes become 1024.
    bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
    const std::string name = file.string();
    std::uint32_t checksum = 0;
    // The checksum is the plain sum of the name's characters: "ab" gives 97 + 98 = 195.
    for (const char c : name) checksum += static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
    const std::uint32_t pageSize = 4096;
    // SQLite looks for this record at the journal's end: a page number, the name, its length, its
    // checksum and the mark. The number is that of the page at the 1 GiB offset, which never holds
    // data: 262144 + 1 with pages of 4096 bytes.
    bytes += fourBytes(0x40000000U / pageSize + 1) + name + fourBytes(static_cast<std::uint32_t>(name.size())) +
             fourBytes(checksum) + journalMark;
    writeFileAtomically(journalOf(root), bytes);
}

const std::string usersOwnBytes = "%PDF the user's own";

fs::path aFileOfTheUsers(const fs::path& folder) {
    const fs::path file = folder / "papers" / "important.pdf";
    fs::create_directories(file.parent_path());
    writeFileAtomically(file, usersOwnBytes);
    return file;
}

void journalCutInHalf(const fs::path& root) {
    const std::string bytes = readFile(journalOf(root)).value_or("");
    // Keeps the header, whose record count now promises more than the file holds.
    writeFileAtomically(journalOf(root), bytes.substr(0, bytes.size() / 2));
}

void journalMarkChanged(const fs::path& root) {
    std::string bytes = readFile(journalOf(root)).value_or("");
    // The new text has eight bytes like the mark, so everything after it keeps its offset.
    bytes.replace(0, journalMark.size(), "NotAMark");
    writeFileAtomically(journalOf(root), bytes);
}

void journalFirstSectorZeroed(const fs::path& root) {
    std::string bytes = readFile(journalOf(root)).value_or("");
    // As many zeros as bytes taken out: the page records behind the first sector stay where they
    // were.
    bytes.replace(0, 512, std::string(512, '\0'));
    writeFileAtomically(journalOf(root), bytes);
}

void logOfAnotherDatabase(const fs::path& root) {
    const TempDir other;
    const fs::path database = other / "other.sqlite";
    {
        Database writer(database, false);
        // The page size comes first because SQLite no longer changes it in WAL mode. Without
        // automatic checkpoints all the rows stay in the log.
        writer.execute("PRAGMA page_size = 4096; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        writer.execute("CREATE TABLE notes (body); CREATE TABLE more (body);");
        for (int i = 0; i < 20; ++i) writer.run("INSERT INTO notes VALUES (randomblob(3000))", {});
        // What a writer that was killed leaves: the log, before its close writes it into the file.
        fs::copy_file(database.string() + "-wal", LibraryPaths(root).databasePath().string() + "-wal");
    }
}

void leftInItsLogByAnotherProgram(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    const TempDir aside;
    const std::vector<std::string> left{"", "-wal"};
    {
        Database writer(database, false);
        // With checkpoints off, the new table is only in the log, so the copied database shows it
        // only together with the copied log.
        writer.execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        writer.execute("CREATE TABLE another_programs (body);");
        for (const std::string& suffix : left) fs::copy_file(database.string() + suffix, aside / ("left" + suffix));
    }
    // Closed, the writer played its log into the database and deleted it.
    for (const std::string& suffix : left)
        fs::copy_file(aside / ("left" + suffix), database.string() + suffix, fs::copy_options::overwrite_existing);
}

// Looks for a place where damage makes VACUUM INTO fail with the error that reads as a full disk.
// Gives its offset and leaves the damage in; if no place does that, the database gets its sound
// bytes back and the result is empty.
std::optional<std::uintmax_t> damagedInItsMiddle(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    const std::string sound = readFile(database).value_or("");
    std::string noise(3000, '\0');
    std::uint32_t seed = 1997;
    for (char& byte : noise) {
        // A fixed seed gives the same noise in every run, so the same database is damaged at the
        // same place.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    const TempDir scratch;
    const fs::path copy = scratch / "damaged copy.sqlite";
    std::string quoted;
    // Doubles each single quote, as an SQL string needs: it's becomes it''s.
    for (const char c : copy.string()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // Starts at the page a third into the file, 100 bytes past its beginning, and goes on page by
    // page. In a file of 1228800 bytes the first offset is 409700. With 3000 bytes of noise each
    // try stays within one page of 4096.
    for (std::uintmax_t at = sound.size() / 3 / 4096 * 4096 + 100; at + noise.size() <= sound.size(); at += 4096) {
        // Every try starts from the sound bytes, so only one place is damaged at a time.
        std::string damaged = sound;
        damaged.replace(at, noise.size(), noise);
        writeFileAtomically(database, damaged);
        std::error_code ignored;
        // VACUUM INTO refuses a target that already has content, so a copy left by the try before
        // must go.
        fs::remove(copy, ignored);
        bool full = false;
        try {
            Database db(database, true);
            db.scalar("SELECT COUNT(*) FROM sqlite_master", {});
            db.execute("VACUUM INTO '" + quoted + "'");
        } catch (const DatabaseError& failure) {
            // Other errors do not count, nor does a VACUUM that succeeds: the search then moves on
            // to the next page.
            full = failure.diskFull();
        }
        fs::remove(copy, ignored);
        if (full) return at;
    }
    writeFileAtomically(database, sound);
    return std::nullopt;
}

void rebuildCutOff(const fs::path& root) {
    Library library(LibraryPaths(root), false);
    std::stop_source stop;
    try {
        // The stop is asked for from within the first progress step, so the rebuild has already
        // begun when it sees the request. The Cancelled that follows is expected; any other
        // exception reaches the test.
        const Progress stopAtTheFirst = [&stop](const ProgressStep&) { stop.request_stop(); };
        library.rebuildIndex(stopAtTheFirst, stop.get_token());
    } catch (const Cancelled&) {
    }
}

}  // namespace zelt::test
