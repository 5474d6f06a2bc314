#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zeltara::ask {

// Where a link in an answer leads. Answers are model output, so only document links and web or
// mail addresses are live; anything else is shown as text and opens nothing.
struct LinkRoute {
    enum class Kind { document, external, none };

    Kind kind = Kind::none;
    std::string documentID;            // a document link's id
    std::optional<std::int64_t> page;  // a document link's page, when it names a readable one

    bool operator==(const LinkRoute&) const = default;
};

// "zelt://doc/<id>?page=<n>" (also with the scheme "quorbel") is a document link: the id is the
// last path component, the page the first "page" query item; http, https and mailto addresses
// are external.
LinkRoute routeLink(std::string_view url);

}  // namespace zeltara::ask
