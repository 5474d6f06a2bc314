#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// Standard base64 with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// The bytes of standard padded base64; nothing for any other text (a character outside the
// alphabet, a wrong length, padding in the middle or too much of it).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace zelt
