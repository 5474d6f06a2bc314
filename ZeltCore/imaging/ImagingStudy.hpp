#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/imaging/DicomSeries.hpp"
#include "ZeltCore/imaging/ImageStack.hpp"
#include "ZeltCore/imaging/WebViewer.hpp"
#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// One radiology disc kept in the Medical folder, with its series, exported pictures,
// viewers and documents. Stored as JSON in the imaging study table.
struct ImagingStudy {
    std::string id;                                         // the study folder, relative to the Medical folder
    std::string path;                                       // the same relative path
    std::optional<std::string> modality;                    // modality codes joined with ", "
    std::optional<std::string> studyDate;                   // "YYYY-MM-DD"
    std::optional<std::string> description;                 // Study Description, or the path
    std::optional<std::string> bodyPart;                    // Body Part Examined values joined with ", "
    std::optional<std::string> institution;                 // Institution Name
    std::vector<DicomSeries> dicomSeries;                   // in series order
    std::vector<ImageStack> imageStacks;                    // folders of exported pictures
    std::vector<WebViewer> viewers;                         // HTML viewers found with the study
    std::vector<std::string> reportDocumentIds;             // documents stored inside the study folder
    std::optional<std::vector<std::string>> relatedDocumentIds;  // other documents dated near the study

    bool operator==(const ImagingStudy&) const = default;

    // "Knee MRI", "MRI · Shoulder & knee", "CT study", each with " · " and the short
    // institution appended when there is one.
    std::string displayTitle() const;
    // The plain-language modality: the first code with a name, else the stored codes, else "Imaging".
    std::string modalityName() const;
    // From picture names, else the DICOM body parts, else words of the description.
    std::optional<std::string> bodyPartName() const;
    // Body regions named by the picture (not slice) file names.
    std::optional<std::string> regionsFromFileNames() const;
    // The institution without a generic prefix such as "Nemocnica ".
    std::optional<std::string> shortInstitution() const;
    std::vector<ImageStack> sliceStacks() const;
    // The files of the stacks that are not slice series, stack after stack.
    std::vector<std::string> pictureFiles() const;
    bool has3D() const { return !viewers.empty(); }
    // The description unless it is missing, empty or only the stand-in path.
    std::optional<std::string> rawDescription() const;

    // JSON holds UTF-8 only, while a name on a disc is bytes: a text that is not UTF-8 is
    // written made valid (for showing) and, exactly, in base64 under "name_bytes", keyed by
    // the JSON pointer of its place; studies of UTF-8 names are as they always were.
    nlohmann::json toJSON() const;
    // Nothing when a required member is missing, null or of the wrong kind, here or
    // in any series, stack or viewer, or when "name_bytes" is not as written. Each text
    // listed there has its exact bytes again.
    static std::optional<ImagingStudy> fromJSON(const nlohmann::json& value);
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("id", &ImagingStudy::id),
            jsonField("path", &ImagingStudy::path),
            jsonField("modality", &ImagingStudy::modality),
            jsonField("study_date", &ImagingStudy::studyDate),
            jsonField("description", &ImagingStudy::description),
            jsonField("body_part", &ImagingStudy::bodyPart),
            jsonField("institution", &ImagingStudy::institution),
            jsonField("dicom_series", &ImagingStudy::dicomSeries),
            jsonField("image_stacks", &ImagingStudy::imageStacks),
            jsonField("viewers", &ImagingStudy::viewers),
            jsonField("report_document_ids", &ImagingStudy::reportDocumentIds),
            jsonField("related_document_ids", &ImagingStudy::relatedDocumentIds),
        };
    }

    // Pretty-printed UTF-8 JSON with sorted keys, names that are not UTF-8 as toJSON writes them.
    std::string toJSONText() const;
    // Nothing for text that is not JSON (nesting too deep counts as not JSON) or not a valid study.
    static std::optional<ImagingStudy> fromJSONText(std::string_view text);
};

}  // namespace zelt
