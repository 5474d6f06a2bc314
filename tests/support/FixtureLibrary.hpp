#pragma once

// A library database with the real schema, filled row by row straight into the index
// tables, for tests of the readers of the index. It lies where a Library finds it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

using Text = std::optional<std::string>;
using Integer = std::optional<std::int64_t>;
using Real = std::optional<double>;

struct DocumentRow {
    std::string id;
    std::string path;  // relative to the Medical folder; the file name is its last part
    Text title;
    Text date;
    std::string status = "processed";
    Text aboutOther;
    Text statusDetail;
    std::string fileType = "pdf";
    Text summary;
    Text documentType;
};

struct ConditionRow {
    std::string docID;
    std::string name;
    Text icd10;
    Text status;
    Text date;
    Integer page;
    Text nameOriginal;
};

struct MedicationRow {
    std::string docID;
    std::string name;
    Text dose;
    Text frequency;
    Text status;
    Text date;
    Integer page;
};

struct DateRow {
    std::string docID;
    std::string date;
    std::string kind;
    Text description;
    Integer page;
};

struct EventRow {
    std::string docID;
    Text date;
    std::string title = "Visit";
    Integer pageStart;
    Integer pageEnd;
};

struct ProcedureRow {
    std::string docID;
    std::string name;
    Text date;
    Integer page;
};

struct ObservationRow {
    std::string docID;
    std::string name;
    Text date;
    Real valueNum;
    Text unit;
    Real valueNorm;
    Text unitNorm;
    Text category = "lab";
    Integer page;
    Text flag;
    Text refRange;
};

struct PageRow {
    std::string docID;
    std::int64_t page = 1;
    Text textOriginal;
};

class FixtureLibrary final {
public:
    FixtureLibrary();
    ~FixtureLibrary();

    Database& db() { return *db_; }
    const std::filesystem::path& path() const { return path_; }
    // The Medical folder whose index the database is, for opening a Library on it.
    const std::filesystem::path& root() const { return dir_.path(); }

    void add(const DocumentRow& row);
    // Each returns the new row's id.
    std::int64_t add(const ConditionRow& row);
    std::int64_t add(const MedicationRow& row);
    std::int64_t add(const DateRow& row);
    std::int64_t add(const EventRow& row);
    std::int64_t add(const ProcedureRow& row);
    std::int64_t add(const ObservationRow& row);
    void add(const PageRow& row);
    void profile(const std::string& key, const std::string& value);

private:
    std::int64_t lastID();

    TempDir dir_;
    std::filesystem::path path_;
    std::unique_ptr<Database> db_;
};

// A local wall-clock time in the process's time zone.
Date localTime(int year, int month, int day, int hour = 12, int minute = 0);

}  // namespace zelt::test
