/*
 * Turns the loaded lists and counts into tile texts, each paired with the target its click leads
 * to. Three tiles are fixed; the fourth depends on whether there is a next appointment.
 */
#include "Zeltara/Dashboard/StatTiles.hpp"

#include <algorithm>
#include <set>

#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {

// The first four characters stand for the year, so "2025-01-03" and "2025-11" count once.
// Documents without a date add nothing.
std::size_t distinctYears(const std::vector<zelt::DocRow>& documents) {
    std::set<std::string> years;
    for (const zelt::DocRow& document : documents)
        if (document.docDate) years.insert(document.docDate->substr(0, 4));
    return years.size();
}

std::vector<StatTile> statTiles(const StatInputs& inputs) {
    using Target = StatTile::Target;
    const auto processed = std::count_if(inputs.activeDocuments.begin(), inputs.activeDocuments.end(),
                                         [](const zelt::DocRow& d) { return d.status == zelt::IndexStatus::processed; });
    // The set drops repeats and sorts the names, so the subtitle doesn't depend on the order of
    // the studies.
    std::set<std::string> modalities;
    for (const zelt::ImagingStudy& study : inputs.studies) modalities.insert(study.modalityName());
    std::string modalityText;
    for (const std::string& name : modalities) modalityText += (modalityText.empty() ? "" : " \u00B7 ") + name;

    std::vector<StatTile> tiles{
        {"Documents", "doc.text", std::to_string(inputs.activeDocuments.size()),
         std::to_string(processed) + " processed \u00B7 " + Fmt::counted(inputs.pages, "page"), Target::documents},
        {"Lab & vital results", "testtube.2", Fmt::grouped(std::to_string(inputs.labs)),
         Fmt::counted(inputs.analytes, "different measurement"), Target::labs},
        {"Imaging studies", "rotate.3d", std::to_string(inputs.studies.size()), modalityText, Target::imaging},
    };
    // The last place is always filled: without an appointment it shows the span of the records as
    // a number of distinct years, so gaps between years aren't counted.
    if (inputs.nextAppointment)
        tiles.push_back({"Next appointment", "calendar.badge.clock", Fmt::date(inputs.nextAppointment->date),
                         inputs.nextAppointment->title.value_or(""), Target::appointment});
    else
        tiles.push_back({"Timeline", "calendar.day.timeline.left",
                         Fmt::counted(distinctYears(inputs.activeDocuments), "year"), "of records",
                         Target::timeline});
    return tiles;
}

}  // namespace zeltara::dashboard
