#pragma once

// The document actions menu and the bulk actions pane as plain data: which entries exist, in
// which order, which are enabled, and which documents each acts on. The widgets turn them into
// menus and buttons; nothing here touches the library.

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::documents {

// The ids of the rows processing can take (DocRow::canBeProcessed), in order.
std::vector<std::string> processableIDs(const std::vector<DocRow>& rows);
// Processing is possible: the model is idle and one row can be processed.
bool canProcess(const std::vector<DocRow>& rows, bool isProcessing);
// Every row ignored (also when there is none): the choice is to stop ignoring.
bool allIgnored(const std::vector<DocRow>& rows);

// For each id, the first row of `documents` with it; ids without one are skipped.
std::vector<DocRow> rowsFor(const std::vector<std::string>& ids, const std::vector<DocRow>& documents);

enum class ActionKind {
    quickLook,
    openDefault,
    rename,
    showInFileManager,
    separator,
    process,
    importLog,    // the measurement-log import of one spreadsheet or delimited text
    addTag,       // a submenu; its entries carry `tag`
    removeTag,    // a submenu; its entries carry `tag`
    tagHint,      // the inert text of an empty "Add Tag"
    merge,
    notDuplicate,
    stopIgnoring,
    ignore,
    trash,
};

struct ActionEntry {
    ActionKind kind = ActionKind::separator;
    std::string title;
    bool enabled = true;
    bool destructive = false;
    std::optional<std::string> tag;
    std::vector<ActionEntry> children;

    bool operator==(const ActionEntry&) const = default;
};

// The menu for `ids` over the current list, in its fixed order.
std::vector<ActionEntry> actionMenu(const std::vector<std::string>& ids, const std::vector<DocRow>& documents,
                                    const std::vector<std::string>& allTags, bool isProcessing);

// The distinct tags of the rows, ascending as plain text.
std::vector<std::string> rowsTags(const std::vector<DocRow>& rows);

// ---- Bulk actions pane ----
std::string bulkTitle(std::size_t count);
std::string processHelp(const std::vector<DocRow>& rows);

}  // namespace zeltara::documents
