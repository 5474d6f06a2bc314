/*
 * Builds a migrated database in a temporary folder and inserts test rows into its tables with
 * plain SQL. The constructor makes the folder, the file and the schema in that order, so every
 * insert finds its table. The overloads of add take one row each, and those that return an id read
 * it back from the same connection.
 */
#include "tests/support/FixtureLibrary.hpp"

#include <ctime>
#include <filesystem>

#include "ZeltCore/store/Schema.hpp"

namespace zelt::test {

// path_ is made from dir_, so dir_ has to stay declared before it.
FixtureLibrary::FixtureLibrary() : path_(dir_ / "Zelt" / "Data" / "health.sqlite") {
    std::filesystem::create_directories(path_.parent_path());
    db_ = std::make_unique<Database>(path_, false);
    Schema::migrate(*db_);
}

// Members go in reverse order of declaration: db_ is destroyed first, while the temporary folder
// that holds its file is still there.
FixtureLibrary::~FixtureLibrary() = default;

// SQLite keeps the last row id per connection and each insert replaces it, so this must be called
// straight after the insert it is meant for.
std::int64_t FixtureLibrary::lastID() { return db_->scalar("SELECT last_insert_rowid()", {}); }

void FixtureLibrary::add(const DocumentRow& row) {
    // The file name is what follows the last slash: "2024/labs/blood.pdf" gives "blood.pdf", and a
    // path without a slash is used whole.
    const auto slash = row.path.find_last_of('/');
    const std::string filename = slash == std::string::npos ? row.path : row.path.substr(slash + 1);
    // The sha256 column gets the id written twice ("d1" gives "d1d1"), so different ids give
    // different values without a file to hash. The fixed added_at keeps the rows independent of
    // the clock.
    db_->run(
        "INSERT INTO documents (id, sha256, path, filename, file_type, status, about_other, status_detail, title, "
        "doc_date, added_at, summary_en, document_type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {row.id, row.id + row.id, row.path, filename, row.fileType, row.status, row.aboutOther, row.statusDetail,
         row.title, row.date, "2024-01-01T00:00:00Z", row.summary, row.documentType});
}

// Here and in the overloads below, the values follow the columns named in the statement, not the
// order of the struct's fields. A new column must go in at the same place in both lists.
std::int64_t FixtureLibrary::add(const ConditionRow& row) {
    db_->run("INSERT INTO conditions (doc_id, page, date, name, name_original, icd10, status) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {row.docID, row.page, row.date, row.name, row.nameOriginal, row.icd10, row.status});
    return lastID();
}

std::int64_t FixtureLibrary::add(const MedicationRow& row) {
    db_->run("INSERT INTO medications (doc_id, page, date, name, dose, frequency, status) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {row.docID, row.page, row.date, row.name, row.dose, row.frequency, row.status});
    return lastID();
}

std::int64_t FixtureLibrary::add(const DateRow& row) {
    db_->run("INSERT INTO dates (doc_id, page, date, kind, description) VALUES (?, ?, ?, ?, ?)",
             {row.docID, row.page, row.date, row.kind, row.description});
    return lastID();
}

std::int64_t FixtureLibrary::add(const EventRow& row) {
    db_->run("INSERT INTO events (doc_id, date, title, page_start, page_end) VALUES (?, ?, ?, ?, ?)",
             {row.docID, row.date, row.title, row.pageStart, row.pageEnd});
    return lastID();
}

std::int64_t FixtureLibrary::add(const ProcedureRow& row) {
    db_->run("INSERT INTO procedures (doc_id, page, date, name) VALUES (?, ?, ?, ?)",
             {row.docID, row.page, row.date, row.name});
    return lastID();
}

std::int64_t FixtureLibrary::add(const ObservationRow& row) {
    db_->run(
        "INSERT INTO observations (doc_id, page, date, category, name, value_num, unit, value_norm, unit_norm, flag, "
        "ref_range) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {row.docID, row.page, row.date, row.category, row.name, row.valueNum, row.unit, row.valueNorm, row.unitNorm,
         row.flag, row.refRange});
    return lastID();
}

void FixtureLibrary::add(const PageRow& row) {
    db_->run("INSERT INTO pages (doc_id, page, text_original) VALUES (?, ?, ?)",
             {row.docID, row.page, row.textOriginal});
}

void FixtureLibrary::profile(const std::string& key, const std::string& value) {
    db_->run("INSERT INTO health_profile (key, value) VALUES (?, ?)", {key, value});
}

Date localTime(int year, int month, int day, int hour, int minute) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative value lets mktime find out itself whether summer time applies on that day; a
    // fixed 0 or 1 could shift the result by an hour.
    parts.tm_isdst = -1;
    return calendar::dateOf(std::chrono::system_clock::from_time_t(std::mktime(&parts)));
}

}  // namespace zelt::test
