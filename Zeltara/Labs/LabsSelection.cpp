/*
 * Decides what a selection means before anything is loaded or drawn. An empty selection is filled
 * from the rows, a family member is turned into its family plus a meal filter, and the resulting
 * names go into a key that says what to load. The detail side is then chosen from the rows, the
 * selection and the name already loaded. The functions hold no state, so each answer depends on
 * the arguments alone.
 */
#include "Zeltara/Labs/LabsSelection.hpp"

#include <algorithm>

#include "Zeltara/Measurements/MetricFamily.hpp"

namespace zeltara::labs {

std::optional<std::string> defaultSelection(const std::vector<Analyte>& analytes) {
    if (analytes.empty()) return std::nullopt;
    const auto hba1c = std::find_if(analytes.begin(), analytes.end(), [](const Analyte& a) { return a.name == "HbA1c"; });
    return hba1c != analytes.end() ? hba1c->name : analytes.front().name;
}

std::optional<FamilyRedirect> familyRedirect(const std::optional<std::string>& selected) {
    if (!selected) return std::nullopt;
    const auto family = MetricFamily::of(*selected);
    // The family's own name gives no redirect, so following a redirect once settles the selection
    // instead of repeating it.
    if (!family || *family == *selected) return std::nullopt;
    const MealTime meal = MealTime::of(*selected, std::string("document"), std::nullopt);
    FamilyRedirect redirect{*family, {}};
    if (meal != MealTime::notStated) redirect.meals.insert(meal);
    return redirect;
}

bool keepsMeals(const std::optional<std::string>& before, const std::optional<std::string>& after) {
    const std::string old = before.value_or("");
    const auto family = MetricFamily::of(old);
    // Reselecting the same name gives false even for a family, because `before` must differ from
    // `after`.
    return family && after && *family == *after && old != *after;
}

LoadKey loadKey(const std::optional<std::string>& selected, const std::optional<std::string>& compare,
                std::int64_t revision) {
    LoadKey key;
    key.revision = revision;
    // These two names leave the key's name empty, so the key names no measurement for them, though
    // a compared one may still be set.
    if (selected && *selected != "ECG recordings" && *selected != "Heart notifications") key.name = selected;
    // A measurement compared with itself is dropped.
    if (compare && compare != selected) key.compare = compare;
    return key;
}

std::optional<std::string> recordOf(const std::vector<Analyte>& analytes, const std::optional<std::string>& selected) {
    if (!selected) return std::nullopt;
    const auto row = std::find_if(analytes.begin(), analytes.end(), [&](const Analyte& a) { return a.name == *selected; });
    return row != analytes.end() ? row->record : std::nullopt;
}

DetailSide detailSide(const std::vector<Analyte>& analytes, const std::optional<std::string>& selected,
                      const std::optional<std::string>& loadedName) {
    // The order matters: a record row wins even when its name equals the loaded one. After that, a
    // selection whose name is not yet loaded shows progress, but only while there are rows.
    if (recordOf(analytes, selected)) return DetailSide::healthRecord;
    if (selected && loadedName == selected) return DetailSide::pane;
    if (selected && !analytes.empty()) return DetailSide::progress;
    return DetailSide::empty;
}

}  // namespace zeltara::labs
