/*
 * Checks that migrating a SQLite database leads to one fixed schema, whether the file starts
 * empty, has an older layout or has lost a view or an index. Query results are turned into tables
 * of text, so a whole result is compared with literal rows in one step. The same text form gives a
 * snapshot taken around a repeated migration to show that it changes nothing, while the file's
 * bytes and time show that it writes nothing. The other tests migrate first, insert the seed
 * scripts, and then read the views, delete a document, clear the index or search.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "tests/support/TempDir.hpp"

using zelt::Database;
using zelt::Row;
using zelt::SQLValue;
namespace Schema = zelt::Schema;

namespace {

using Table = std::vector<std::vector<std::string>>;

// Turns a cell into the text that the expected tables are written in. The kind picks the
// alternative that std::get reads, and a mismatch between the two would throw. Reals lose trailing
// zeros, so 1.0 becomes 1 and 24.1 stays 24.1.
std::string cellText(const SQLValue& cell) {
    switch (cell.kind()) {
        case SQLValue::Kind::integer: return zelt::numbers::integer(std::get<std::int64_t>(cell.value));
        case SQLValue::Kind::real: return zelt::numbers::shortestTrimmed(std::get<double>(cell.value));
        case SQLValue::Kind::text: return std::get<std::string>(cell.value);
        case SQLValue::Kind::null: break;
    }
    // SQL NULL reaches this line through the break. A text cell holding the word NULL would read
    // the same, so seed data must not use that word as a value.
    return "NULL";
}

// Runs a query without parameters and keeps rows and cells in the order the database returns them.
// Comparisons depend on that order, so a query that may give several rows needs an ORDER BY, or
// its result has to go into a set as the object list does.
Table dump(Database& db, const std::string& sql) {
    Table table;
    for (const Row& row : db.query(sql, {})) {
        std::vector<std::string> cells;
        for (const SQLValue& cell : row.values) cells.push_back(cellText(cell));
        table.push_back(std::move(cells));
    }
    return table;
}

// Gives the column names in declaration order, for tables and views alike, since table_info
// answers for both. The name is joined into the statement because an identifier cannot be bound.
// An unknown table gives no rows and so an empty list, not an error.
std::vector<std::string> columns(Database& db, const std::string& table) {
    std::vector<std::string> names;
    for (const Row& row : db.query("PRAGMA table_info(" + table + ")", {})) names.push_back(*row.string("name"));
    return names;
}

// Every user table's rows and the whole schema text: what "changes nothing" compares.
Table snapshot(Database& db) {
    // Definitions come first, so a changed view, index or table shows up even when no row differs.
    Table all = dump(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    // Full-text tables are left out by name, along with SQLite's own: their definitions are
    // compared through the query above, but not their contents.
    for (const auto& entry : dump(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'search%'"
                                      " AND name NOT LIKE 'sqlite%' ORDER BY name")) {
        // Sorting by the first two columns makes the row order independent of storage, and it
        // requires each table read here to have at least two columns. Rows equal in both have no
        // fixed order.
        for (auto& row : dump(db, "SELECT * FROM " + entry[0] + " ORDER BY 1, 2")) all.push_back(std::move(row));
    }
    // The version number lives in the file header and not in a table, so it gets a row of its own.
    all.push_back({zelt::numbers::integer(db.scalar("PRAGMA user_version", {}))});
    return all;
}

// A database file's bytes and last change: what "writes nothing" compares.
std::pair<std::optional<std::string>, std::filesystem::file_time_type> fileAsItIs(const std::filesystem::path& file) {
    // With the error_code overload a failed lookup gives the smallest file time in place of an
    // exception.
    std::error_code error;
    return {zelt::readFile(file), std::filesystem::last_write_time(file, error)};
}

// The layout of an older library: no imaging title, no duplicate or about-other marks, no stamps,
// walking steadiness as a fraction, the body-mass-index unit without superscript.
constexpr const char* legacySchema = R"SQL(
CREATE TABLE documents (id TEXT PRIMARY KEY, sha256 TEXT NOT NULL, path TEXT NOT NULL, filename TEXT NOT NULL,
  file_type TEXT NOT NULL, byte_size INTEGER, page_count INTEGER, status TEXT NOT NULL, status_detail TEXT,
  language TEXT, title TEXT, document_type TEXT, specialty TEXT, provider TEXT, facility TEXT, doc_date TEXT,
  doc_date_source TEXT, summary_en TEXT, tags TEXT, notes TEXT, model TEXT, processed_at TEXT,
  added_at TEXT NOT NULL, file_modified_at TEXT);
CREATE TABLE imaging_studies (id TEXT PRIMARY KEY, path TEXT NOT NULL, modality TEXT, study_date TEXT,
  description TEXT, body_part TEXT, institution TEXT, series_count INTEGER, image_count INTEGER, detail_json TEXT);
CREATE TABLE health_samples (id INTEGER PRIMARY KEY, key INTEGER NOT NULL UNIQUE, type TEXT NOT NULL, source TEXT,
  start_at TEXT NOT NULL, end_at TEXT, value_num REAL, value_text TEXT, unit TEXT, metadata TEXT, import_id INTEGER);
CREATE TABLE health_daily (date TEXT NOT NULL, type TEXT NOT NULL, value REAL, min REAL, max REAL, count INTEGER,
  unit TEXT, PRIMARY KEY (date, type));
CREATE TABLE health_types (type TEXT PRIMARY KEY, name TEXT NOT NULL, kind TEXT, measurement TEXT, unit TEXT,
  sample_count INTEGER, first_date TEXT, last_date TEXT);
CREATE VIEW timeline AS SELECT doc_date AS day FROM documents;

INSERT INTO documents (id, sha256, path, filename, file_type, status, added_at)
  VALUES ('d1', 'abc', 'a.pdf', 'a.pdf', 'pdf', 'processed', '2024-01-01T10:00:00Z');
INSERT INTO imaging_studies (id, path, modality, study_date) VALUES ('s1', 'CT', 'CT', '2023-04-05');
INSERT INTO health_samples (key, type, start_at, value_num, unit) VALUES
  (1, 'HKQuantityTypeIdentifierAppleWalkingSteadiness', '2024-01-01T08:00:00+01:00', 0.5, '%'),
  (2, 'HKQuantityTypeIdentifierAppleWalkingSteadiness', '2024-01-02T08:00:00+01:00', 1.0, '%'),
  (3, 'HKQuantityTypeIdentifierAppleWalkingSteadiness', '2024-01-03T08:00:00+01:00', 45.0, '%'),
  (4, 'HKQuantityTypeIdentifierBodyMassIndex', '2024-01-01T08:00:00+01:00', 24.1, 'kg/m2');
INSERT INTO health_daily VALUES
  ('2024-01-01', 'HKQuantityTypeIdentifierAppleWalkingSteadiness', 0.4, 0.3, 1.2, 3, '%'),
  ('2024-01-02', 'HKQuantityTypeIdentifierAppleWalkingSteadiness', 60.0, 55.0, 65.0, 2, '%'),
  ('2024-01-01', 'HKQuantityTypeIdentifierBodyMassIndex', 24.1, 24.1, 24.1, 1, 'kg/m2');
INSERT INTO health_types (type, name, measurement, unit) VALUES
  ('HKQuantityTypeIdentifierBodyMassIndex', 'Body mass index', 'sample', 'kg/m2');
)SQL";

// Gives each test a database of its own in a temporary folder. The file starts without tables, so
// a test calls Schema::migrate before it seeds or reads.
class SchemaTest : public ::testing::Test {
protected:
    zelt::test::TempDir dir;
    // Declared after dir because its path is built from it. Members are destroyed in reverse
    // order, so the database goes before its folder.
    Database db{dir / "health.sqlite", false};

    // The table name is joined into the SQL, since identifiers cannot be bound; callers pass names
    // fixed in this file.
    std::int64_t count(const std::string& table) { return db.scalar("SELECT COUNT(*) FROM " + table, {}); }
};

}  // namespace

// The first run builds the schema in an empty file. The second finds nothing to do and has to
// leave both the contents and the file untouched.
TEST_F(SchemaTest, NewDatabaseGetsTheWholeSchemaAndASecondRunChangesNothing) {
    Schema::migrate(db);
    EXPECT_EQ(db.scalar("PRAGMA user_version", {}), 7);
    // A rollback journal keeps committed pages in the main file. In WAL mode they could sit in a
    // side file for a while, and comparing the main file's bytes could miss a write.
    EXPECT_EQ(dump(db, "PRAGMA journal_mode"), Table{{"delete"}});

    // A set, since the order of the catalogue does not matter here. Type and name are joined so
    // that a view in place of a table of the same name is noticed.
    std::set<std::string> objects;
    // The underscore in LIKE stands for exactly one character, so search_% drops names such as
    // search_data, which the full-text module makes for itself, but keeps search. The sqlite%
    // pattern drops the indexes that SQLite adds for primary keys and UNIQUE.
    for (const auto& row : dump(db, "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite%'"
                                    " AND name NOT LIKE 'search_%'")) {
        objects.insert(row[0]);
    }
    // Compared in both directions: a missing object fails the test and so does an extra one, so a
    // new table, index or view has to be added here.
    const std::set<std::string> expected = {
        "table documents", "table indexed_records", "table pages", "table dates", "table events", "table observations", "table conditions",
        "table medications", "table procedures", "table checkups", "table imaging_studies", "table health_samples",
        "table health_daily", "table health_types", "table health_workouts", "table health_ecg",
        "table health_profile", "table health_imports", "table file_cache", "table manual_measurements",
        "table manual_imports", "table manual_duplicates", "table search", "index documents_date", "index dates_date",
        "index observations_name", "index health_samples_type", "index health_daily_type",
        "index manual_measurements_name", "view timeline", "view labs", "view measurements",
        "view health_daily_named", "view translations"};
    EXPECT_EQ(objects, expected);

    const Table before = snapshot(db);
    // Between this reading and the next lie a migration and a snapshot that just selects, so a
    // difference points to the migration.
    const auto file = fileAsItIs(dir / "health.sqlite");
    Schema::migrate(db);
    EXPECT_EQ(snapshot(db), before);
    // EXPECT_TRUE on the comparison keeps the failure output short, where EXPECT_EQ would print
    // the database's bytes.
    EXPECT_TRUE(fileAsItIs(dir / "health.sqlite") == file) << "a migration with nothing to change wrote the file";
}

// Names and their order are both compared, because SELECT * hands out columns by position, and the
// timeline and measurements tests read their views that way.
TEST_F(SchemaTest, ViewsHaveTheirDocumentedColumns) {
    Schema::migrate(db);
    const struct {
        const char* view;
        std::vector<std::string> columns;
    } cases[] = {
        {"timeline", {"date", "kind", "title", "summary", "doc_id", "page", "path"}},
        {"labs", {"date", "name", "value_num", "value_text", "unit", "value_norm", "unit_norm", "ref_range", "flag",
                  "category", "page", "doc_id", "path", "document"}},
        {"measurements", {"date", "name", "value", "unit", "source", "detail", "doc_id", "page", "flag", "value_text",
                          "ref_range", "at", "metadata", "unit_original", "value_original", "doc_date"}},
        {"health_daily_named", {"date", "name", "value", "min", "max", "count", "unit", "type"}},
        {"translations", {"doc_id", "page", "path", "doc_date", "language", "text_original", "text_en"}},
    };
    for (const auto& c : cases) EXPECT_EQ(columns(db, c.view), c.columns) << c.view;
}

// Starts each case from the same legacy tables and rows and changes just the stored version
// number, so the differences between cases show which data steps that number triggers. Versions 0
// and 2 run the sample, steadiness and unit steps, 4 the last two, 5 just the units, and 6 to 8
// none. The structural changes, such as added columns, are expected in each case. No fixture is
// used, since a case needs a folder and database of its own.
TEST(SchemaMigration, OlderDatabasesAreBroughtToVersion7) {
    const struct {
        int version;
        // True for versions 0 and 2: the expected sample table is then empty, and the other two
        // flags show only in the daily and type rows.
        bool samplesDropped;
        // Stored fractions become percentages up to version 4. From 5 on the values are taken as
        // converted already, for a second pass would turn a true 0.5 percent into 50.
        bool steadinessFixed;
        // The unit text is rewritten up to version 5 and left alone from 6 on.
        bool unitsFixed;
    } cases[] = {
        {0, true, true, true},   {2, true, true, true},    {4, false, true, true},
        {5, false, false, true}, {6, false, false, false}, {7, false, false, false}, {8, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        zelt::test::TempDir dir;
        Database db(dir / "health.sqlite", false);
        db.execute(legacySchema);
        db.execute("PRAGMA user_version = " + std::to_string(c.version) + ";");

        Schema::migrate(db);

        // This holds for the case that starts at 8 as well: the higher number is set back to 7,
        // and the rows checked below keep their values.
        EXPECT_EQ(db.scalar("PRAGMA user_version", {}), 7);
        // Without the stamps of a newer one: the next scan indexes every record again.
        EXPECT_EQ(dump(db, "SELECT COUNT(*) FROM indexed_records"), Table{{"0"}});
        const auto documents = columns(db, "documents");
        // Ends the test if the list is too short, since end() - 2 below would then point before
        // its start.
        ASSERT_GE(documents.size(), 2u);
        // Columns added to an existing table go to its end, so the last two positions and their
        // order can be checked.
        EXPECT_EQ(std::vector<std::string>(documents.end() - 2, documents.end()),
                  (std::vector<std::string>{"duplicate_of", "about_other"}));
        EXPECT_EQ(columns(db, "imaging_studies").back(), "title");
        // The legacy script has neither table, so both come from the migration, with the same
        // columns in the same order.
        EXPECT_EQ(columns(db, "manual_duplicates"), columns(db, "manual_measurements"));
        EXPECT_EQ(dump(db, "SELECT id FROM documents"), Table{{"d1"}});
        // The legacy view has a single column named day, so this query works only once the view
        // has been replaced. The document has no date and adds no row. The study has one, and with
        // neither title nor description it shows as CT.
        EXPECT_EQ(dump(db, "SELECT title, kind FROM timeline"), (Table{{"CT", "imaging"}}));

        // The sample, daily and type rows carry the same unit text, so one value serves the three
        // checks below.
        const std::string unit = c.unitsFixed ? "kg/m²" : "kg/m2";
        // Samples are judged one by one: 0.5 becomes 50 and 1.0 becomes 100, while 45 is a
        // percentage already and stays. The fourth row is a body mass index and keeps its 24.1;
        // just its unit depends on the version.
        const Table samples = c.samplesDropped ? Table{}
                              : c.steadinessFixed
                                  ? Table{{"1", "50", "%"}, {"2", "100", "%"}, {"3", "45", "%"}, {"4", "24.1", unit}}
                                  : Table{{"1", "0.5", "%"}, {"2", "1", "%"}, {"3", "45", "%"}, {"4", "24.1", unit}};
        EXPECT_EQ(dump(db, "SELECT key, value_num, unit FROM health_samples ORDER BY key"), samples);

        // min and max follow the day's value, whatever they are themselves.
        const Table daily = c.steadinessFixed ? Table{{"40", "30", "120", "%"}, {"60", "55", "65", "%"}}
                                              : Table{{"0.4", "0.3", "1.2", "%"}, {"60", "55", "65", "%"}};
        EXPECT_EQ(dump(db, "SELECT value, min, max, unit FROM health_daily"
                           " WHERE type = 'HKQuantityTypeIdentifierAppleWalkingSteadiness' ORDER BY date"),
                  daily);
        EXPECT_EQ(dump(db, "SELECT unit FROM health_daily WHERE type = 'HKQuantityTypeIdentifierBodyMassIndex'"),
                  Table{{unit}});
        EXPECT_EQ(dump(db, "SELECT unit FROM health_types"), Table{{unit}});

        // Columns added to a table change its text, which is no reason to migrate again.
        const Table migrated = snapshot(db);
        // Taken after the first migration, so the second run is measured on an upgraded file and
        // not on a newly built one.
        const auto file = fileAsItIs(dir / "health.sqlite");
        Schema::migrate(db);
        EXPECT_EQ(snapshot(db), migrated);
        EXPECT_TRUE(fileAsItIs(dir / "health.sqlite") == file) << "a migration with nothing to change wrote the file";
    }
}

namespace {

// One document with rows in the eight tables that are deleted with it, plus one in search. Several
// rows are there to be left out by the timeline: a birth date, an undated event, a check-up whose
// last date has no day, and check-ups with an interval of 0 or NULL. The two dentist rows differ
// in case and date, and the second page has no English text.
constexpr const char* seedDocument = R"SQL(
INSERT INTO documents (id, sha256, path, filename, file_type, status, added_at, title, doc_date)
  VALUES ('d1', 'abc', 'Labs/a.pdf', 'a.pdf', 'pdf', 'processed', '2024-01-01T10:00:00Z', 'Blood test', '2024-02-01');
INSERT INTO pages (doc_id, page, language, text_original, text_en) VALUES
  ('d1', 1, 'sk', 'Krvný obraz', 'Blood count'), ('d1', 2, 'en', 'Cholesterol', NULL);
INSERT INTO dates (doc_id, page, date, kind, description) VALUES
  ('d1', 1, '2024-02-01', 'collection', 'Blood drawn'), ('d1', 1, '1970-05-06', 'birth', 'Born');
INSERT INTO events (doc_id, date, title, summary, page_start) VALUES
  ('d1', '2024-02-02', 'Visit', 'Talked', 2), ('d1', NULL, 'Undated', NULL, 1);
INSERT INTO observations (doc_id, page, date, category, name, value_num, value_text, unit, value_norm, unit_norm)
  VALUES ('d1', 1, '2024-02-01', 'lab', 'LDL cholesterol', 150, '150', 'mg/dL', 3.88, 'mmol/L'),
         ('d1', 2, '2024-02-01', 'lab', 'Urine colour', NULL, 'yellow', NULL, NULL, NULL);
INSERT INTO conditions (doc_id, name) VALUES ('d1', 'Hypertension');
INSERT INTO medications (doc_id, name) VALUES ('d1', 'Ramipril');
INSERT INTO procedures (doc_id, name) VALUES ('d1', 'Venipuncture');
INSERT INTO checkups (doc_id, page, name, interval_months, interval_text, last_date) VALUES
  ('d1', 1, 'Dentist', 12, 'Every year', '2023-01-10'),
  ('d1', 2, 'dentist', 12, 'Every year', '2024-03-15'),
  ('d1', 1, 'Urologist', 24, NULL, '2024-05'),
  ('d1', 1, 'General practitioner', 24, NULL, '2023-01-31'),
  ('d1', 1, 'Eye doctor', 0, NULL, '2023-06-01'),
  ('d1', 1, 'Skin doctor', NULL, NULL, '2023-06-01');
INSERT INTO search (doc_id, page, lang, text) VALUES ('d1', 1, 'sk', 'Krvný obraz');
)SQL";

// Rows that belong to no document. One study has no date and one weight sample no value, so the
// views have something to skip. Inserts without a column list depend on the column order of the
// migrated tables. Together with seedDocument this fills each table named in the two lists below,
// which the clearing test relies on.
constexpr const char* seedOthers = R"SQL(
INSERT INTO imaging_studies (id, path, modality, study_date, title, description) VALUES
  ('s1', 'CT', 'CT', '2023-04-05', NULL, 'CT head'), ('s2', 'US', 'US', NULL, 'Ultrasound', NULL);
INSERT INTO health_types (type, name, measurement, unit) VALUES
  ('HKQuantityTypeIdentifierBodyMass', 'Weight', 'sample', 'kg'),
  ('HKQuantityTypeIdentifierStepCount', 'Steps', 'daily', 'count'),
  ('HKCategoryTypeIdentifierHighHeartRateEvent', 'High heart rate', NULL, NULL);
INSERT INTO health_samples (key, type, source, start_at, value_num, unit, metadata) VALUES
  (1, 'HKQuantityTypeIdentifierBodyMass', 'Scale', '2024-03-01T07:36:00+01:00', 80.5, 'kg', '{}'),
  (2, 'HKQuantityTypeIdentifierBodyMass', 'Scale', '2024-03-02T07:36:00+01:00', NULL, 'kg', NULL),
  (3, 'HKCategoryTypeIdentifierHighHeartRateEvent', 'Watch', '2024-03-03T22:10:00+01:00', NULL, NULL, NULL);
INSERT INTO health_daily VALUES ('2024-03-01', 'HKQuantityTypeIdentifierStepCount', 9000, 10, 4000, 12, 'count');
INSERT INTO health_ecg (file, recorded_at, classification, device) VALUES
  ('ecg1.csv', '2024-03-04T09:00:00+01:00', NULL, 'Watch');
INSERT INTO health_workouts (key, activity) VALUES (1, 'Walking');
INSERT INTO health_profile VALUES ('DateOfBirth', '1970-05-06');
INSERT INTO health_imports (file) VALUES ('export.zip');
INSERT INTO file_cache VALUES ('Labs/a.pdf', 10, 1.5, 'abc');
INSERT INTO manual_measurements (date, at, name, value, unit, source_file, row) VALUES
  ('2024-03-05', '2024-03-05T08:00', 'Blood pressure systolic', 128, 'mmHg', 'bp.xlsx', 2);
INSERT INTO manual_imports (file, readings) VALUES ('bp.xlsx', 1);
INSERT INTO manual_duplicates (date, name, value, unit, source_file, row) VALUES
  ('2024-03-05', 'Blood pressure systolic', 128, 'mmHg', 'bp copy.xlsx', 2);
)SQL";

// Expected to be empty after clearIndex. A table listed here without a seeded row would pass
// without having been cleared, so a new entry needs a row in one of the seeds.
const char* const indexTables[] = {"search",     "pages",       "dates",      "events",    "observations", "conditions",
                                   "medications", "procedures", "checkups",   "documents", "imaging_studies"};
// Expected to have rows after clearIndex. A new entry needs a seeded row as well, or its check
// fails at once.
const char* const keptTables[] = {"health_samples", "health_daily",  "health_types", "health_workouts",
                                  "health_ecg",     "health_profile", "health_imports", "file_cache",
                                  "manual_measurements", "manual_imports", "manual_duplicates"};

}  // namespace

TEST_F(SchemaTest, DeletingADocumentCascadesToItsRowsButNotToSearch) {
    Schema::migrate(db);
    db.execute(seedDocument);
    db.run("DELETE FROM documents WHERE id = ?", {"d1"});
    for (const char* table : {"pages", "dates", "events", "observations", "conditions", "medications", "procedures",
                              "checkups"}) {
        EXPECT_EQ(count(table), 0) << table;
    }
    // A full-text table cannot take part in foreign keys, so its row outlives the document. Code
    // that deletes a document has to delete from search separately.
    EXPECT_EQ(count("search"), 1);
}

// Both seeds are needed: the first fills the document tables and search, the second
// imaging_studies and the tables that must survive.
TEST_F(SchemaTest, ClearIndexEmptiesTheIndexAndKeepsHealthCacheAndLogs) {
    Schema::migrate(db);
    db.execute(seedDocument);
    db.execute(seedOthers);
    Schema::clearIndex(db);
    for (const char* table : indexTables) EXPECT_EQ(count(table), 0) << table;
    for (const char* table : keptTables) EXPECT_GT(count(table), 0) << table;
}

// Compares whole rows over both seeds, so an entry that should have been skipped fails the test as
// an extra row. Left out are the birth date, the undated event and study, the weight and step
// readings, and four of the six check-ups.
TEST_F(SchemaTest, TimelineListsDatedEntriesAndCheckupsDue) {
    Schema::migrate(db);
    db.execute(seedDocument);
    db.execute(seedOthers);
    // A due date is the last date plus the interval: a visit on 31 January with 24 months gives 31
    // January two years later. The two dentist rows count as one name despite their case, and the
    // later visit supplies the spelling, page and date. The urologist's last date lacks a day and
    // two other check-ups have no positive interval, so they give no entry. An interval text,
    // where there is one, stands before the last date.
    const Table expected = {
        {"2023-04-05", "imaging", "CT head", "NULL", "NULL", "NULL", "CT"},
        {"2024-02-01", "collection", "Blood drawn", "NULL", "d1", "1", "Labs/a.pdf"},
        {"2024-02-02", "event", "Visit", "Talked", "d1", "2", "Labs/a.pdf"},
        {"2024-03-03", "apple_health", "High heart rate", "Watch", "NULL", "NULL", "NULL"},
        {"2024-03-04", "apple_health", "ECG: recorded", "Watch", "NULL", "NULL", "NULL"},
        {"2025-01-31", "checkup_due", "General practitioner check-up due", "last check-up 2023-01-31", "d1", "1",
         "Labs/a.pdf"},
        {"2025-03-15", "checkup_due", "dentist check-up due", "Every year · last check-up 2024-03-15", "d1", "2",
         "Labs/a.pdf"},
    };
    EXPECT_EQ(dump(db, "SELECT * FROM timeline ORDER BY date, kind"), expected);
}

TEST_F(SchemaTest, MeasurementsLabsAndTranslationsReadTheirSources) {
    Schema::migrate(db);
    db.execute(seedDocument);
    db.execute(seedOthers);

    // For a lab value the normalised number comes first and the original moves to the back: 150
    // mg/dL shows as 3.88 mmol/L, with mg/dL and 150 further on. Urine colour has no number but
    // stays, with its text in value_text. The weight sample without a value is missing, and so are
    // the heart rate event and the row from manual_duplicates.
    const Table measurements = {
        {"2024-02-01", "LDL cholesterol", "3.88", "mmol/L", "document", "Blood test", "d1", "1", "NULL", "150", "NULL",
         "NULL", "NULL", "mg/dL", "150", "2024-02-01"},
        {"2024-02-01", "Urine colour", "NULL", "NULL", "document", "Blood test", "d1", "2", "NULL", "yellow", "NULL",
         "NULL", "NULL", "NULL", "NULL", "2024-02-01"},
        {"2024-03-01", "Weight", "80.5", "kg", "apple_health", "Scale", "NULL", "NULL", "NULL", "NULL", "NULL",
         "2024-03-01T07:36:00+01:00", "{}", "NULL", "NULL", "NULL"},
        {"2024-03-01", "Steps", "9000", "count", "apple_health_daily", "daily average", "NULL", "NULL", "NULL", "NULL",
         "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        {"2024-03-05", "Blood pressure systolic", "128", "mmHg", "manual_log", "bp.xlsx", "NULL", "NULL", "NULL",
         "NULL", "NULL", "2024-03-05T08:00", "NULL", "NULL", "NULL", "NULL"},
    };
    // Source and name settle the ties that the date leaves: two lab rows share a day, and so do
    // weight and steps.
    EXPECT_EQ(dump(db, "SELECT * FROM measurements ORDER BY date, source, name"), measurements);

    // The document column carries the title. It and the path come from the documents row, since
    // the observation holds just the document's id.
    EXPECT_EQ(dump(db, "SELECT name, value_norm, unit_norm, path, document FROM labs ORDER BY name"),
              (Table{{"LDL cholesterol", "3.88", "mmol/L", "Labs/a.pdf", "Blood test"},
                     {"Urine colour", "NULL", "NULL", "Labs/a.pdf", "Blood test"}}));
    // The readable name comes from health_types, matched by the type identifier.
    EXPECT_EQ(dump(db, "SELECT date, name, value, min, max, count, unit FROM health_daily_named"),
              (Table{{"2024-03-01", "Steps", "9000", "10", "4000", "12", "count"}}));
    // The second page has NULL as its English text, and the view gives the original there, so
    // text_en is filled in both rows.
    EXPECT_EQ(dump(db, "SELECT page, path, doc_date, language, text_original, text_en FROM translations ORDER BY page"),
              (Table{{"1", "Labs/a.pdf", "2024-02-01", "sk", "Krvný obraz", "Blood count"},
                     {"2", "Labs/a.pdf", "2024-02-01", "en", "Cholesterol", "Cholesterol"}}));
}

// The stored word is Krvný, while the query drops the accent and uses capitals. Both differences
// have to be folded away for the one seeded row to match.
TEST_F(SchemaTest, SearchFoldsCaseAndDiacritics) {
    Schema::migrate(db);
    db.execute(seedDocument);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM search WHERE search MATCH ?", {"KRVNY"}), 1);
}

// A view of another form than this version's, a missing index or a missing view is made anew at
// the same version, as the script makes it; the tables' rows stay.
TEST_F(SchemaTest, AViewOfAnotherFormOrAMissingObjectIsMadeAnewAtTheSameVersion) {
    Schema::migrate(db);
    db.execute(seedDocument);
    // The CREATE texts of an undamaged schema, kept as the reference for each repair.
    const Table made = dump(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    const Table rows = dump(db, "SELECT * FROM timeline ORDER BY date, kind");
    // Three kinds of damage: a view of the same name with another body, a lost index and a lost
    // view. The replaced timeline has no kind column, so the row query below would fail outright
    // if it stayed.
    for (const char* change : {"DROP VIEW timeline; CREATE VIEW timeline AS SELECT 1 AS date;",
                               "DROP INDEX dates_date;", "DROP VIEW translations;"}) {
        SCOPED_TRACE(change);
        // Runs on the database as the previous round repaired it, so the rounds build on one
        // another.
        db.execute(change);
        Schema::migrate(db);
        // Comparing the text and not just the names is what catches a leftover timeline, which a
        // check by name would find present.
        EXPECT_EQ(dump(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), made);
        EXPECT_EQ(dump(db, "SELECT * FROM timeline ORDER BY date, kind"), rows);
        // The number was 7 before the damage too, so a migration cannot conclude from the version
        // alone that nothing is left to do.
        EXPECT_EQ(db.scalar("PRAGMA user_version", {}), 7);
    }
}
