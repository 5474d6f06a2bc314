/*
 * Turns what was read from one export into rows of the health tables. beginImport clears what will
 * be rebuilt and picks the import's id, insertDaily reduces the in-memory aggregates to day rows,
 * and saveImport then writes the history row, workouts, ECGs, profile and types. The order
 * matters: the type summaries are computed by SQL from the stored day rows and samples, so those
 * have to be in place before saveImport runs. Long insert loops look at the stop token at
 * intervals and end by throwing, which leaves undoing the partial work to the caller.
 */
#include "ZeltCore/health/ImportSaver.hpp"

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "ZeltCore/health/Catalogue.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt::health {
namespace {

// The interval between looks at the stop token: a Stop is noticed within this many inserted rows,
// without a check on each one.
constexpr std::size_t stopCheckRows = 4096;

// Used for a day's min and max, so that a non-finite bound becomes NULL while the day keeps its
// value.
std::optional<double> finite(double value) {
    if (std::isfinite(value)) return value;
    return std::nullopt;
}

// The result points into the caller's text and is valid only while that text lives.
std::optional<std::string_view> nonEmpty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// A cumulative type's day is the largest total of one source (a phone and a watch counting the
// same steps are not added); any other type's day is the mean of its readings. Readings are
// finite, but their sum may not be: such a day has no value.
std::optional<double> dailyValue(const Agg& agg, const std::string& kind) {
    // A count below 1 is taken as 1, so the mean never divides by zero.
    double value = agg.sum / static_cast<double>(agg.count < 1 ? 1 : agg.count);
    if (kind == "cumulative") {
        value = agg.sum;
        // With phone 4000 and watch 5200 the day is 5200, not 9200. Without totals by source the
        // plain sum stands.
        if (!agg.bySource.empty()) {
            // Starting from a real total instead of 0 keeps the result right even if all totals
            // are negative.
            value = agg.bySource.begin()->second;
            for (const auto& [source, total] : agg.bySource) value = std::max(value, total);
        }
    }
    if (!std::isfinite(value)) return std::nullopt;
    // Beyond 2^53 a double has no fractions to round, and a thousand times it may overflow.
    const double rounded = numbers::roundHalfAway(value, 3);
    return std::isfinite(rounded) ? rounded : value;
}

// Runs `sql` once for every argument list `next` fills and returns how many rows `table`
// gained (rows it already had are ignored by the statement).
std::int64_t insertNew(Database& db, const std::string& table, std::string_view sql,
                       const std::function<bool(Database::Arguments&)>& next, std::stop_token stop) {
    const std::string count = "SELECT COUNT(*) FROM " + table;
    const std::int64_t before = db.scalar(count, {});
    std::size_t done = 0;
    db.runEach(sql, [&](Database::Arguments& arguments) {
        // The old value of the counter is tested, so the first call checks even when there is
        // nothing to insert, and the next check comes at call 4097.
        if (done++ % stopCheckRows == 0) throwIfCancelled(stop);
        return next(arguments);
    });
    return db.scalar(count, {}) - before;
}

// The returned function keeps iterators into `rows`, so the container must outlive it and stay
// unmodified. It makes one pass: once at the end it keeps returning false.
template <class Rows, class Bind>
std::function<bool(Database::Arguments&)> each(const Rows& rows, Bind bind) {
    return [it = rows.begin(), end = rows.end(), bind](Database::Arguments& arguments) mutable {
        if (it == end) return false;
        arguments = bind(*it++);
        return true;
    };
}

void saveProfileAndTypes(Database& db, const ImportState& state) {
    for (const auto& [key, value] : state.profile) {
        db.run("INSERT OR REPLACE INTO health_profile(key, value) VALUES (?,?)", {key, value});
    }
    // Written after the loop, so it wins over a profile entry with the same key.
    db.run("INSERT OR REPLACE INTO health_profile(key, value) VALUES ('ExportDate', ?)", {state.result.exportDate});
    for (const std::string& type : state.types) {
        const TypeInfo facts = info(type);
        db.run("INSERT INTO health_types(type, name, kind, measurement, unit) VALUES (?,?,?,?,?)\n"
               "ON CONFLICT(type) DO UPDATE SET name = excluded.name, kind = excluded.kind, "
               "measurement = excluded.measurement",
               {type, facts.name, facts.kind, facts.measurement, std::nullopt});
    }
    // Has no WHERE, so types from earlier imports are refreshed too. Day rows come first; an
    // aggregate over no rows is NULL, which makes COALESCE fall back to the samples. A type with
    // neither ends with a count of 0 and no dates.
    db.execute(
        "UPDATE health_types SET "
        "unit = COALESCE((SELECT d.unit FROM health_daily d WHERE d.type = health_types.type AND d.unit IS NOT NULL "
        "AND d.unit <> '' LIMIT 1), (SELECT s.unit FROM health_samples s WHERE s.type = health_types.type LIMIT 1)), "
        "sample_count = COALESCE((SELECT SUM(d.count) FROM health_daily d WHERE d.type = health_types.type), "
        "(SELECT COUNT(*) FROM health_samples s WHERE s.type = health_types.type)), "
        "first_date = COALESCE((SELECT MIN(d.date) FROM health_daily d WHERE d.type = health_types.type), "
        "(SELECT MIN(substr(s.start_at, 1, 10)) FROM health_samples s WHERE s.type = health_types.type)), "
        "last_date = COALESCE((SELECT MAX(d.date) FROM health_daily d WHERE d.type = health_types.type), "
        "(SELECT MAX(substr(s.start_at, 1, 10)) FROM health_samples s WHERE s.type = health_types.type));");
}

}  // namespace

std::int64_t insertDaily(Database& db, const ImportState& state, std::stop_token stop) {
    std::int64_t written = 0;
    // Lives outside the callback, so each call resumes where the previous one stopped.
    auto entry = state.aggregates.begin();
    // Remembers each type's kind, since the same type comes back for many days.
    std::unordered_map<std::string, std::string> kinds;
    db.runEach("INSERT OR REPLACE INTO health_daily(date, type, value, min, max, count, unit) VALUES (?,?,?,?,?,?,?)",
               [&](Database::Arguments& arguments) {
                   for (; entry != state.aggregates.end(); ++entry) {
                       if (written % stopCheckRows == 0) throwIfCancelled(stop);
                       const std::string& key = entry->first;
                       const std::size_t bar = key.find('|');
                       // A key such as "2024-03-05|steps" has its bar at index 10, right after the
                       // day. A key without a bar gives npos and is skipped here as well.
                       if (bar != 10 || bar + 1 == key.size()) continue;  // no day or no type
                       const std::string day = key.substr(0, bar);
                       // The day before the cutoff was read only for nights that end on it.
                       if (state.cutoff && day < *state.cutoff) continue;
                       const std::string type = key.substr(bar + 1);
                       auto kind = kinds.find(type);
                       if (kind == kinds.end()) kind = kinds.emplace(type, info(type).kind).first;
                       const Agg& agg = entry->second;
                       const std::optional<double> value = dailyValue(agg, kind->second);
                       if (!value) continue;
                       arguments = {day, type, *value, finite(agg.min), finite(agg.max), agg.count, agg.unit};
                       // The return below bypasses the loop's own increment; without this step the
                       // same entry would be written forever.
                       ++entry;
                       ++written;
                       return true;
                   }
                   return false;
               });
    return written;
}

std::int64_t beginImport(Database& db, const std::optional<std::string>& cutoff, bool samplesReplaced) {
    if (cutoff) {
        // ISO days sort as text in date order. The cutoff day itself is deleted here and written
        // again by insertDaily, which skips only earlier days.
        db.run("DELETE FROM health_daily WHERE date >= ?", {*cutoff});
    } else {
        if (!samplesReplaced) db.execute("DELETE FROM health_samples;");
        // ECG rows are not cleared even in a full import; saveImport adds only those not yet
        // stored.
        db.execute("DELETE FROM health_daily; DELETE FROM health_workouts;");
    }
    return nextImportId(db);
}

// An empty history gives 1, and ids 1, 2 and 7 give 8: gaps are not filled. Samples can carry this
// id before saveImport inserts the row it belongs to.
std::int64_t nextImportId(Database& db) {
    // The id SQLite gives the next row.
    return db.scalar("SELECT COALESCE(MAX(id), 0) + 1 FROM health_imports", {});
}

void sampleArguments(const SampleRow& row, std::int64_t importId, Database::Arguments& arguments) {
    // The order must match the column list of `sampleInsert`, as the values are bound by position.
    arguments = {row.key,   row.type,  row.source, row.start,
                 row.end,   row.value, row.text,   nonEmpty(row.unit),
                 metadataJSON(row.metadata), importId};
}

std::optional<std::string> metadataJSON(const std::map<std::string, std::string>& metadata) {
    if (metadata.empty()) return std::nullopt;
    // dump() throws on text that is not valid UTF-8; the sample is then stored without metadata
    // instead of ending the import.
    try {
        std::string out = "{";
        for (const auto& [key, value] : metadata) {
            if (out.size() > 1) out += ',';
            out += nlohmann::json(key).dump() + ":" + nlohmann::json(value).dump();
        }
        out += '}';
        // A slash can occur only inside the quoted strings, so replacing over the whole text is
        // enough: {"a":"1/2"} becomes {"a":"1\/2"}, which parses to the same value.
        return text::replaceAll(std::move(out), "/", "\\/");
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void saveImport(Database& db, ImportState& state, const std::vector<ECG>& ecgs, const ExportFile& file, Instant start,
                const Clock& clock, std::stop_token stop, std::int64_t importId, std::int64_t samplesAdded,
                std::int64_t daysUpdated) {
    Result& result = state.result;
    // The remaining columns are not known yet; the UPDATE at the end finds this row by `importId`.
    db.run("INSERT INTO health_imports(id, file, file_size, file_mtime, export_date, imported_at, mode, cutoff, "
           "records_seen) VALUES (?,?,?,?,?,?,?,?,?)",
           {importId, file.relativePath, file.size, file.mtime, result.exportDate, ISO::now(clock), result.mode,
            state.cutoff, result.recordsSeen});
    result.samplesAdded = samplesAdded;
    result.daysUpdated = daysUpdated;
    result.workoutsAdded = insertNew(
        db, "health_workouts",
        "INSERT OR IGNORE INTO health_workouts(key, activity, start_at, end_at, duration_min, distance_km, "
        "energy_kcal, avg_hr, max_hr, source)\nVALUES (?,?,?,?,?,?,?,?,?,?)",
        each(state.workouts,
             [](const WorkoutRow& row) -> Database::Arguments {
                 return {row.key, row.activity, row.start, row.end,   row.minutes,
                         row.km,  row.kcal,     row.avgHR, row.maxHR, row.source};
             }),
        stop);
    // Has to be counted before the insert below, or the new recordings would be included.
    result.ecgKept = db.scalar("SELECT COUNT(*) FROM health_ecg", {});
    result.ecgAdded = insertNew(
        db, "health_ecg",
        "INSERT OR IGNORE INTO health_ecg(file, recorded_at, classification, symptoms, sample_rate, device, "
        "path)\nVALUES (?,?,?,?,?,?,?)",
        each(ecgs,
             [](const ECG& ecg) -> Database::Arguments {
                 return {ecg.file, ecg.recorded, ecg.classification, ecg.symptoms, ecg.sampleRate, ecg.device, ecg.path};
             }),
        stop);
    saveProfileAndTypes(db, state);

    // Taken after the other writes so the duration covers them; the final UPDATE and the caller's
    // commit are not included.
    result.seconds = std::chrono::duration<double>(clock() - start).count();
    db.run("UPDATE health_imports SET samples_added = ?, days_updated = ?, workouts_added = ?, ecg_added = ?, "
           "seconds = ? WHERE id = ?",
           {result.samplesAdded, result.daysUpdated, result.workoutsAdded, result.ecgAdded, result.seconds, importId});
}

}  // namespace zelt::health
