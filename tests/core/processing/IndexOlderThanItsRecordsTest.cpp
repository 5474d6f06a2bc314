#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/RecordStamp.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zelt::test {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

std::string olderCellText(const SQLValue& cell) {
    switch (cell.kind()) {
        case SQLValue::Kind::integer: return std::to_string(std::get<std::int64_t>(cell.value));
        case SQLValue::Kind::real: return std::to_string(std::get<double>(cell.value));
        case SQLValue::Kind::text: return std::get<std::string>(cell.value);
        case SQLValue::Kind::null: break;
    }
    return "NULL";
}

Rows rowsOf(Database& db, const std::string& sql) {
    Rows rows;
    for (const Row& row : db.query(sql, {})) {
        std::vector<std::string> cells;
        for (const SQLValue& cell : row.values) cells.push_back(olderCellText(cell));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// What the index derives from the record files, document by document.
Rows indexOf(Database& db) {
    Rows all;
    for (const char* sql : {"SELECT * FROM documents ORDER BY id",
                            "SELECT doc_id, page, language, text_original, text_en FROM pages ORDER BY doc_id, page",
                            "SELECT doc_id, name, value_num, unit, date FROM observations ORDER BY doc_id, name",
                            "SELECT doc_id, name, status FROM conditions ORDER BY doc_id, name",
                            "SELECT doc_id, date, kind FROM dates ORDER BY doc_id, date",
                            "SELECT doc_id, page, lang, text FROM search ORDER BY doc_id, page, lang, text"}) {
        for (auto& row : rowsOf(db, sql)) all.push_back(std::move(row));
    }
    return all;
}

// What lives in the database alone: the readings of imported measurement logs, those set aside
// as repeated, and the Apple Health tables.
Rows databaseOnly(Database& db) {
    Rows all;
    for (const char* table : {"manual_measurements", "manual_duplicates", "manual_imports", "health_types",
                              "health_samples", "health_daily"}) {
        for (auto& row : rowsOf(db, std::string("SELECT * FROM ") + table + " ORDER BY 1, 2")) all.push_back(std::move(row));
    }
    return all;
}

void importedIntoTheDatabaseAlone(Database& db) {
    db.execute(
        "INSERT INTO manual_imports(file, file_size, file_mtime, imported_at, dated_rows, readings, summary) VALUES "
        "('Measurements/Tlak.csv', 120, 1700000000.5, '2024-05-01T10:00:00Z', 2, 2, '2 readings');"
        "INSERT INTO manual_measurements(date, at, name, value, unit, source_file, row) VALUES "
        "('2024-04-30', '08:00', 'Systolic blood pressure', 128, 'mmHg', 'Measurements/Tlak.csv', 2);"
        "INSERT INTO manual_duplicates(date, at, name, value, unit, source_file, row) VALUES "
        "('2024-04-30', '08:00', 'Systolic blood pressure', 128, 'mmHg', 'Measurements/Tlak kopia.csv', 2);"
        "INSERT INTO health_types(type, name, measurement, unit) VALUES "
        "('HKQuantityTypeIdentifierBodyMass', 'Weight', 'sample', 'kg');"
        "INSERT INTO health_samples(key, type, start_at, value_num, unit) VALUES "
        "(1, 'HKQuantityTypeIdentifierBodyMass', '2024-04-30T07:00:00+02:00', 81.5, 'kg');"
        "INSERT INTO health_daily VALUES ('2024-04-30', 'HKQuantityTypeIdentifierBodyMass', 81.5, 81.5, 81.5, 1, "
        "'kg');");
}

class IndexOlderThanItsRecords : public PipelineFixture {
protected:
    std::string idOf(const std::string& path) {
        const auto rows = library.db().query("SELECT id FROM documents WHERE path = ?", {path});
        EXPECT_EQ(rows.size(), 1u) << path;
        return rows.empty() ? std::string() : rows.front().string("id").value_or("");
    }

    fs::path database() const { return library.paths().databasePath(); }

    // The file put in place of the library's database by a rename, as a restore or a sync does.
    void putBack(const fs::path& copy) {
        const fs::path arriving = database().string() + ".arriving";
        fs::copy_file(copy, arriving);
        fs::rename(arriving, database());
    }

    std::string stampOf(Database& db, const std::string& id) {
        const auto rows = db.query("SELECT modified_ns FROM indexed_records WHERE doc_id = ?", {id});
        return rows.empty() ? "none" : std::to_string(rows.front().integer("modified_ns").value_or(-1));
    }
};

// A database older than the record files (restored or synced from an older copy) is brought back
// to what the records say by the next open, as Zelt opens a library (the writing open, then a
// scan): a document ignored since is ignored again, two documents processed since have their
// pages and findings again, and a title, tags and a note edited since are the edited ones. What
// only the database holds stays as the older database has it.
TEST_F(IndexOlderThanItsRecords, AnOpenBringsTheIndexBackToTheRecords) {
    const std::vector<std::string> paths{"Labs/2024-03-05 Krvný obraz.txt", "Labs/2024-04-01 Lipidy.txt",
                                         "Letters/2024-04-20 Správa.txt", "Cardiology/2024-05-02 Kontrola.txt"};
    for (const std::string& path : paths) put(medical / path, "Kontrola\nHemoglobín 141 g/L\n" + path + "\n");
    library.scan();
    importedIntoTheDatabaseAlone(library.db());
    const Rows onlyInTheDatabase = databaseOnly(library.db());
    // Outside the Medical folder, which the scan reads, in a folder that goes with the test.
    const TempDir elsewhere;
    const fs::path older = elsewhere / "older.sqlite";
    fs::copy_file(database(), older);

    // What the user did since.
    process(idOf(paths[0]));
    process(idOf(paths[1]));
    library.setIgnored({idOf(paths[2])}, true);
    library.updateUserEdits(idOf(paths[3]), [](UserEdits& edits) {
        edits.title = "Cardiology follow-up";
        edits.tags = {"heart", "yearly"};
        edits.notes = "Bring the ECG strips.";
    });
    const Rows current = indexOf(library.db());
    ASSERT_NE(current, Rows{});

    putBack(older);
    Library reopened(library.paths(), false);
    ASSERT_NE(indexOf(reopened.db()), current) << "the older database is not older";
    reopened.scan();

    EXPECT_EQ(indexOf(reopened.db()), current);
    EXPECT_EQ(databaseOnly(reopened.db()), onlyInTheDatabase);
    EXPECT_EQ(rowsOf(reopened.db(), "SELECT status FROM documents WHERE path = '" + paths[2] + "'"), Rows{{"ignored"}});
    EXPECT_EQ(rowsOf(reopened.db(), "SELECT COUNT(*) FROM observations"), Rows{{"2"}});
    EXPECT_EQ(rowsOf(reopened.db(), "SELECT title, tags, notes FROM documents WHERE path = '" + paths[3] + "'"),
              (Rows{{"Cardiology follow-up", "heart,yearly", "Bring the ECG strips."}}));
}

// Zelt's own writes of a record (processing, the user's edits) index it with its stamp, so the
// next open indexes nothing again; a record file only touched or copied (its record unchanged)
// is not indexed again either, its stamp takes the file's new time, and no open reads it again.
TEST_F(IndexOlderThanItsRecords, OnlyAChangedRecordIsIndexedAgain) {
    put(medical / "Labs/2024-03-05 Krvný obraz.txt", "Hemoglobín 141 g/L\n");
    put(medical / "Notes/2024-04-01 Poznámka.txt", "Kontrola o 3 mesiace\n");
    library.scan();
    const std::string processed = idOf("Labs/2024-03-05 Krvný obraz.txt");
    const std::string edited = idOf("Notes/2024-04-01 Poznámka.txt");
    process(processed);
    library.updateUserEdits(edited, [](UserEdits& edits) { edits.notes = "Ask about the iron."; });
    EXPECT_EQ(library.scan().reindexed, 0);
    EXPECT_FALSE(library.freshness().behind());

    const fs::path record = library.recordPath(edited);
    const timespec copied[2] = {{1'700'000'000, 5}, {1'700'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, record.c_str(), copied, 0), 0);
    EXPECT_FALSE(library.freshness().behind());
    EXPECT_EQ(library.scan().reindexed, 0);
    EXPECT_EQ(stampOf(library.db(), edited), "1700000000000000005");

    // A record written by another program since (a sync), of the same size and dated earlier
    // than the index's stamp.
    RecordFile changed = *library.loadRecord(edited);
    changed.user.notes = "Ask about the zinc.";
    library.saveRecord(changed);
    const timespec earlier[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, record.c_str(), earlier, 0), 0);
    EXPECT_TRUE(library.freshness().behind());
    {
        const LogCapture log;
        EXPECT_EQ(library.scan().reindexed, 1);
        EXPECT_THAT(log.shownLines(),
                    ::testing::Contains("Scan: indexed again 1 document whose record file changed since it was indexed"));
    }
    EXPECT_EQ(rowsOf(library.db(), "SELECT notes FROM documents WHERE id = '" + edited + "'"),
              Rows{{"Ask about the zinc."}});
    EXPECT_FALSE(library.freshness().behind());

    // A row deleted by a tool that keeps no foreign keys leaves its stamp behind, which stands
    // for nothing: the index lacks the record, and the next scan brings it back.
    {
        Database tool(database(), false);
        tool.execute("PRAGMA foreign_keys = OFF; DELETE FROM documents WHERE id = '" + edited + "';");
    }
    EXPECT_TRUE(library.freshness().behind());
    library.scan();
    EXPECT_EQ(rowsOf(library.db(), "SELECT notes FROM documents WHERE id = '" + edited + "'"),
              Rows{{"Ask about the zinc."}});
    EXPECT_FALSE(library.freshness().behind());
}

// The first scan stamps each record it makes with what it wrote, digest included, so that the
// next scan finds every record as the index knew it and indexes none again.
TEST_F(IndexOlderThanItsRecords, TheFirstScanStampsEachNewRecordAsItIsOnDisk) {
    put(medical / "Labs/2024-03-05 Krvný obraz.txt", "Hemoglobín 141 g/L\n");
    put(medical / "Notes/2024-04-01 Poznámka.txt", "Kontrola o 3 mesiace\n");
    library.scan();
    for (const std::string& id : library.allRecordIDs()) {
        RecordStamp onDisk = *RecordStamp::ofFile(library.recordPath(id));
        onDisk.digest = RecordStamp::digestOf(*library.loadRecord(id));
        const auto rows = library.db().query(
            "SELECT modified_ns, byte_size, digest FROM indexed_records WHERE doc_id = ?", {id});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ((RecordStamp{rows[0].integer("modified_ns").value_or(0), rows[0].integer("byte_size").value_or(0),
                               rows[0].string("digest").value_or("")}),
                  onDisk);
    }
    EXPECT_FALSE(library.freshness().behind());
    EXPECT_EQ(library.scan().reindexed, 0);
}

// Runs `act` on a thread of its own as soon as `file` is opened, by anyone: another program
// that writes the file the moment Zelt opens it to read. Shared between the threads: the
// watch's descriptor, read by the thread alone until it is joined, and `acted`, atomic.
class WhenOpened final {
public:
    WhenOpened(const fs::path& file, std::function<void()> act) : watch_(::inotify_init1(IN_CLOEXEC)) {
        if (watch_ < 0 || ::inotify_add_watch(watch_, file.c_str(), IN_OPEN) < 0) return;
        thread_ = std::thread([this, act = std::move(act)] {
            // The bound only keeps a test whose file is never opened from hanging.
            pollfd event{watch_, POLLIN, 0};
            if (::poll(&event, 1, 60'000) != 1) return;
            act();
            acted = true;
        });
    }
    ~WhenOpened() {
        if (thread_.joinable()) thread_.join();
        if (watch_ >= 0) ::close(watch_);
    }
    WhenOpened(const WhenOpened&) = delete;
    WhenOpened& operator=(const WhenOpened&) = delete;

    // Until the thread has acted or given up.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<bool> acted{false};

private:
    int watch_;
    std::thread thread_;
};

// A record written by another program (a sync) while Zelt reads it for the index: the file is
// looked at before it is read, so the stamp is the one of the file read, and the next scan finds
// the file newer than the index knew and indexes what it says. The record read is made long to
// read (valid JSON with white space after it), so that the write lands before the read is done.
TEST_F(IndexOlderThanItsRecords, ARecordWrittenWhileItIsReadForTheIndexIsIndexedAgainByTheNextScan) {
    put(medical / "Notes/2024-04-01 Poznámka.txt", "Kontrola o 3 mesiace\n");
    library.scan();
    const std::string id = idOf("Notes/2024-04-01 Poznámka.txt");
    const fs::path file = library.recordPath(id);
    RecordFile record = *library.loadRecord(id);
    record.user.notes = "as read";
    writeFileAtomically(file, encodeJSON(record.toJSON()) + std::string(8 << 20, ' '));
    record.user.notes = "as written meanwhile";

    WhenOpened sync(file, [&] { writeJSONFile(file, record.toJSON()); });
    library.index(id);
    sync.join();
    ASSERT_TRUE(sync.acted);
    const std::string notes = "SELECT notes FROM documents WHERE id = '" + id + "'";
    ASSERT_EQ(rowsOf(library.db(), notes), Rows{{"as read"}});

    EXPECT_EQ(library.scan().reindexed, 1);
    EXPECT_EQ(rowsOf(library.db(), notes), Rows{{"as written meanwhile"}});
}

// A database of a version before the stamps knows none: the first open after the upgrade
// indexes every record again, once, and no record is trusted unchecked.
TEST_F(IndexOlderThanItsRecords, ADatabaseWithoutStampsIsIndexedAgainOnce) {
    put(medical / "Labs/2024-03-05 Krvný obraz.txt", "Hemoglobín 141 g/L\n");
    put(medical / "Notes/2024-04-01 Poznámka.txt", "Kontrola o 3 mesiace\n");
    library.scan();
    const std::string id = idOf("Notes/2024-04-01 Poznámka.txt");
    {
        Database before(database(), false);
        before.execute(
            "DROP TABLE indexed_records; PRAGMA user_version = 6;"
            "UPDATE documents SET title = 'as an older version left it';");
    }

    Library upgraded(library.paths(), false);
    EXPECT_TRUE(upgraded.freshness().behind());
    EXPECT_EQ(upgraded.scan().reindexed, 2);
    EXPECT_EQ(rowsOf(upgraded.db(), "SELECT title FROM documents WHERE id = '" + id + "'"),
              Rows{{"2024-04-01 Poznámka.txt"}});
    EXPECT_EQ(upgraded.scan().reindexed, 0);
}

}  // namespace
}  // namespace zelt::test
