#pragma once

// Character sets of mail text through ICU converters.

#include <optional>
#include <string>
#include <string_view>

namespace zelt::mail {

// The converter name ICU uses for a charset name, or nothing when ICU does not know it.
std::optional<std::string> charsetConverterName(std::string_view charset);

// The bytes as UTF-8 text in the charset that `charsetConverterName` gave, or nothing when
// they are not valid in it. Single-byte Windows code pages map their undefined bytes to C1
// controls instead of failing, so C1 controls in their output count as invalid.
std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view converterName);

// `decodeCharset`, falling back to UTF-8 with U+FFFD for invalid sequences.
std::string decodeCharsetOrUTF8(std::string_view bytes, std::string_view converterName);

}  // namespace zelt::mail
