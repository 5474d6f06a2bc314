#pragma once

#include <string_view>

#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/util/EnumText.hpp"

namespace zelt {

// The status column of the index's documents table, stored as its raw text: a record file's
// status ("new", "unsupported", "processing", "processed", "failed", "locked", "missing"), or
// "ignored" and "duplicate", which the index derives from the user's edits.
enum class IndexStatus { new_, unsupported, processing, processed, failed, locked, missing, ignored, duplicate };

std::string_view toString(IndexStatus status);
template <>
std::optional<IndexStatus> parse<IndexStatus>(std::string_view text);

// A record file's status as the index stores it.
IndexStatus indexStatus(DocumentStatus status);

// "new", "failed" and "processing": the documents a processing run takes.
bool waitsForProcessing(IndexStatus status);
// Neither "ignored" nor "duplicate": a document that counts among the user's active ones.
bool isActive(IndexStatus status);

}  // namespace zelt
