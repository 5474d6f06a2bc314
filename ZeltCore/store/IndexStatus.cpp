/*
 * Converts index statuses to and from their stored text, maps a record file's status onto them,
 * and sorts them into groups for callers. The mapping never yields "ignored" or "duplicate", since
 * DocumentStatus has no such values here.
 */
#include "ZeltCore/store/IndexStatus.hpp"

#include <array>
#include <optional>

namespace zelt {

namespace {

// parse looks only among these values, so a status added to the enum and to toString but not here
// could be written and then not read back.
constexpr std::array indexStatuses = {IndexStatus::new_,      IndexStatus::unsupported, IndexStatus::processing,
                                  IndexStatus::processed, IndexStatus::failed,      IndexStatus::locked,
                                  IndexStatus::missing,   IndexStatus::ignored,     IndexStatus::duplicate};

}  // namespace

std::string_view toString(IndexStatus status) {
    switch (status) {
        case IndexStatus::new_: return "new";
        case IndexStatus::unsupported: return "unsupported";
        case IndexStatus::processing: return "processing";
        case IndexStatus::processed: return "processed";
        case IndexStatus::failed: return "failed";
        case IndexStatus::locked: return "locked";
        case IndexStatus::missing: return "missing";
        case IndexStatus::ignored: return "ignored";
        case IndexStatus::duplicate: return "duplicate";
    }
    return "new";
}

template <>
std::optional<IndexStatus> parse<IndexStatus>(std::string_view text) {
    return parseAmong(indexStatuses, text);
}

// Written out case by case, so the two enums need not share an order or numeric values.
IndexStatus indexStatus(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::new_: return IndexStatus::new_;
        case DocumentStatus::unsupported: return IndexStatus::unsupported;
        case DocumentStatus::processing: return IndexStatus::processing;
        case DocumentStatus::processed: return IndexStatus::processed;
        case DocumentStatus::failed: return IndexStatus::failed;
        case DocumentStatus::locked: return IndexStatus::locked;
        case DocumentStatus::missing: return IndexStatus::missing;
    }
    return IndexStatus::new_;
}

bool waitsForProcessing(IndexStatus status) {
    // "processing" counts as waiting, so a document left in that state is taken up again; "locked"
    // and "missing" do not.
    return status == IndexStatus::new_ || status == IndexStatus::failed || status == IndexStatus::processing;
}

// Only the two statuses derived from edits are excluded: a missing, locked or unsupported document
// is still active.
bool isActive(IndexStatus status) { return status != IndexStatus::ignored && status != IndexStatus::duplicate; }

}  // namespace zelt
