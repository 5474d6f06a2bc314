#pragma once

// What the detail pane of one Apple Health type reads, and the tickets its results carry: a
// result is shown only while the pane still shows the same type over the same period bounds
// at the same library revision (the comparison: the same compared type too). Plain functions
// on a connection, run off the GUI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/store/ReadFailures.hpp"
#include "ZeltCore/store/Row.hpp"
#include "Zeltara/Health/HealthSeries.hpp"
#include "Zeltara/Health/Workouts.hpp"

namespace zelt {
class Database;
}

namespace zeltara::activity {

struct PaneTicket {
    std::string type;
    PeriodBounds bounds;
    std::int64_t revision = 0;
    bool operator==(const PaneTicket&) const = default;
};

struct CompareTicket {
    PaneTicket pane;
    std::string compareType;
    bool operator==(const CompareTicket&) const = default;
};

struct PaneData {
    PaneTicket ticket;
    std::vector<zelt::Row> types;
    std::vector<Workout> workouts;
    std::vector<zelt::Row> ecgs;
    std::vector<zelt::Row> events;
    // One series per member; a type of single readings has its day ranges here and its points
    // in `samples`.
    std::vector<ChartSeries> daily;
    std::shared_ptr<const HealthRows> readings;
    std::shared_ptr<const HealthRows> samples;
};

// Whether a pane type is one of the list panes, which have no series.
bool isListPane(std::string_view type);

PaneData readPane(zelt::Database& db, const PaneTicket& ticket, zelt::ReadFailures* failures, std::stop_token stop = {});

// The compared type's series, recoloured; `row` is its catalogue row, when it has one.
std::vector<ChartSeries> readCompare(zelt::Database& db, const CompareTicket& ticket, const std::optional<zelt::Row>& row,
                                     std::string title, zelt::ReadFailures* failures, std::stop_token stop = {});

}  // namespace zeltara::activity
