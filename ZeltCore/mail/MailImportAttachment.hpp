#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelt::MailImport {

// One named MIME leaf of a message.
struct Attachment {
    std::string name;          // the leaf's file name, or "attachment"
    std::string type;          // media type, lower case
    std::int64_t bytes = 0;    // size of the decoded body
    bool decorative = false;   // logo, icon, signature image and the like
    bool isCalendar = false;   // "text/calendar" or a name ending in ".ics"

    bool operator==(const Attachment&) const = default;
};

}  // namespace zelt::MailImport

template <>
struct std::hash<zelt::MailImport::Attachment> {
    std::size_t operator()(const zelt::MailImport::Attachment& a) const noexcept {
        std::size_t seed = std::hash<std::string>{}(a.name);
        auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(std::hash<std::string>{}(a.type));
        mix(std::hash<std::int64_t>{}(a.bytes));
        mix(static_cast<std::size_t>(a.decorative) * 2 + static_cast<std::size_t>(a.isCalendar));
        return seed;
    }
};
