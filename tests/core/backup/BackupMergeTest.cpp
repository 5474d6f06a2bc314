#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/platform/Sha256.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/core/backup/BackupFixture.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

using Text = std::optional<std::string>;

const Instant mergeTime = std::chrono::sys_days(std::chrono::year(2024) / 6 / 1) + std::chrono::hours(8);

// An Apple Health import as far as the merge looks at it: its export date and one sample.
void healthImport(Database& db, const std::string& exportDate, const std::string& type) {
    db.run("INSERT INTO health_imports(export_date) VALUES (?)", {exportDate});
    db.run("INSERT INTO health_samples(key, type, start_at) VALUES (abs(random()), ?, '2024-01-01')", {type});
}

// A stored measurement log: its import record and its readings.
void logImport(Database& db, const std::string& file, int readings, double value) {
    db.run("INSERT INTO manual_imports(file, readings) VALUES (?, ?)", {file, readings});
    for (int row = 1; row <= readings; ++row)
        db.run("INSERT INTO manual_measurements(date, name, value, source_file, row) VALUES ('2024-01-01', 'Weight', "
               "?, ?, ?)",
               {value, file, row});
}

std::vector<std::string> texts(Database& db, const std::string& sql) {
    std::vector<std::string> values;
    for (const Row& row : db.query(sql, {})) values.push_back(row.string("v").value_or("NULL"));
    return values;
}

// The names of the files made in `folder` while `work` ran, those it removed again included.
std::vector<std::string> filesMadeIn(const fs::path& folder, const std::function<void()>& work) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    work();
    std::vector<std::string> made;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0) made.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return made;
}

// A library with a processed document, Apple Health data, two measurement logs and the
// files a merge must never bring back.
struct Source {
    test::TestLibrary t;
    test::TempDir out;
    fs::path file = out / "source.zeltbackup";

    explicit Source(const Text& exportDate) {
        t.file("Labs/a.pdf", "%PDF a");
        t.file("Labs/same.pdf", "%PDF same");
        t.file("Labs/differs.pdf", "%PDF from the backup");
        t.file("Zelt/Source/App.swift", "source");
        t.file("Zelt/Scripts/run.sh", "script");
        t.file("Zelt.app/bin/Zeltara", "program");
        t.add(test::makeRecord("a100000000000000", "Labs/a.pdf"), test::makeExtraction("Blood count"));
        if (exportDate) healthImport(t.db(), *exportDate, "from backup");
        logImport(t.db(), "Logs/weight.csv", 3, 70.0);
        logImport(t.db(), "Logs/pressure.csv", 2, 120.0);
        // Readings each log set aside because another file held them.
        for (const char* log : {"Logs/weight.csv", "Logs/pressure.csv"})
            t.db().run("INSERT INTO manual_duplicates(date, name, value, source_file, row) VALUES ('2024-01-02', "
                       "'Weight', 71, ?, 9)",
                       {std::string(log)});
    }
    void backUp() { Backup::create(t.library(), file, {}, [](auto&) {}); }
};

struct Target {
    test::TestLibrary t;
    explicit Target(const Text& exportDate) {
        t.file("Labs/same.pdf", "%PDF same");
        t.file("Labs/differs.pdf", "%PDF edited here");
        if (exportDate) healthImport(t.db(), *exportDate, "from library");
        logImport(t.db(), "Logs/pressure.csv", 1, 130.0);
    }
    Backup::Report merge(const fs::path& file, test::ProgressLog* log = nullptr) {
        const Progress progress = log ? log->callback() : Progress();
        return Backup::restore(file, std::nullopt, Backup::MergeInto{&t.library()}, progress, {},
                               test::fixedClock(mergeTime));
    }
};

}  // namespace

TEST(BackupMerge, AddsWhatIsMissingAndNothingElse) {
    Source source("2024-05-01 10:00:00 +0200");
    source.backUp();
    Target target("2024-05-01 10:00:00 +0200");
    test::ProgressLog log;
    const Backup::Report report = target.merge(source.file, &log);

    EXPECT_EQ(report.conflicts, std::vector<std::string>{"Labs/differs.pdf"});
    EXPECT_EQ(report.skippedSame, 1);
    EXPECT_EQ(readFile(target.t.root() / "Labs/differs.pdf"), "%PDF edited here");
    EXPECT_EQ(readFile(target.t.root() / "Labs/a.pdf"), "%PDF a");
    for (const char* never : {"Zelt/Source/App.swift", "Zelt/Scripts/run.sh", "Zelt.app/bin/Zeltara"})
        EXPECT_FALSE(fs::exists(target.t.root() / never)) << never;
    EXPECT_EQ(log.lines.front().substr(0, 24), "Restoring missing files ");
    EXPECT_EQ(log.lines.back(), "Updating the database…");
    // The restored record is in the rebuilt index.
    EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM documents WHERE id = 'a100000000000000'", {}), 1);
    EXPECT_EQ(report.databaseAction,
              "index rebuilt; current Apple Health data kept (it is as new or newer); previous database kept as "
              "health.pre-restore-2024-06-01T08-00-00Z.sqlite");
    EXPECT_TRUE(fs::exists(target.t.library().paths().dataDir() / "health.pre-restore-2024-06-01T08-00-00Z.sqlite"));

    // The log the library already knows keeps its own readings; the other one is added.
    Database& db = target.t.db();
    EXPECT_EQ(texts(db, "SELECT source_file || ' ' || value AS v FROM manual_measurements ORDER BY source_file, row"),
              (std::vector<std::string>{"Logs/pressure.csv 130.0", "Logs/weight.csv 70.0", "Logs/weight.csv 70.0",
                                        "Logs/weight.csv 70.0"}));
    EXPECT_EQ(texts(db, "SELECT file || ' ' || readings AS v FROM manual_imports ORDER BY file"),
              (std::vector<std::string>{"Logs/pressure.csv 1", "Logs/weight.csv 3"}));
    // So do the readings set aside: only those of the log that was added.
    EXPECT_EQ(texts(db, "SELECT source_file AS v FROM manual_duplicates"), std::vector<std::string>{"Logs/weight.csv"});

    // A second merge in the same second adds nothing and keeps a copy of its own.
    const Backup::Report again = target.merge(source.file);
    EXPECT_EQ(again.restored, 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM manual_measurements", {}), 4);
    EXPECT_TRUE(again.databaseAction.ends_with("health.pre-restore-2024-06-01T08-00-00Z-2.sqlite"));
    EXPECT_TRUE(fs::exists(target.t.library().paths().dataDir() / "health.pre-restore-2024-06-01T08-00-00Z-2.sqlite"));
}

TEST(BackupMerge, AppleHealthDataIsTakenOnlyWhenTheBackupsIsNewer) {
    struct Case {
        Text library;
        Text backup;
        bool adopted;
    };
    const Case cases[] = {
        {std::nullopt, "2024-05-01 10:00:00 +0200", true},
        {"2024-04-01 10:00:00 +0200", "2024-05-01 10:00:00 +0200", true},
        {"2024-05-01 10:00:00 +0200", "2024-05-01 10:00:00 +0200", false},
        {"2024-06-01 10:00:00 +0200", "2024-05-01 10:00:00 +0200", false},
        {"2024-06-01 10:00:00 +0200", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library.value_or("none") + " / " + c.backup.value_or("none"));
        Source source(c.backup);
        source.backUp();
        Target target(c.library);
        Backup::Report report;
        const std::vector<std::string> made =
            filesMadeIn(target.t.library().paths().dataDir(), [&] { report = target.merge(source.file); });
        // Committed into the library's database alone: a super-journal, which a crash would
        // leave named in the library's journal, is never made.
        for (const std::string& name : made) EXPECT_EQ(name.find("-mj"), std::string::npos) << name;
        const std::vector<std::string> types = texts(target.t.db(), "SELECT type AS v FROM health_samples");
        if (c.adopted) {
            EXPECT_EQ(types, std::vector<std::string>{"from backup"});
            EXPECT_EQ(report.databaseAction,
                      "index rebuilt; Apple Health data from the backup (export 2024-05-01) adopted; previous database "
                      "kept as health.pre-restore-2024-06-01T08-00-00Z.sqlite");
        } else {
            EXPECT_EQ(types, c.library ? std::vector<std::string>{"from library"} : std::vector<std::string>{});
            EXPECT_TRUE(report.databaseAction.starts_with("index rebuilt; current Apple Health data kept"));
        }
    }
}

// A library whose own export date cannot be read keeps its Apple Health data and says why: a
// date that cannot be read is no reason to replace anything.
TEST(BackupMerge, AppleHealthDataIsKeptWhenTheLibrarysExportDateCannotBeRead) {
    Source source("2024-05-01 10:00:00 +0200");
    source.backUp();
    Target target("2024-06-01 10:00:00 +0200");
    // A view of the table's name on the library's own connection, read before the table: only
    // the read of the export date fails.
    target.t.db().execute("CREATE TEMP VIEW health_imports AS SELECT export_date FROM no_such_table;");
    const Backup::Report report = target.merge(source.file);
    EXPECT_EQ(texts(target.t.db(), "SELECT type AS v FROM health_samples"), std::vector<std::string>{"from library"});
    EXPECT_EQ(report.databaseAction,
              "index rebuilt; current Apple Health data kept (its export date could not be read); previous database "
              "kept as health.pre-restore-2024-06-01T08-00-00Z.sqlite");
}

TEST(BackupMerge, DatabaseFailuresRollBackAndSkipMissingLogs) {
    // A backup without the measurement-log table: the log merge is skipped silently.
    {
        Source source(std::nullopt);
        source.t.db().execute("DROP TABLE manual_measurements;");
        source.backUp();
        Target target(std::nullopt);
        EXPECT_NO_THROW(target.merge(source.file));
        EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM manual_measurements", {}), 1);
    }
    // A backup of another schema: the Apple Health transaction fails and leaves the tables as
    // they were; the pre-restore copy and the restored files stay.
    {
        Source source("2024-05-01 10:00:00 +0200");
        source.t.db().execute("DROP TABLE health_ecg; CREATE TABLE health_ecg (only_one TEXT);");
        source.backUp();
        Target target("2024-04-01 10:00:00 +0200");
        EXPECT_THROW(target.merge(source.file), DatabaseError);
        EXPECT_EQ(texts(target.t.db(), "SELECT type AS v FROM health_samples"),
                  std::vector<std::string>{"from library"});
        EXPECT_TRUE(fs::exists(target.t.root() / "Labs/a.pdf"));
        EXPECT_TRUE(
            fs::exists(target.t.library().paths().dataDir() / "health.pre-restore-2024-06-01T08-00-00Z.sqlite"));
        // Nothing stays attached.
        EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM pragma_database_list", {}), 1);
    }
}

namespace {

using HeldFiles = std::vector<std::pair<std::string, std::string>>;

// The backup `file` written again at `crafted` with `change` made to its manifest and the files
// it holds (paths below the Medical folder).
void rewritten(const fs::path& file, const fs::path& crafted,
               const std::function<void(Backup::Manifest&, HeldFiles&)>& change) {
    HeldFiles files;
    BackupImage::read(file, std::nullopt, [&](const BackupImage::Item& item, const BackupImage::ReadData& readData) {
        if (item.isFolder || !item.path.starts_with("Medical/")) return;
        std::string bytes;
        readData([&](std::string_view block) { bytes.append(block); });
        files.emplace_back(item.path.substr(8), std::move(bytes));
    });
    Backup::Manifest manifest = Backup::manifestOf(file, std::nullopt);
    change(manifest, files);
    test::handMadeBackup(crafted, manifest, files);
}

// The backup `file` with its manifest naming an Apple Health export of `date`, at `crafted`: a
// manifest that asks for the backup's Apple Health data to be read.
void withHealthExportDate(const fs::path& file, const fs::path& crafted, const std::string& date) {
    rewritten(file, crafted, [&](Backup::Manifest& manifest, HeldFiles&) { manifest.healthExportDate = date; });
}

std::string& databaseIn(HeldFiles& files) {
    return std::find_if(files.begin(), files.end(), [](const auto& file) { return file.first == "Zelt/Data/health.sqlite"; })
        ->second;
}

// The database `bytes` changed by `change`, through a file in `folder`.
std::string changed(const std::string& bytes, const fs::path& folder,
                    const std::function<void(const fs::path& database)>& change) {
    const fs::path database = folder / "changed.sqlite";
    writeFileAtomically(database, bytes);
    change(database);
    std::string result = readFile(database).value_or("");
    fs::remove(database);
    return result;
}

// The first page of `table` in `database` overwritten: its rows cannot be read, the other tables' can.
void damageTable(const fs::path& database, const std::string& table) {
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
        Database db(database, true);
        page = db.scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {table});
        pageSize = db.scalar("PRAGMA page_size", {});
    }
    std::string bytes = readFile(database).value_or("");
    bytes.replace(static_cast<std::size_t>((page - 1) * pageSize), 8, std::string(8, '\xFF'));
    writeFileAtomically(database, bytes);
}

}  // namespace

// A backup of a library whose database was damaged holds that file as it was, from which
// nothing can be read. Merged, its files are placed and the merge ends well, saying in words
// that what only its database held (the readings of imported measurement logs, Apple Health
// data) was not added; SQLite's words go to the log file alone. A retry ends the same way.
TEST(BackupMerge, ABackupWhoseDatabaseIsDamagedAddsItsFilesAndSaysItsLogsWereNotRead) {
    Source source(std::nullopt);
    const LibraryPaths paths = source.t.library().paths();
    writeFileAtomically(paths.databasePath(), std::string(8192, 'x'));
    ASSERT_TRUE(Backup::createWithDamagedDatabase(paths, source.file, {}, [](auto&) {}).damagedDatabase);
    const fs::path askingForHealth = source.out / "asking for health.zeltbackup";
    withHealthExportDate(source.file, askingForHealth, "2024-05-01 10:00:00 +0200");

    const std::string unread =
        "the backup's own database could not be read, as it is damaged: the readings of measurement logs and the "
        "Apple Health data imported into it were not added (import them again in Zelt to bring them back)";
    for (const fs::path& file : {source.file, askingForHealth}) {
        SCOPED_TRACE(file.filename().string());
        Target target("2024-04-01 10:00:00 +0200");
        test::LogCapture log;
        for (const char* copy : {"health.pre-restore-2024-06-01T08-00-00Z.sqlite",
                                 "health.pre-restore-2024-06-01T08-00-00Z-2.sqlite"}) {
            Backup::Report report;
            ASSERT_NO_THROW(report = target.merge(file));
            EXPECT_EQ(readFile(target.t.root() / "Labs/a.pdf"), "%PDF a");
            EXPECT_EQ(report.databaseAction, "index rebuilt; previous database kept as " + std::string(copy) + "; " + unread);
            EXPECT_NE(report.description().find(". Database: index rebuilt;"), std::string::npos);
        }
        EXPECT_EQ(texts(target.t.db(), "SELECT type AS v FROM health_samples"), std::vector<std::string>{"from library"});
        EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM manual_measurements", {}), 1);
        EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM pragma_database_list", {}), 1) << "nothing stays attached";
        const std::vector<std::string> shown = log.shownLines();
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Restore: " + unread), shown.end());
        for (const std::string& line : shown) EXPECT_EQ(line.find("SQLite"), std::string::npos) << line;
        EXPECT_NE(log.text().find("Restore: the backup's database cannot be read: SQLite "), std::string::npos);
    }
}

// The backup's database is read only as the file its list promises, as every file is placed,
// and the report says exactly what was added: a database that is not the backup's own (another,
// sound one put in its place) gives nothing; one whose measurement logs' table is damaged, listed
// as it is, still gives its Apple Health data, and the report says they were adopted and that
// the readings were not added.
TEST(BackupMerge, TheBackupsDatabaseIsCheckedAndTheReportSaysWhatWasAdded) {
    Source source("2024-05-01 10:00:00 +0200");
    source.backUp();
    const std::string kept = "index rebuilt; previous database kept as health.pre-restore-2024-06-01T08-00-00Z.sqlite";
    struct Case {
        const char* name;
        std::function<void(Backup::Manifest&, HeldFiles&)> change;
        std::vector<std::string> healthTypes;
        std::string databaseAction;
    };
    const std::vector<Case> cases{
        {"another database in its place",
         [&](Backup::Manifest&, HeldFiles& files) {
             std::string& database = databaseIn(files);
             database = changed(database, source.out.path(), [](const fs::path& file) {
                 Database(file, false).execute("UPDATE health_samples SET type = 'altered'; UPDATE manual_measurements "
                                               "SET value = 1;");
             });
         },
         {"from library"},
         kept + "; the backup's own database does not match the checksum the backup lists for it (the backup is "
                "damaged there): the readings of measurement logs and the Apple Health data imported into it were not "
                "added (import them again in Zelt to bring them back)"},
        {"its logs' table damaged, listed as it is",
         [&](Backup::Manifest& manifest, HeldFiles& files) {
             std::string& database = databaseIn(files);
             database = changed(database, source.out.path(),
                                [](const fs::path& file) { damageTable(file, "manual_measurements"); });
             Sha256 hasher;
             hasher.update(database);
             for (Backup::FileEntry& entry : manifest.files) {
                 if (entry.path != "Zelt/Data/health.sqlite") continue;
                 entry.sha256 = hasher.finish();
                 entry.size = static_cast<std::int64_t>(database.size());
             }
         },
         {"from backup"},
         "index rebuilt; Apple Health data from the backup (export 2024-05-01) adopted; previous database kept as "
         "health.pre-restore-2024-06-01T08-00-00Z.sqlite; the rest of the backup's own database could not be read, as "
         "it is damaged: the readings of measurement logs imported into it were not added (import them again in Zelt "
         "to bring them back)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path crafted = source.out / (std::string(c.name) + ".zeltbackup");
        rewritten(source.file, crafted, c.change);
        Target target("2024-04-01 10:00:00 +0200");
        const Backup::Report report = target.merge(crafted);
        EXPECT_EQ(readFile(target.t.root() / "Labs/a.pdf"), "%PDF a");
        EXPECT_EQ(texts(target.t.db(), "SELECT type AS v FROM health_samples"), c.healthTypes);
        EXPECT_EQ(texts(target.t.db(), "SELECT source_file || ' ' || value AS v FROM manual_measurements"),
                  std::vector<std::string>{"Logs/pressure.csv 130.0"});
        EXPECT_EQ(report.databaseAction, c.databaseAction);
        EXPECT_EQ(target.t.db().scalar("SELECT COUNT(*) FROM pragma_database_list", {}), 1) << "nothing stays attached";
    }
}
