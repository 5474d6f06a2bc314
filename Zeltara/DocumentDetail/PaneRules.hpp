#pragma once

// The choices of the document pane that depend only on plain values: which preview, which
// page-text case, which text a page shows on a tab. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/PageFile.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::pane {

enum class Preview { opening, pdf, image, none, text };
// The first rule that applies: a PDF still loading, an open PDF, an image (with a library),
// no page files ("No preview"), else the first page's transcription.
Preview choosePreview(const DocRow& row, bool loaded, bool hasPDF, bool hasLibrary, bool pagesEmpty);

enum class TextCase { locked, unreadable, pages, notTranscribed };
TextCase chooseTextCase(const DocRow& row, bool pagesEmpty);

// The text a page shows: on "en" its translation when it has one, else its transcription.
const std::string& pageText(const zelt::PageFile& page, const std::string& tab);
// The note "Original is in English" shows on "en" when no page has a translation.
bool showsEnglishNote(const std::vector<zelt::PageFile>& pages, const std::string& tab);
// A requested page, raised to 1.
std::int64_t requestedPage(std::int64_t page);

}  // namespace zeltara::pane
