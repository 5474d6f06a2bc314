#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The text of a text or CSV file: the bytes decoded with the first of UTF-8, Windows code
// page 1250, ISO 8859-2 and ISO 8859-1 that accepts them, as UTF-8; nothing when none does.
// Byte-order marks are kept (the caller decides what to remove).
std::optional<std::string> decodeDocumentText(std::string_view bytes);

// The same for one named ICU encoding; nothing when a byte sequence is invalid or unmapped.
std::optional<std::string> decodeText(std::string_view bytes, const char* encoding);

}  // namespace zelt
