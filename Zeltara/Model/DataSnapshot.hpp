#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Measurements/ChartAnnotation.hpp"

namespace zelt {
class Database;
class LibraryPaths;
}  // namespace zelt

namespace zeltara {

// One background load of the lists derived from the index that every screen shares.
struct DataSnapshot {
    std::vector<zelt::ImagingStudy> studies;
    std::vector<Analyte> analytes;
    std::vector<zelt::Clinical::Medication> medications;
    std::vector<zelt::Clinical::Condition> conditions;
    std::vector<ChartAnnotation> chartEvents;
    std::optional<std::string> healthDataThrough;
    std::map<std::string, zelt::MailImport::Envelope> emails;
    std::map<std::string, std::string> attachmentOf;
    double seconds = 0;
    // The messages of the reads that failed; their lists stay empty.
    zelt::ReadFailures readFailures;

    // Reads through `db`; `paths` only locates the exported mail files. Never fails: a failing
    // query counts as no rows, and its message is kept in `readFailures`. Runs on any thread.
    static DataSnapshot load(zelt::Database& db, const zelt::LibraryPaths& paths,
                             zelt::Date today);
    // Medication starts and imaging studies, by date (medications first on equal dates).
    static std::vector<ChartAnnotation> buildChartEvents(const std::vector<zelt::Clinical::Medication>& medications,
                                                    const std::vector<zelt::ImagingStudy>& studies);
    // The display text of the newest imported health export date; none also when the read
    // fails (its message then goes to `failures` when given).
    static std::optional<std::string> healthThrough(zelt::Database& db, zelt::ReadFailures* failures = nullptr);
    // "Data through" of an import's export date (ISO): the day, and the time when it has one.
    static std::string throughText(const std::string& exportDate);
};

}  // namespace zeltara
