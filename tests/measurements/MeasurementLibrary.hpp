/*
 * Gives tests a scratch database to load measurements from. The id given to document() and the
 * type given to healthType() are the keys that readings added later name, and db() hands the
 * filled database to the code under test.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ZeltCore/store/Database.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// A library database with the real schema, filled row by row through the tables behind the
// measurements view.
class MeasurementLibrary final {
public:
    MeasurementLibrary();

    zelt::Database& db() { return *db_; }

    void document(const std::string& id, const std::string& title, const std::optional<std::string>& docDate);

    // Empty optionals stand for what a report did not state. valueNorm can differ from value for
    // the same result, as with 99 mg/dL beside 5.5 mmol/L.
    struct Observation {
        std::string docID;
        std::optional<std::string> date;
        std::string name;
        std::optional<double> value;        // as printed
        std::optional<std::string> unit;    // as printed
        std::optional<double> valueNorm;
        std::optional<std::string> unitNorm;
        std::optional<std::string> valueText;
        std::optional<std::string> refRange;
        std::optional<std::string> flag;
        std::optional<int> page = 1;
    };
    void observation(const Observation& o);

    void manual(const std::string& date, const std::optional<std::string>& at, const std::string& name, double value,
                const std::optional<std::string>& unit, const std::string& file);

    void healthType(const std::string& type, const std::string& name, const std::string& measurement);
    void sample(const std::string& type, const std::string& source, const std::string& startAt, std::optional<double> value,
                const std::string& unit, const std::optional<std::string>& metadata = std::nullopt);
    void daily(const std::string& date, const std::string& type, std::optional<double> value, const std::string& unit);
    void ecg(const std::string& file, const std::string& recordedAt, const std::optional<std::string>& classification);

private:
    // Declared before db_, so it is built first and destroyed last: the database object is gone
    // before the directory object goes.
    zelt::test::TempDir dir_;
    std::unique_ptr<zelt::Database> db_;
    int sampleKey_ = 0;
};

}  // namespace zeltara::test
