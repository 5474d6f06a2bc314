/*
 * Reads the imaging study table into study objects, taking each study whole from its JSON column;
 * the date column only sorts, and path and id only name a row that cannot be read. One bad row
 * does not stop the read.
 */
#include "ZeltCore/imaging/ImagingReads.hpp"

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt::ImagingReads {

std::vector<ImagingStudy> studies(Database& db, ReadFailures* failures) {
    std::vector<ImagingStudy> studies;
    for (const Row& row : db.query("SELECT id, path, detail_json FROM imaging_studies ORDER BY study_date DESC", {})) {
        const SQLValue& cell = row["detail_json"];
        std::optional<ImagingStudy> study;
        // std::get throws on a variant holding another type, so the kind is tested first; a cell
        // that is not text leaves `study` empty, like a failed decode.
        if (cell.kind() == SQLValue::Kind::text) study = ImagingStudy::fromJSONText(std::get<std::string>(cell.value));
        if (study) {
            studies.push_back(std::move(*study));
        } else if (failures) {
            // A list one study short would pass for the whole list: the reader is told.
            failures->push_back(unreadableStudy(row.string("path").value_or(row.string("id").value_or(""))));
        }
    }
    return studies;
}

std::string unreadableStudy(const std::string& path) {
    return "The index holds the imaging study in \u201C" + text::toValidUTF8(path) +
           "\u201D in a form this version of Zelt cannot read, so it is not listed.";
}

}  // namespace zelt::ImagingReads
