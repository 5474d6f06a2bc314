/*
 * Gives each test its own migrated database file and short calls that insert one row each, with
 * defaults for the columns a test seldom cares about.
 */
#pragma once

// A migrated database in a temporary folder with helpers that write Apple Health rows the way
// the importer stores them.

#include <optional>
#include <string>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::activity::test {

struct HealthFixture {
    zelt::test::TempDir dir;
    // Declared after the folder, so the file is opened once the folder exists and closed before
    // the folder goes.
    zelt::Database db{dir / "health.sqlite", false};
    // Rises with every sample, so keys follow the order of storing and can separate readings of
    // the same instant.
    long long nextKey = 1;

    HealthFixture() { zelt::Schema::migrate(db); }

    void type(const std::string& type, const std::string& name, const std::string& kind,
              const std::optional<std::string>& measurement, const std::string& unit,
              const std::optional<std::string>& lastDate = std::nullopt) {
        db.run("INSERT INTO health_types (type, name, kind, measurement, unit, last_date) VALUES (?, ?, ?, ?, ?, ?)",
               {type, name, kind, measurement, unit, lastDate});
    }
    // The count is fixed at 3; min and max stay null unless given.
    void day(const std::string& type, const std::string& date, double value, const std::string& unit,
             std::optional<double> min = std::nullopt, std::optional<double> max = std::nullopt) {
        db.run("INSERT INTO health_daily (date, type, value, min, max, count, unit) VALUES (?, ?, ?, ?, ?, 3, ?)",
               {date, type, value, min, max, unit});
    }
    // A missing value is stored as null, a reading without a number.
    void sample(const std::string& type, const std::string& start, std::optional<double> value, const std::string& unit,
                const std::optional<std::string>& source = std::string("Watch")) {
        db.run("INSERT INTO health_samples (key, type, source, start_at, value_num, unit) VALUES (?, ?, ?, ?, ?, ?)",
               {nextKey++, type, source, start, value, unit});
    }
};

}  // namespace zeltara::activity::test
