#pragma once

// The four statistics tiles under the attention banner, as texts. They read the model's lists
// and the dashboard's loaded counts and query nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/documents/DocRow.hpp"
#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "Zeltara/Dashboard/UpcomingEntry.hpp"

namespace zeltara::dashboard {

struct StatTile {
    // Where a click leads; `appointment` opens the entry's document when it names one.
    enum class Target { documents, labs, imaging, appointment, timeline };

    std::string title;
    std::string symbol;
    std::string value;
    std::string subtitle;
    Target target = Target::documents;

    // "Title: value. subtitle", as a screen reader says the tile.
    std::string accessibleLabel() const { return title + ": " + value + ". " + subtitle; }

    bool operator==(const StatTile&) const = default;
};

struct StatInputs {
    const std::vector<zelt::DocRow>& activeDocuments;
    std::int64_t labs = 0;
    std::int64_t pages = 0;
    std::size_t analytes = 0;
    const std::vector<zelt::ImagingStudy>& studies;
    std::optional<UpcomingEntry> nextAppointment;
};

std::vector<StatTile> statTiles(const StatInputs& inputs);

// The number of distinct years among the documents' dates.
std::size_t distinctYears(const std::vector<zelt::DocRow>& documents);

}  // namespace zeltara::dashboard
