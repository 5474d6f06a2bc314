/*
 * Picks what the document pane shows from plain values, without widgets or model access. The
 * choosers are ordered lists of tests in which the first match wins, so moving a line changes the
 * result.
 */
#include "Zeltara/DocumentDetail/PaneRules.hpp"

#include <algorithm>

#include "ZeltCore/util/Text.hpp"

namespace zeltara::pane {

using zelt::FileType;
using zelt::IndexStatus;

Preview choosePreview(const DocRow& row, bool loaded, bool hasPDF, bool hasLibrary, bool pagesEmpty,
                      bool fileUnreadable) {
    if (!loaded && row.fileType == FileType::pdf) return Preview::opening;
    // An open PDF wins over fileUnreadable, so a file that was already read stays on show.
    if (hasPDF) return Preview::pdf;
    if (fileUnreadable) return Preview::none;
    if (row.fileType == FileType::image && hasLibrary && !row.unlistedFolder) return Preview::image;
    if (pagesEmpty) return Preview::none;
    return Preview::text;
}

std::optional<std::string> unlistedNote(const DocRow& row, const std::vector<zelt::UnlistedFolder>& folders) {
    if (!row.unlistedFolder) return std::nullopt;
    std::string text = "Zelt cannot list the folder \u201C" + zelt::text::toValidUTF8(*row.unlistedFolder) + "\u201D";
    // Without a folder of the same path the sentence simply names no reason.
    for (const zelt::UnlistedFolder& folder : folders)
        if (folder.path == *row.unlistedFolder) text += " (" + folder.reason + ")";
    return text + ", so it cannot read this file.";
}

std::string noPreviewText(const DocRow& row, const std::vector<zelt::UnlistedFolder>& folders,
                          const std::optional<std::string>& fileProblem) {
    if (std::optional<std::string> note = unlistedNote(row, folders)) return *note;
    if (fileProblem) return *fileProblem;
    return row.statusDetail.value_or(row.filename);
}

TextCase chooseTextCase(const DocRow& row, bool pagesEmpty) {
    // Tested before the unreadable case, so a locked file without pages gets locked whatever its
    // type. Once there are pages, status and type no longer count.
    if (pagesEmpty && row.status == IndexStatus::locked) return TextCase::locked;
    // An imported log read as nothing else shows that it was imported, not a call to process it.
    if (pagesEmpty && (row.fileType == FileType::unsupported || row.importedLog)) return TextCase::unreadable;
    if (!pagesEmpty) return TextCase::pages;
    return TextCase::notTranscribed;
}

// The reference points into `page`, so the page must outlive its use.
const std::string& pageText(const zelt::PageFile& page, const std::string& tab) {
    if (tab == "en" && page.translationEn) return *page.translationEn;
    return page.transcription;
}

bool showsEnglishNote(const std::vector<zelt::PageFile>& pages, const std::string& tab) {
    // With no pages at all none_of is true, so the note shows on "en" then too.
    return tab == "en" && std::none_of(pages.begin(), pages.end(), [](const zelt::PageFile& p) { return p.translationEn.has_value(); });
}

std::int64_t requestedPage(std::int64_t page) { return std::max<std::int64_t>(page, 1); }

}  // namespace zeltara::pane
