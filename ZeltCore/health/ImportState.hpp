#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ZeltCore/health/Agg.hpp"
#include "ZeltCore/health/KeySet.hpp"
#include "ZeltCore/health/Result.hpp"
#include "ZeltCore/health/SampleRow.hpp"
#include "ZeltCore/health/WorkoutRow.hpp"

namespace zelt::health {

// Lets the maps below be searched with a string_view, so a lookup per record allocates nothing.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The working state of one import run: the driver creates it, the line reader fills it and
// the saver writes it. Used by one thread, the reading one; the samples handed off keep views
// of the pool, which another thread may read meanwhile (the pool only grows, and a text never
// moves). Not copyable, because its rows point into its pool.
struct ImportState {
    ImportState() = default;
    ImportState(const ImportState&) = delete;
    ImportState& operator=(const ImportState&) = delete;

    // The pool's copy of `text`; it lives as long as the state.
    std::string_view intern(std::string_view text);

    Result result;
    bool full = false;
    std::optional<std::string> lastExportDate;  // newest export_date already imported, as stored
    std::optional<std::string> cutoff;          // first day whose daily rows a delta import rebuilds
    // First day the reader takes in a delta import: the day before the cutoff, so a night that
    // began then still counts for the cutoff day. Rows already stored are kept single by their keys.
    std::optional<std::string> readFrom;

    std::deque<SampleRow> samples;  // grows without moving or doubling what it holds
    // With a hand-off, all but the newest row go there, in reading order, once `samples` holds
    // more than `handOffAbove` rows; the rows handed off come before `samples`.
    std::function<void(std::vector<SampleRow>)> handOff;
    std::size_t handOffAbove = 2048;
    KeySet seenKeys;
    // Keyed by day ("yyyy-MM-dd"), "|" and type.
    std::unordered_map<std::string, Agg, TextHash, std::equal_to<>> aggregates;
    std::unordered_set<std::string, TextHash, std::equal_to<>> types;
    std::vector<WorkoutRow> workouts;
    std::map<std::string, std::string> profile;
    std::string rawExportDate;

    std::optional<std::size_t> currentRecord;   // the sample that metadata entries attach to
    std::optional<std::size_t> currentWorkout;  // the workout that statistics attach to
    bool stop = false;                          // the export proved not newer than the last import

    std::unordered_set<std::string, TextHash, std::equal_to<>> pool;  // node-based: its texts never move
};

}  // namespace zelt::health
