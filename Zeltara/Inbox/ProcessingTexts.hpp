#pragma once

// The rules of the Inbox & Processing screen that need no widgets: which documents wait in the
// queue and in what order, what the process button and each row's buttons say, and the one-line
// hint and detail of a document that needs attention. Plain functions on plain values.

#include <cstdint>
#include <string>
#include <vector>

#include "ZeltCore/library/UnlistedFolder.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara {

// One button of a queue row.
struct InboxRowAction {
    enum class Kind { open, unlock, importLog, ignore, process };
    Kind kind = Kind::open;
    std::string title;
    std::string help;

    bool operator==(const InboxRowAction&) const = default;
};

struct ProcessingTexts final {
    ProcessingTexts() = delete;

    // The rows of `documents` that need attention (AppModel::needsAttention: a measurement log
    // once imported does not), stably sorted by file name in plain text order (code points
    // after NFC).
    static std::vector<DocRow> queue(const std::vector<DocRow>& documents);

    // "Process 3 pending (12 pages)", or "Nothing to process" when nothing is processable; the
    // pages as Fmt::pagesWaiting says them, `uncounted` documents having no count of pages.
    static std::string processLabel(std::int64_t processable, std::int64_t pages, std::int64_t uncounted = 0);
    // The process button's help: it explains a disabled button when only locked files wait.
    static std::string processHelp(std::int64_t processable, std::int64_t locked);

    // The buttons of one queue row, left to right.
    static std::vector<InboxRowAction> rowActions(const DocRow& row);

    // The "Detail" column: the status detail without the file name it begins with, or what the
    // user can do with an unsupported file (banner::unreadableHint).
    static std::string detail(const DocRow& row);

    // The explanation under the banner, naming the Medical folder.
    static std::string explanation(const std::string& medicalFolder);

    // Why files are missing from the queue: the folders the last scan could not list, each with
    // why (the first three named), and how many of `documents` that would wait in the queue lie
    // in them. Empty without such a folder.
    static std::string unlistedNote(const std::vector<zelt::UnlistedFolder>& folders,
                                    const std::vector<DocRow>& documents);
};

}  // namespace zeltara
