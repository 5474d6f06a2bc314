#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "Zeltara/Imaging/ModeCard.hpp"
#include "Zeltara/Model/DocRow.hpp"

// The study detail's rules without widgets: its mode cards, the mode a request or the default
// chooses, the header's document links and the information pane's texts.
namespace zeltara::study {

std::vector<ModeCard> cards(const zelt::ImagingStudy& study);
// A 3D viewer's card title: the last " · " piece of its page title, without a leading body
// part name, first letter upper case.
std::string shortTitle(const std::string& title, const std::optional<std::string>& bodyPartName);

// The mode after a request (`request` is none when there is none): "3d" means the first 3D
// viewer, an unknown request counts as none; without `initial` a mode that is still a card stays.
std::string chosenMode(const zelt::ImagingStudy& study, const std::optional<std::string>& request,
                       const std::string& current, bool initial);

struct DocumentLink {
    std::string id;
    std::string title;
    std::string icon;
    std::string tooltip;
    bool operator==(const DocumentLink&) const = default;
};
// The header's links: the first three of the reports followed by the related documents.
std::vector<DocumentLink> headerLinks(const zelt::ImagingStudy& study, const std::vector<DocRow>& documents);
// A document row's title and caption ("5 Mar 2024 · Discharge Summary · Dr Novak").
std::string documentTitle(const std::string& id, const DocRow* document);
std::string documentCaption(const DocRow* document);
// A document type with "_" as blanks and each word capitalised.
std::string documentType(const std::string& type);
// The information pane's series row: "#3", and "1 image" / "120 images".
std::string seriesNumber(const zelt::DicomSeries& series);
std::string imageCount(std::int64_t count);
// The study list row's accessibility label.
std::string rowAccessible(const zelt::ImagingStudy& study);
// The selection after a reload or on showing: the first study when the id names none.
std::optional<std::string> repairedSelection(const std::vector<zelt::ImagingStudy>& studies,
                                             const std::optional<std::string>& selected);

// The study list's widths and its rows' look, normal or compact.
struct ListMetrics {
    int minimumWidth;
    int idealWidth;
    int maximumWidth;
    int thumbnail;
    int titleLines;
    bool chips;
    bool operator==(const ListMetrics&) const = default;
};
ListMetrics listMetrics(bool compact);

}  // namespace zeltara::study
