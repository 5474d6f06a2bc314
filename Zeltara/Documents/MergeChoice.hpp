#pragma once

// The rules of the merge sheet that need no widgets: which rows it shows, which one it proposes
// as the main version, and the caption under each file name.

#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

struct MergeChoice final {
    MergeChoice() = delete;

    // For each id in order, the first document with that id; ids without a document are skipped.
    static std::vector<DocRow> rows(const std::vector<std::string>& ids, const std::vector<DocRow>& documents);

    // The proposed main version: the highest score (2 for "processed", 1 more for a PDF), then
    // the most pages, then the first in `rows`. Without rows the first id, or nothing at all.
    static std::string proposedMain(const std::vector<std::string>& ids, const std::vector<DocRow>& rows);

    // "5 Mar 2024 · 3 pages · processed · Blood count"
    static std::string caption(const DocRow& row);
};

}  // namespace zeltara
