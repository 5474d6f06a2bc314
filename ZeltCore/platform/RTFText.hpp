#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The plain text of an RTF document as UTF-8: paragraphs and line breaks as line feeds,
// tabs and table cells as tabs; font tables, pictures, headers, field instructions and
// other hidden groups left out. Bytes written as \'hh are decoded with the code page of the
// current font (or of the document). Nothing when the bytes are no RTF or nest too deep.
std::optional<std::string> rtfText(std::string_view bytes);

}  // namespace zelt
