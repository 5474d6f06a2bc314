#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The text of the main XML part of an office document, one line per paragraph, tabs and
// line breaks kept. Nothing when the XML is not well formed or declares a DTD (office XML
// never does; entity tricks live there).

// "word/document.xml" of a .docx (WordprocessingML, transitional or strict).
std::optional<std::string> wordprocessingText(std::string_view xml);

// "content.xml" of an .odt (OpenDocument text); white space collapses as the format says.
std::optional<std::string> openDocumentText(std::string_view xml);

}  // namespace zelt
