/*
 * Turns a study and the known documents into the plain values that the imaging views show. The
 * functions keep no state between calls and work from their arguments alone. The central path runs
 * from cards, which builds the ordered list of modes, to chosenMode, which rebuilds that list and
 * returns the id of one of its entries. The document functions look up ids among the given rows
 * and fall back to the bare id when a row is absent.
 */
#include "Zeltara/Imaging/StudyRules.hpp"

#include <algorithm>
#include <cctype>

#include "Zeltara/Shared/Fmt.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::study {
namespace {

// ASCII case only: other letters of a UTF-8 text are left as they are.
std::string lower(std::string text) {
    // The cast matters: tolower on a negative char is undefined. Bytes are replaced one for one,
    // so the length stays the same, which shortTitle relies on.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// Of 5 files the third is taken, of 4 also the third (index 2). The pointer goes into the stack
// and must not outlive it.
const std::string* middleFile(const zelt::ImageStack& stack) {
    if (stack.files.empty()) return nullptr;
    return &stack.files[stack.files.size() / 2];
}

// The first stack whose file count no later stack exceeds.
const zelt::ImageStack* largest(const std::vector<zelt::ImageStack>& stacks) {
    const zelt::ImageStack* best = nullptr;
    for (const auto& stack : stacks) {
        // The strict comparison keeps the earlier of equals: with 10, 30 and 30 files the second
        // stack wins.
        if (!best || stack.files.size() > best->files.size()) best = &stack;
    }
    return best;
}

// Tries the viewer's own preview, then the middle file of the first non-empty stack with "cor" in
// its name (case matters), then the middle file of the last stack. If that last stack is empty
// there is no thumbnail, even when earlier stacks have files.
std::optional<std::string> viewerThumbnail(const zelt::WebViewer& viewer, const std::vector<zelt::ImageStack>& stacks) {
    if (viewer.preview) return viewer.preview;
    for (const auto& stack : stacks) {
        if (stack.name.find("cor") != std::string::npos) {
            if (const auto* file = middleFile(stack)) return *file;
        }
    }
    if (!stacks.empty()) {
        if (const auto* file = middleFile(stacks.back())) return *file;
    }
    return std::nullopt;
}

const DocRow* find(const std::vector<DocRow>& documents, const std::string& id) {
    const auto at = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) { return row.id == id; });
    return at == documents.end() ? nullptr : &*at;
}

}  // namespace

// The order is a rule, not just a layout: chosenMode opens the first card by default. A study with
// slices and a viewer but no pictures therefore opens on "slices". A viewer's card uses its path
// as id, the others fixed words.
std::vector<ModeCard> cards(const zelt::ImagingStudy& study) {
    std::vector<ModeCard> made;
    const auto pictures = study.pictureFiles();
    const auto stacks = study.sliceStacks();
    if (!pictures.empty()) {
        made.push_back({"pictures", study.modalityName() == "X-ray" ? "X-ray images" : "Images",
                        zelt::text::counted(static_cast<std::int64_t>(pictures.size()), "image"), "photo.on.rectangle", pictures.front(), false});
    }
    if (!stacks.empty()) {
        std::size_t files = 0;
        for (const auto& stack : stacks) files += stack.files.size();
        // The count covers all stacks, while the picture comes from the largest one. If every
        // stack is empty the card is still made, without a thumbnail.
        const auto* biggest = largest(stacks);
        const auto* middle = biggest ? middleFile(*biggest) : nullptr;
        made.push_back({"slices", "Slices", zelt::text::counted(static_cast<std::int64_t>(files), "image"), "square.stack.3d.down.right",
                        middle ? std::optional(*middle) : std::nullopt, false});
    }
    for (const auto& viewer : study.viewers) {
        made.push_back({viewer.path, shortTitle(viewer.title, study.bodyPartName()), "Interactive 3D", "rotate.3d",
                        viewerThumbnail(viewer, stacks), true});
    }
    if (!study.dicomSeries.empty())
        made.push_back({"dicom", "Original (DICOM)", "Adjust window / level", "circle.lefthalf.filled", std::nullopt, false});
    const std::size_t documents =
        study.reportDocumentIds.size() + (study.relatedDocumentIds ? study.relatedDocumentIds->size() : 0);
    // Added unconditionally, so the list is never empty and "info" is a valid mode for any study.
    made.push_back({"info", "Reports & series", zelt::text::counted(static_cast<std::int64_t>(documents), "document"),
                    "doc.text.magnifyingglass", std::nullopt, false});
    return made;
}

// With body part "Knee", "MRI · Knee cartilage" is cut to "Knee cartilage", then to "cartilage",
// and returned as "Cartilage". A title without the separator is used whole.
std::string shortTitle(const std::string& title, const std::optional<std::string>& bodyPartName) {
    static const std::string separator = " · ";
    std::string piece = title;
    if (const auto at = title.rfind(separator); at != std::string::npos) piece = title.substr(at + separator.size());
    if (bodyPartName) {
        // The blank belongs to the prefix, so a piece that is just "Knee" is kept rather than
        // emptied, and "Kneecap" is not cut.
        const std::string prefix = lower(*bodyPartName) + " ";
        if (lower(piece).starts_with(prefix)) piece = piece.substr(prefix.size());
    }
    // A title that ends in the separator leaves an empty piece, on which front() would be
    // undefined.
    if (!piece.empty()) piece.front() = upper(piece.front());
    return piece;
}

// Precedence: a request that can be met, then the current mode if this is not the first showing,
// then the first card. "3d" for a study without viewers falls through like an unknown word.
std::string chosenMode(const zelt::ImagingStudy& study, const std::optional<std::string>& request,
                       const std::string& current, bool initial) {
    const auto made = cards(study);
    const auto isCard = [&](const std::string& id) {
        return std::any_of(made.begin(), made.end(), [&](const ModeCard& card) { return card.id == id; });
    };
    if (request) {
        if (*request == "3d" && !study.viewers.empty()) return study.viewers.front().path;
        if (isCard(*request)) return *request;
    }
    // The current id is checked against this study's cards, because a viewer path from another
    // study would name no card here.
    if (!initial && isCard(current)) return current;
    return made.empty() ? "info" : made.front().id;
}

std::vector<DocumentLink> headerLinks(const zelt::ImagingStudy& study, const std::vector<DocRow>& documents) {
    std::vector<std::string> ids = study.reportDocumentIds;
    if (study.relatedDocumentIds) ids.insert(ids.end(), study.relatedDocumentIds->begin(), study.relatedDocumentIds->end());
    std::vector<DocumentLink> links;
    // Reports come first, so 2 reports and 4 related documents give both reports and the first
    // related one.
    for (std::size_t i = 0; i < ids.size() && i < 3; ++i) {
        // Decided by id, not by position: an id present in both lists is shown as a report in
        // either place.
        const bool report = std::find(study.reportDocumentIds.begin(), study.reportDocumentIds.end(), ids[i]) !=
                            study.reportDocumentIds.end();
        links.push_back({ids[i], documentTitle(ids[i], find(documents, ids[i])), report ? "doc.text" : "calendar",
                         report ? "Report stored with this study" : "Document dated within three days of this study"});
    }
    return links;
}

std::string documentTitle(const std::string& id, const DocRow* document) { return document ? document->title : id; }

// "discharge_summary" becomes "Discharge Summary" and "MRI_report" becomes "Mri Report", as
// letters after the first are lowered. Repeated blanks are kept.
std::string documentType(const std::string& type) {
    std::string shown;
    bool wordStart = true;
    for (const char c : type) {
        const char blankOr = c == '_' ? ' ' : c;
        if (blankOr == ' ') {
            shown += ' ';
            wordStart = true;
            continue;
        }
        shown += wordStart ? upper(blankOr) : char(std::tolower(static_cast<unsigned char>(blankOr)));
        wordStart = false;
    }
    return shown;
}

// Type and provider bring their own separator, so an absent one leaves no stray dot. Without a
// document the caption is whatever Fmt::date gives for no date.
std::string documentCaption(const DocRow* document) {
    std::string caption = Fmt::date(document ? document->docDate : std::nullopt);
    if (document && document->documentType) caption += " · " + documentType(*document->documentType);
    if (document && document->provider) caption += " · " + *document->provider;
    return caption;
}

// A series without a number gives an empty text, not "#0".
std::string seriesNumber(const zelt::DicomSeries& series) {
    return series.number ? "#" + std::to_string(*series.number) : std::string();
}

std::string imageCount(std::int64_t count) { return zelt::text::counted(count, "image"); }

std::string rowAccessible(const zelt::ImagingStudy& study) {
    return study.displayTitle() + ", " + Fmt::date(study.studyDate) + (study.has3D() ? ", has 3D views" : "");
}

std::optional<std::string> repairedSelection(const std::vector<zelt::ImagingStudy>& studies,
                                             const std::optional<std::string>& selected) {
    // With no studies the selection is returned untouched, so it survives a list that is empty for
    // a while. Otherwise, with studies a and b, a selected b stays, while c or no selection
    // becomes a.
    if (studies.empty()) return selected;
    const bool known = selected && std::any_of(studies.begin(), studies.end(),
                                               [&](const zelt::ImagingStudy& one) { return one.id == *selected; });
    return known ? selected : std::optional(studies.front().id);
}

ListMetrics listMetrics(bool compact) {
    // The values are positional: minimum, ideal and maximum width, thumbnail, title lines, chips.
    // Five of them are ints, so a swapped pair would still compile. The narrower compact list
    // allows 3 title lines instead of 2.
    return compact ? ListMetrics{150, 170, 176, 34, 3, false} : ListMetrics{210, 240, 300, 54, 2, true};
}

}  // namespace zeltara::study
