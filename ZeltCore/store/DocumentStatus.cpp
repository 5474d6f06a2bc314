/*
 * Turns a status into its stored text, and stored text back into one of the listed statuses.
 */
#include "ZeltCore/store/DocumentStatus.hpp"

#include <array>
#include <optional>

namespace zelt {

namespace {

// A status added to the enum must be added here too, or parse does not have it among its
// candidates.
constexpr std::array documentStatuses = {DocumentStatus::new_,      DocumentStatus::unsupported, DocumentStatus::processing,
                                  DocumentStatus::processed, DocumentStatus::failed,      DocumentStatus::locked,
                                  DocumentStatus::missing};

}  // namespace

std::string_view toString(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::new_: return "new";
        case DocumentStatus::unsupported: return "unsupported";
        case DocumentStatus::processing: return "processing";
        case DocumentStatus::processed: return "processed";
        case DocumentStatus::failed: return "failed";
        case DocumentStatus::locked: return "locked";
        case DocumentStatus::missing: return "missing";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "new";
}

template <>
std::optional<DocumentStatus> parse<DocumentStatus>(std::string_view text) {
    return parseAmong(documentStatuses, text);
}

}  // namespace zelt
