/*
 * Runs the dashboard's queries one after another and collects their results in a single value.
 * Failures go into the caller's list and leave that part empty or zero, so one failed read does
 * not prevent the next.
 */
#include "Zeltara/Dashboard/DashboardData.hpp"

#include <chrono>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "ZeltCore/store/Row.hpp"
#include "ZeltCore/util/ISO.hpp"

namespace zeltara::dashboard {

std::vector<UpcomingEntry> DashboardData::loadUpcoming(zelt::Database& db, const std::string& today,
                                                       zelt::ReadFailures* failures) {
    // Grouping by date and description makes one entry of an appointment that several documents
    // repeat; its document and page come from one of those rows. The limit of eight applies after
    // grouping, so repeats do not use up places.
    static constexpr std::string_view sql =
        "SELECT dt.date, dt.description AS title, dt.doc_id, dt.page FROM dates dt\n"
        " JOIN documents d ON d.id = dt.doc_id AND d.status <> 'missing'\n"
        " WHERE dt.date >= ? AND dt.kind IN ('follow_up_planned','visit','procedure','imaging','referral')\n"
        " GROUP BY dt.date, dt.description ORDER BY dt.date LIMIT 8";
    std::vector<UpcomingEntry> entries;
    for (const zelt::Row& row : zelt::readOrNothing(db, sql, {today}, failures))
        entries.push_back(UpcomingEntry::fromRow(row));
    return entries;
}

DashboardData DashboardData::load(zelt::Database& db, const std::vector<std::string>& pinned, zelt::Date now,
                                  zelt::ReadFailures* failures, std::stop_token stop) {
    DashboardData data;
    const std::string today = zelt::ISO::day(std::chrono::time_point_cast<zelt::Instant::duration>(now));
    data.upcoming = loadUpcoming(db, today, failures);
    data.labs = zelt::readOrNothing([&] { return db.scalar("SELECT COUNT(*) FROM observations", {}); }, failures);
    data.pages = zelt::readOrNothing([&] { return db.scalar("SELECT COUNT(*) FROM pages", {}); }, failures);
    for (const std::string& name : pinned) {
        // Checked before each pinned measurement, not inside one. A stopped load returns what it
        // has so far, without the activity averages.
        if (stop.stop_requested()) return data;
        MetricData metric = MetricData::load(db, name, failures);
        // A name without readings is left out, so `metrics` can be shorter than `pinned` and its
        // positions need not match.
        if (!metric.groups.empty()) data.metrics.push_back(std::move(metric));
    }
    data.activity = loadActivity(db, now, failures);
    return data;
}

}  // namespace zeltara::dashboard
