#pragma once

// The choices of the document pane that depend only on plain values: which preview, which
// page-text case, which text a page shows on a tab. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/UnlistedFolder.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::pane {

enum class Preview { opening, pdf, image, none, text };
// The first rule that applies: a PDF still loading, an open PDF, a file that cannot be read
// ("No preview", saying why), an image (with a library, and a folder that can be listed), no
// page files ("No preview"), else the first page's transcription.
Preview choosePreview(const DocRow& row, bool loaded, bool hasPDF, bool hasLibrary, bool pagesEmpty,
                      bool fileUnreadable = false);
// Where the file's folder cannot be listed, that and why (from `folders`, the last scan's): "Zelt
// cannot list the folder “Private” (permission denied), so it cannot read this file."
std::optional<std::string> unlistedNote(const DocRow& row, const std::vector<zelt::UnlistedFolder>& folders);
// What "No preview" says under its title: unlistedNote, else why the file cannot be read
// (`fileProblem`, "Cannot read scan.pdf: permission denied"), else the row's status detail, else
// its file name.
std::string noPreviewText(const DocRow& row, const std::vector<zelt::UnlistedFolder>& folders,
                          const std::optional<std::string>& fileProblem = std::nullopt);

enum class TextCase { locked, unreadable, pages, notTranscribed };
TextCase chooseTextCase(const DocRow& row, bool pagesEmpty);

// The text a page shows: on "en" its translation when it has one, else its transcription.
const std::string& pageText(const zelt::PageFile& page, const std::string& tab);
// The note "Original is in English" shows on "en" when no page has a translation.
bool showsEnglishNote(const std::vector<zelt::PageFile>& pages, const std::string& tab);
// A requested page, raised to 1.
std::int64_t requestedPage(std::int64_t page);

}  // namespace zeltara::pane
