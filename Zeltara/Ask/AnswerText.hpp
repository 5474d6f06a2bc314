#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltara::ask {

// One document an answer cites, with the page of its first citation.
struct SourceRef {
    std::string id;
    std::optional<std::int64_t> page;

    bool operator==(const SourceRef&) const = default;
};

// The text an answer shows and copies: everything before a "Follow-ups:" heading line (found
// in any letter case, the last one winning), trimmed; the whole text when there is none. A
// marker inside a sentence is part of the answer, and only the heading's own emphasis goes
// with it.
std::string answerBody(std::string_view text);

// The documents cited by "zelt://doc/<id>?page=<n>" links, in order of first citation; a later
// citation of the same document is dropped. The id is the run of letters and digits after the
// prefix; a page that is missing, not ASCII digits, too large or below 1 counts as none.
std::vector<SourceRef> sources(std::string_view text);

// A page number as a link carries it: an optional sign and ASCII digits within 64 bits; pages
// below 1 count as none.
std::optional<std::int64_t> pageNumber(std::string_view text);

}  // namespace zeltara::ask
