#pragma once

#include <optional>
#include <string>

namespace zelt {

// A document saved from e-mail (under "Mail/"): what the mail lists need to find its files.
struct MailDocument {
    std::optional<std::string> id;
    std::optional<std::string> path;
    std::optional<std::string> filename;

    bool operator==(const MailDocument&) const = default;
};

}  // namespace zelt
