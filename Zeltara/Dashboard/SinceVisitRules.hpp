#pragma once

// The since-your-visit card's rules: the visits it can compare with, the one it picks, and the
// lines of what was recorded after it. Pure functions over rows read elsewhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zelt {
struct Row;
}

namespace zeltara::dashboard {

// One visit day: its fullest event title, a document of it, the day's event titles and the
// number of fully dated lab results from 14 days before to 3 days after.
struct VisitRow {
    std::optional<std::string> date;
    std::optional<std::string> title;
    std::optional<std::string> docID;
    std::optional<std::string> about;
    std::int64_t labs = 0;

    static VisitRow fromRow(const zelt::Row& row);
    // "date|title", what the menu's choice is remembered by.
    std::string key() const;
    // "5 Mar 2026 — Title", the menu's label.
    std::string label() const;

    bool operator==(const VisitRow&) const = default;
};

// The chosen visit while it is listed; else the newest visit at least 30 days old that had
// labs or reads like a check-up, else the newest one that old, else the newest. None without
// visits.
std::optional<VisitRow> chooseVisit(const std::vector<VisitRow>& visits, const std::optional<std::string>& chosenKey,
                                    zelt::Date now);

// One line of the left column.
struct Change {
    std::string name;
    std::string before;
    std::string after;
    std::string delta;
    std::optional<std::string> metric;  // what a click opens on Labs & Vitals

    // "Name: before to after, delta".
    std::string accessibleLabel() const;

    bool operator==(const Change&) const = default;
};

// A document reading of one measurement, newest first as read.
struct ResultReading {
    std::optional<std::string> date;
    std::optional<double> value;  // none when the stored value is not a number
    std::optional<std::string> unit;
    bool operator==(const ResultReading&) const = default;
};

// The line of `name` when its newest reading is after `visitDay` and an earlier reading in the
// same unit has a number.
std::optional<Change> resultChange(std::string_view name, const std::vector<ResultReading>& newestFirst,
                                   std::string_view visitDay);

// The measurements compared, in order: the visit summary's key results but blood pressure.
std::vector<std::string> sinceVisitResultNames();

struct HealthComparison {
    std::string_view label;
    std::string_view type;
    std::optional<std::string_view> metric;
    int decimals;
};
const std::vector<HealthComparison>& healthComparisons();

// The Apple Health line from the averages before the visit and of the last 30 days.
std::optional<Change> healthChange(const HealthComparison& row, std::optional<double> before,
                                   std::optional<double> recent);

// "1 document dated after it", "12 documents dated after it".
std::string newDocumentsHeading(std::size_t count);

// The medications first taken after the visit day (not on it), supplies, vaccines and
// supplements left out, in the model's order.
std::vector<zelt::Clinical::Medication> newMedications(const std::vector<zelt::Clinical::Medication>& medications,
                                                       std::string_view visitDay);

}  // namespace zeltara::dashboard
