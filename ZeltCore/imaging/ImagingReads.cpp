#include "ZeltCore/imaging/ImagingReads.hpp"

#include "ZeltCore/store/Database.hpp"

namespace zelt::ImagingReads {

std::vector<ImagingStudy> studies(Database& db) {
    std::vector<ImagingStudy> studies;
    for (const Row& row : db.query("SELECT detail_json FROM imaging_studies ORDER BY study_date DESC", {})) {
        const SQLValue& cell = row["detail_json"];
        if (cell.kind() != SQLValue::Kind::text) continue;
        if (auto study = ImagingStudy::fromJSONText(std::get<std::string>(cell.value))) studies.push_back(std::move(*study));
    }
    return studies;
}

}  // namespace zelt::ImagingReads
