#pragma once

// The header summary of an exported message text, read back by the library index, the
// application model and the documents screens, and the link from a text to its attachment files.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::MailImport {

struct Envelope {
    std::string from;
    std::string to;
    std::string date;                      // the message's Date header as written
    std::string subject;
    std::vector<std::string> attachments;  // the names of the Attachments line
    std::string attachmentList;            // that line's text, without the saved-next-to remark

    // The conversation key of `subject`.
    std::string thread() const;
    // The sender's display name, or the lower-cased address when there is none.
    std::string sender() const;

    bool operator==(const Envelope&) const = default;
};

// Nothing when the file cannot be opened or does not begin with "E-mail from"; reads at most
// its first 3,000 bytes.
std::optional<Envelope> envelope(const std::filesystem::path& file);
// The same for the beginning of an exported text (a name of its own: a path and a text
// overload would be ambiguous for string arguments).
std::optional<Envelope> envelopeFromText(std::string_view text);

// The names among `names` (bare file names) that are the saved attachment files of the message
// of `envelope` and `day` (the first 10 characters of its text file's name), in the given order.
std::vector<std::string> attachmentFiles(const Envelope& envelope, std::string_view day,
                                         const std::vector<std::string>& names);
// The same over a set; the order is the set's.
std::vector<std::string> attachmentFiles(const Envelope& envelope, std::string_view day,
                                         const std::set<std::string>& names);

}  // namespace zelt::MailImport

template <>
struct std::hash<zelt::MailImport::Envelope> {
    std::size_t operator()(const zelt::MailImport::Envelope& e) const noexcept {
        std::size_t seed = 0;
        auto mix = [&seed](const std::string& value) {
            seed ^= std::hash<std::string>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        };
        mix(e.from);
        mix(e.to);
        mix(e.date);
        mix(e.subject);
        for (const std::string& name : e.attachments) mix(name);
        mix(e.attachmentList);
        return seed;
    }
};
