#pragma once

#include <string>
#include <string_view>

namespace zelt::MailImport {

// The key that recognises an exported message: the day, U+001F, and the lower-cased subject
// keeping only letters, marks and digits.
std::string headerKey(std::string_view day, std::string_view subject);

// The conversation key of a subject: blanks trimmed, leading reply and forward prefixes
// ("Re:", "Fwd:", "AW:", "Odp:", "Preposlaná správa:", …) removed, lower-cased.
std::string threadKey(std::string_view subject);

}  // namespace zelt::MailImport
