#pragma once

// The clinical screen's reads: the procedures list and the mentions of one item. They run off
// the GUI thread on a leased read-only connection; a failed query gives no rows and adds its
// message to `failures`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/store/ReadFailures.hpp"
#include "Zeltara/Clinical/ClinicalItem.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"
#include "Zeltara/Clinical/MentionRow.hpp"

namespace zelt {
class Database;
}

namespace zeltara::clinical {

// One item per procedure name, letter case of A to Z ignored, latest first. Each item's
// `names` holds every spelling of its group, so its mentions count and list alike.
std::vector<ClinicalItem> procedureItems(zelt::Database& db, zelt::ReadFailures* failures = nullptr);
// One row of the grouped procedures query.
struct ProcedureGroup {
    std::optional<std::string> name;
    std::optional<std::int64_t> count;
    std::optional<std::string> first;
    std::optional<std::string> last;
};
// The grouped rows turned into items, with every distinct spelling of the table.
std::vector<ClinicalItem> procedureItems(const std::vector<ProcedureGroup>& grouped,
                                         const std::vector<std::string>& spellings);

// The statement that finds the mentions of `count` names on a list tab.
std::string mentionStatement(ClinicalTab tab, std::size_t count);
// The mentions of the names on a list tab, dated and sorted newest first; none on any other tab.
std::vector<MentionRow> queryMentions(zelt::Database& db, ClinicalTab tab, const std::vector<std::string>& names,
                                      zelt::ReadFailures* failures = nullptr);
// Newest first by date text, undated last; equal dates by their text, then their title.
void sortMentions(std::vector<MentionRow>& rows);
// A merged condition's mentions as rows, in the condition's order.
std::vector<MentionRow> conditionMentions(const zelt::Clinical::Condition& condition);

}  // namespace zeltara::clinical
