/*
 * Picks and describes the rows of a merge without touching any widget. The ids give the order, and
 * that order also settles ties when a main version is proposed.
 */
#include "Zeltara/Documents/MergeChoice.hpp"

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara {
namespace {

constexpr const char* middleDot = " \u00B7 ";

// Gives 3 for a processed PDF, 2 for another processed file, 1 for an unprocessed PDF and 0
// otherwise, so being processed outweighs being a PDF.
int score(const DocRow& row) {
    return (row.status == zelt::IndexStatus::processed ? 2 : 0) + (row.fileType == zelt::FileType::pdf ? 1 : 0);
}

}  // namespace

std::vector<DocRow> MergeChoice::rows(const std::vector<std::string>& ids, const std::vector<DocRow>& documents) {
    std::vector<DocRow> result;
    for (const std::string& id : ids) {
        for (const DocRow& row : documents) {
            if (row.id == id) {
                result.push_back(row);
                // Stops at the first match, so one id yields at most one row.
                break;
            }
        }
    }
    return result;
}

std::string MergeChoice::proposedMain(const std::vector<std::string>& ids, const std::vector<DocRow>& rows) {
    if (rows.empty()) return ids.empty() ? std::string() : ids.front();
    const DocRow* best = &rows.front();
    for (const DocRow& row : rows) {
        const int a = score(row);
        const int b = score(*best);
        // Strictly better only, so that the first of equals stays.
        if (a > b || (a == b && row.pageCount.value_or(0) > best->pageCount.value_or(0))) best = &row;
    }
    return best->id;
}

std::string MergeChoice::caption(const DocRow& row) {
    return Fmt::date(row.docDate) + middleDot + zelt::text::counted(row.pageCount.value_or(0), "page") +
           middleDot + std::string(zelt::toString(row.status)) + middleDot + row.title;
}

}  // namespace zeltara
