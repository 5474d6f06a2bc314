// The journals real crashes leave, judged by Zelt's check and by SQLite's own play-back of a copy:
// writers in SQLite's default mode (among them one that compacts the database into pages of
// another size, as a database browser's "compact" does) and Zelt's own rebuild and scan, killed
// one after another on one database, at random moments and at their commit's end (the journal
// synced, the database written, where SQLite would delete the journal). SQLite reuses a journal file without cutting
// it, so a journal often holds what an earlier killed writer left past its own end. Not one
// journal that SQLite plays back soundly (every page whole, the database as it was committed
// before the write that was cut off) may be refused.
//
// A short run keeps the ordinary suite quick; scripts/stress-tests repeats it, and
// ZELT_TEST_CRASH_ROUNDS asks for more rounds in one run (ZELT_TEST_CRASH_SEED repeats one).

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZeltCore/library/DatabaseCheck.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/CutOffChild.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

std::string figureText(std::uint64_t value) { return numbers::integer(static_cast<std::int64_t>(value)); }

std::uint64_t crashKnob(const char* name, std::uint64_t otherwise) {
    const char* asked = std::getenv(name);
    const long long value = asked ? std::atoll(asked) : 0;
    return value > 0 ? static_cast<std::uint64_t>(value) : otherwise;
}

// What SQLite makes of a database file and the journal beside it, read by a writing connection
// of its own (which plays the journal back): whether every page is whole (quick_check), and a
// digest of every row of every table.
struct SQLiteReading {
    bool whole = false;
    std::uint64_t digest = 0;
    std::string failure;
};

SQLiteReading readBySQLite(const fs::path& database) {
    SQLiteReading reading;
    sqlite3* db = nullptr;
    std::uint64_t digest = 1469598103934665603ULL;
    const auto mix = [&](const void* bytes, int count) {
        for (int i = 0; i < count; ++i)
            digest = (digest ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ULL;
    };
    const auto each = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            reading.failure = sqlite3_errmsg(db);
            return false;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
        if (step != SQLITE_DONE) reading.failure = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return step == SQLITE_DONE;
    };
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        reading.failure = sqlite3_errmsg(db);
        sqlite3_close(db);
        return reading;
    }
    std::vector<std::string> checked;
    std::vector<std::string> tables;
    const bool read =
        each(
            "PRAGMA quick_check",
            [&](sqlite3_stmt* s) { checked.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); }) &&
        each("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name",
             [&](sqlite3_stmt* s) { tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))); });
    reading.whole = read && checked == std::vector<std::string>{"ok"};
    if (read && !reading.whole) reading.failure = checked.empty() ? "no answer" : checked.front();
    for (std::size_t t = 0; reading.whole && t < tables.size(); ++t) {
        mix(tables[t].data(), static_cast<int>(tables[t].size()));
        reading.whole = each("SELECT * FROM \"" + tables[t] + "\"", [&](sqlite3_stmt* s) {
            for (int column = 0; column < sqlite3_column_count(s); ++column) {
                const int type = sqlite3_column_type(s, column);
                mix(&type, sizeof type);
                const void* bytes = sqlite3_column_blob(s, column);
                mix(bytes, sqlite3_column_bytes(s, column));
            }
        });
    }
    reading.digest = digest;
    sqlite3_close(db);
    return reading;
}

// A writer of SQLite's default mode (a rollback journal deleted at each commit, full syncs): a
// few transactions that add, rewrite and delete rows of an indexed table of its own, small rows
// many to a page and now and then one that overflows its page; some with a page cache small
// enough to spill into the database before their commit (a journal of several parts), some
// rewriting every row (a long journal).
struct PlainWriter {
    int transactions = 1;
    int cachePages = 0;  // 0: SQLite's own
    int added = 0;
    int rewrittenOneIn = 0;  // 0: none
    int deletedOneIn = 0;    // 0: none
};

void runPlainWriter(const fs::path& database, const PlainWriter& writer) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    sqlite3_busy_timeout(db, 10000);
    const auto run = [&](const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); };
    run("CREATE TABLE IF NOT EXISTS crashed_writers (id INTEGER PRIMARY KEY, tag INTEGER, body BLOB);"
        "CREATE INDEX IF NOT EXISTS crashed_writers_tag ON crashed_writers (tag)");
    if (writer.cachePages > 0) run("PRAGMA cache_size = " + figureText(writer.cachePages));
    const std::string size =
        "CASE WHEN abs(random()) % 8 = 0 THEN 3000 + abs(random()) % 6000 ELSE 10 + abs(random()) % 300 END";
    for (int t = 0; t < writer.transactions; ++t) {
        run("BEGIN IMMEDIATE");
        for (int i = 0; i < writer.added; ++i)
            run("INSERT INTO crashed_writers (tag, body) VALUES (abs(random()) % 1000, randomblob(" + size + "))");
        if (writer.rewrittenOneIn > 0) {
            run("UPDATE crashed_writers SET tag = abs(random()) % 1000, body = randomblob(length(body)) WHERE id % " +
                figureText(writer.rewrittenOneIn) + " = 0");
        }
        if (writer.deletedOneIn > 0)
            run("DELETE FROM crashed_writers WHERE id % " + figureText(writer.deletedOneIn) + " = 0");
        run("COMMIT");
    }
    sqlite3_close(db);
}

// A writer of SQLite's default mode that compacts the database into pages of `pageSize` bytes
// (VACUUM): its journal keeps the pages of the size they had, the database's header gives the new.
void runPageSizeChange(const fs::path& database, int pageSize) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, ("PRAGMA page_size = " + figureText(static_cast<std::uint64_t>(pageSize)) + "; VACUUM").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Figures {
    std::uint64_t rounds = 0;
    std::uint64_t killed = 0;
    std::uint64_t hot = 0;            // journals SQLite plays back
    std::uint64_t overAnEarlier = 0;  // of those, written over one an earlier writer left unsynced
    std::uint64_t passedOver = 0;     // journals whose first byte is zero
    std::uint64_t playedBack = 0;     // hot journals SQLite played back soundly, and Zelt too
    std::uint64_t refused = 0;        // journals SQLite plays back (or passes over) soundly that Zelt refused
    std::uint64_t notSound = 0;       // journals SQLite's own play-back left unsound
};

}  // namespace

TEST(CrashedWritersJournal, NoJournalSQLitePlaysBackSoundlyIsRefused) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "this build made no sample library";
#else
    const std::uint64_t rounds = crashKnob("ZELT_TEST_CRASH_ROUNDS", 8);
    const std::uint64_t seed = crashKnob("ZELT_TEST_CRASH_SEED", std::random_device()());
    std::mt19937_64 random(seed);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&](std::uint64_t least, std::uint64_t most) {
        return std::uniform_int_distribution<std::uint64_t>(least, most)(random);
    };

    test::TempDir dir;
    const LibraryPaths paths(dir / "Medical");
    const fs::path database = paths.databasePath();
    const fs::path journal = database.string() + "-journal";
    // The database as the last commit left it, kept by the writers as they delete their journal.
    const fs::path committed = dir / "committed.sqlite";

    Figures figures;
    // Whether the last writer left a journal SQLite passes over, which the next one writes over.
    bool passedOverLeft = false;
    for (std::uint64_t round = 1; round <= rounds; ++round) {
        // Sequences of a few dozen writers, each on a library of its own: the writers' table
        // would otherwise only grow.
        if (round % 40 == 1) {
            fs::remove_all(paths.root());
            fs::copy(ZELT_SAMPLE_LIBRARY, paths.root(), fs::copy_options::recursive);
            fs::copy_file(database, committed, fs::copy_options::overwrite_existing);
            passedOverLeft = false;
        }
        // Zelt's own writers now and then (a rebuild more rarely: it rewrites every row), SQLite's
        // default mode otherwise, now and then changing the page size (always first on a new
        // library, killed at its commit's end); killed at a random write, or at the end of one of
        // its commits.
        const std::uint64_t kind = between(0, 9);
        const bool first = round % 40 == 1;
        const bool rebuild = kind == 0 && !first;
        const bool scan = (kind == 1 || kind == 2) && !first;
        const bool pageSizeChange = kind == 3 || first;
        test::SQLiteKill cut{.journal = journal};
        if (first) {
            cut.atJournalDelete = 1;
        } else if (chance(0.5)) {
            cut.atWrite = between(1, rebuild ? 6000 : scan ? 400 : 600);
        } else {
            // Mostly at the first: a commit that completes deletes what earlier writers left.
            cut.atJournalDelete = chance(0.7) ? 1 : between(2, 3);
        }
        cut.afterJournalDelete = [&] { fs::copy_file(database, committed, fs::copy_options::overwrite_existing); };
        std::string what;
        std::function<void()> body;
        if (rebuild || scan) {
            what = rebuild ? "Zelt's rebuild" : "Zelt's scan";
            // Something new for the scan to index.
            test::put(paths.root() / "Notes" / ("Note " + figureText(round) + ".txt"),
                      "Note " + figureText(round) + "\nBlood pressure 120/80\n");
            body = [&paths, rebuild] {
                Library library(paths, false);
                if (rebuild) {
                    library.rebuildIndex();
                } else {
                    library.scan();
                }
            };
        } else if (pageSizeChange) {
            // The sample library's pages are of 4 KiB.
            const int pageSize = first ? 8192 : static_cast<int>(1U << between(10, 16));
            what = "a writer of SQLite's default mode changing the page size to " +
                   figureText(static_cast<std::uint64_t>(pageSize));
            body = [&database, pageSize] { runPageSizeChange(database, pageSize); };
        } else {
            PlainWriter writer{.transactions = static_cast<int>(between(1, 3)),
                               .cachePages = chance(0.4) ? static_cast<int>(between(2, 40)) : 0,
                               .added = static_cast<int>(between(0, 400)),
                               .rewrittenOneIn = chance(0.6) ? static_cast<int>(between(1, 5)) : 0,
                               .deletedOneIn = chance(0.3) ? static_cast<int>(between(3, 9)) : 0};
            what = "a writer of SQLite's default mode";
            body = [&database, writer] { runPlainWriter(database, writer); };
        }
        const int ended = test::killedInSQLite(cut, body);
        ++figures.rounds;
        if (ended == SIGKILL) ++figures.killed;
        std::error_code absent;
        const bool writtenOver = passedOverLeft;
        passedOverLeft = false;
        if (fs::file_size(journal, absent) == 0 || absent) continue;

        // Zelt's judgement and SQLite's play-back, each on a copy of the database and its journal.
        const bool hot = readFile(journal).value_or(std::string(1, '\0'))[0] != '\0';
        (hot ? figures.hot : figures.passedOver) += 1;
        if (hot && writtenOver) ++figures.overAnEarlier;
        passedOverLeft = !hot;
        const auto copied = [&](const char* folder) {
            const fs::path copy = dir / folder / "health.sqlite";
            fs::remove_all(copy.parent_path());
            fs::create_directories(copy.parent_path());
            fs::copy_file(database, copy);
            fs::copy_file(journal, copy.string() + "-journal");
            return copy;
        };
        const DatabaseCheck::Result check = DatabaseCheck::of(copied("judged"), DatabaseCheck::Depth::schema);
        const SQLiteReading played = readBySQLite(copied("played"));
        fs::remove_all(dir / "before");
        fs::create_directories(dir / "before");
        fs::copy_file(committed, dir / "before" / "health.sqlite");
        const SQLiteReading before = readBySQLite(dir / "before" / "health.sqlite");
        const bool sound = played.whole && before.whole && played.digest == before.digest;
        const bool refused = check.finding != DatabaseCheck::Finding::sound;
        if (!sound) {
            ++figures.notSound;
            ADD_FAILURE() << "round " << round << " (seed " << seed << "), " << what << ": SQLite's play-back "
                          << (played.whole ? "is not the database as committed" : "is damaged: " + played.failure);
        } else if (refused) {
            ++figures.refused;
            const fs::path kept =
                fs::temp_directory_path() / ("zelt-refused-journal-" + figureText(seed) + "-" + figureText(round));
            fs::remove_all(kept);
            fs::create_directories(kept);
            fs::copy_file(database, kept / "health.sqlite");
            fs::copy_file(journal, kept / "health.sqlite-journal");
            ADD_FAILURE() << "round " << round << " (seed " << seed << "), " << what << ": a journal SQLite plays "
                          << (hot ? "back" : "over")
                          << " soundly was refused: " << (check.failure ? check.failure->what() : "no word")
                          << "; kept in " << kept;
        } else if (hot) {
            ++figures.playedBack;
        }
    }
    const std::string said =
        figureText(figures.rounds) + " rounds (seed " + figureText(seed) + "), " + figureText(figures.killed) +
        " writers killed, " + figureText(figures.hot) + " hot journals (" + figureText(figures.overAnEarlier) +
        " written over one an earlier writer left) and " + figureText(figures.passedOver) + " passed over; " +
        figureText(figures.playedBack) + " played back, " + figureText(figures.refused) + " refused, " +
        figureText(figures.notSound) + " unsound in SQLite's own play-back";
    std::cout << "Crashed writers' journals: " << said << std::endl;
    RecordProperty("journals", said);
#endif
}
