#pragma once

// The reads of measurement data that the screens need. Each runs on the connection it is
// given (in the application the read-only one) and throws DatabaseError when a statement
// fails; callers whose rule is "a failing read shows nothing" catch it themselves.

#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/measurements/HealthRecordSummary.hpp"
#include "ZeltCore/measurements/MeasurementRow.hpp"

namespace zelt {
class Database;
}

namespace zelt::MeasurementReads {

// Every row of the measurements view, first ten fields only, in no particular order.
std::vector<MeasurementRow> listRows(Database& db);
// The daily Apple Health averages of one type identifier as list rows named `name`.
std::vector<MeasurementRow> dailyListRows(Database& db, std::string_view name, std::string_view type);

// Every row of the named measurements, all fields, newest first; no statement for no names.
std::vector<MeasurementRow> rowsNamed(Database& db, const std::vector<std::string>& names);
// The daily Apple Health averages of one type identifier as full rows named `name`.
std::vector<MeasurementRow> dailyRows(Database& db, std::string_view name, std::string_view type);

// The distinct measurement names that contain "glucose" in any letter case.
std::vector<std::string> namesLikeGlucose(Database& db);

// The ECG recordings: count, newest time and newest classification.
HealthRecordSummary ecgRecordings(Database& db);
// The irregular rhythm, high and low heart rate and low cardio fitness notifications.
HealthRecordSummary heartNotifications(Database& db);

}  // namespace zelt::MeasurementReads
