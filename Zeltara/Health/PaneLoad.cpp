/*
 * Loads what one detail pane shows, in calls that keep no state between them. readPane branches on
 * the ticket's type: three list types run one query each, and anything else is turned into facts
 * from the catalogue rows and handed to readSeries. The ticket is copied into the result, so a
 * late answer can be told from a current one. readCompare sends a second type through the same
 * readSeries over the pane's bounds.
 */
#include "Zeltara/Health/PaneLoad.hpp"

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "Zeltara/Health/HeartEvents.hpp"
#include "Zeltara/Health/MetricRules.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"

namespace zeltara::activity {

bool isListPane(std::string_view type) { return type == "workouts" || type == "ecg" || type == "events"; }

PaneData readPane(zelt::Database& db, const PaneTicket& ticket, zelt::ReadFailures* failures, std::stop_token stop) {
    PaneData data;
    data.ticket = ticket;
    data.types = zelt::readOrNothing(db, "SELECT * FROM health_types", {}, failures);
    if (ticket.type == "workouts") {
        std::int64_t id = 0;
        for (const zelt::Row& row : zelt::readOrNothing(db, "SELECT * FROM health_workouts ORDER BY start_at DESC", {}, failures)) {
            // The id is the row's place in the newest-first order, counted from 0, so it can mean
            // another workout after the table changes.
            data.workouts.push_back(workoutOf(row, id++));
        }
    } else if (ticket.type == "ecg") {
        data.ecgs = zelt::readOrNothing(db, "SELECT * FROM health_ecg ORDER BY recorded_at DESC", {}, failures);
    } else if (ticket.type == "events") {
        data.events = zelt::readOrNothing(db, heartEventsSQL, {}, failures);
    } else if (!stop.stop_requested()) {
        // Reached only if no stop was asked for; otherwise the result holds just the ticket and
        // the catalogue rows.
        const MetricFacts facts = metricFacts(ticket.type, typeInfo(data.types));
        // A type of single readings can hold hundreds of thousands: its chart is made from the
        // table's rows rather than from a point per reading.
        const bool compact = facts.sample && !facts.cumulative && facts.members.size() == 1;
        SeriesResult result = readSeries(
            db, {facts.members, facts.title, facts.sample, facts.cumulative, ticket.bounds, compact}, failures, stop);
        data.daily = std::move(result.series);
        data.readings = std::move(result.readings);
        // Both pointers share one set of rows; the readings are not copied.
        if (compact) data.samples = data.readings;
    }
    return data;
}

std::vector<ChartSeries> readCompare(zelt::Database& db, const CompareTicket& ticket, const std::optional<zelt::Row>& row,
                                     std::string title, zelt::ReadFailures* failures, std::stop_token stop) {
    // Without a catalogue row both flags are false.
    const bool sample = row && row->string("measurement") == "sample";
    const bool cumulative = row && row->string("kind") == "cumulative";
    std::vector<ChartSeries> series =
        readSeries(db, {{ticket.compareType}, std::move(title), sample, cumulative, ticket.pane.bounds}, failures, stop)
            .series;
    for (ChartSeries& one : series) one.color = SeriesColor::secondary;
    return series;
}

}  // namespace zeltara::activity
