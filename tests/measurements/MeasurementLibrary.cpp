/*
 * Gives the measurement tests a real database file to read from. The constructor opens it in the
 * library's own directory and creates the tables; each method then inserts one row into one table.
 * Values are passed as bound parameters, in the order of the columns named in the statement, so
 * the two lists must be changed together.
 */
#include "tests/measurements/MeasurementLibrary.hpp"

#include "ZeltCore/store/Schema.hpp"

namespace zeltara::test {

// The path is taken from dir_, so dir_ has to be declared before db_ in the class: members are
// initialised in the order of their declaration, not of this list.
MeasurementLibrary::MeasurementLibrary() : db_(std::make_unique<zelt::Database>(dir_ / "health.sqlite", false)) {
    // Must run before any insert, since it creates the tables.
    zelt::Schema::migrate(*db_);
}

// The id also serves as the hash, the path and the file name, so documents with different ids
// differ in all of them.
void MeasurementLibrary::document(const std::string& id, const std::string& title, const std::optional<std::string>& docDate) {
    db_->run("INSERT INTO documents (id, sha256, path, filename, file_type, status, added_at, title, doc_date) "
             "VALUES (?, ?, ?, ?, 'pdf', 'processed', '2024-01-01T00:00:00Z', ?, ?)",
             {id, id, id + ".pdf", id + ".pdf", title, docDate});
}

void MeasurementLibrary::observation(const Observation& o) {
    db_->run("INSERT INTO observations (doc_id, page, date, name, value_num, value_text, unit, value_norm, unit_norm, "
             "ref_range, flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {o.docID, o.page, o.date, o.name, o.value, o.valueText, o.unit, o.valueNorm, o.unitNorm, o.refRange, o.flag});
}

// The day and the clock time are separate columns, and neither is derived from the other; a caller
// giving both must make them agree.
void MeasurementLibrary::manual(const std::string& date, const std::optional<std::string>& at, const std::string& name,
                            double value, const std::optional<std::string>& unit, const std::string& file) {
    db_->run("INSERT INTO manual_measurements (date, at, name, value, unit, source_file) VALUES (?, ?, ?, ?, ?, ?)",
             {date, at, name, value, unit, file});
}

// Samples and daily values store only the type, so this row supplies the name they are listed
// under.
void MeasurementLibrary::healthType(const std::string& type, const std::string& name, const std::string& measurement) {
    db_->run("INSERT INTO health_types (type, name, measurement) VALUES (?, ?, ?)", {type, name, measurement});
}

void MeasurementLibrary::sample(const std::string& type, const std::string& source, const std::string& startAt,
                            std::optional<double> value, const std::string& unit,
                            const std::optional<std::string>& metadata) {
    db_->run("INSERT INTO health_samples (key, type, source, start_at, value_num, unit, metadata) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {++sampleKey_, type, source, startAt, value, unit, metadata});
}

// A daily value has neither a source nor a clock time, just its date.
void MeasurementLibrary::daily(const std::string& date, const std::string& type, std::optional<double> value,
                           const std::string& unit) {
    db_->run("INSERT INTO health_daily (date, type, value, unit) VALUES (?, ?, ?, ?)", {date, type, value, unit});
}

void MeasurementLibrary::ecg(const std::string& file, const std::string& recordedAt,
                         const std::optional<std::string>& classification) {
    db_->run("INSERT INTO health_ecg (file, recorded_at, classification) VALUES (?, ?, ?)",
             {file, recordedAt, classification});
}

}  // namespace zeltara::test
