/*
 * Decides which actions a selection offers and describes them as plain entries. The ids are first
 * resolved to rows of the current list, and the rows' status, tags and fitness for processing then
 * decide which entries appear, which are disabled and how they are worded. Submenus are entries
 * with children. The functions hold no state, so the result depends on the arguments alone and has
 * to be built again when the list changes.
 */
#include "Zeltara/Documents/DocumentActions.hpp"

#include <algorithm>
#include <set>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "Zeltara/DocumentDetail/DocumentBanner.hpp"

namespace zeltara::documents {
namespace {

ActionEntry entry(ActionKind kind, std::string title, bool enabled = true) {
    ActionEntry made;
    made.kind = kind;
    made.title = std::move(title);
    made.enabled = enabled;
    return made;
}

ActionEntry separator() { return entry(ActionKind::separator, ""); }

// The title carries the "#" for display, while the tag field keeps the bare text, which is what
// gets added to or removed from the library.
ActionEntry tagEntry(ActionKind kind, const std::string& tag) {
    ActionEntry made = entry(kind, "#" + tag);
    made.tag = tag;
    return made;
}

}  // namespace

// Uses the same test as canProcess, so whenever that returns true for some rows, this list is not
// empty for them.
std::vector<std::string> processableIDs(const std::vector<DocRow>& rows) {
    std::vector<std::string> ids;
    for (const DocRow& row : rows) {
        if (row.canBeProcessed()) ids.push_back(row.id);
    }
    return ids;
}

bool canProcess(const std::vector<DocRow>& rows, bool isProcessing) {
    return !isProcessing &&
           std::any_of(rows.begin(), rows.end(), [](const DocRow& row) { return row.canBeProcessed(); });
}

// std::all_of is true for an empty range, so a selection whose ids all left the list is offered
// "Stop Ignoring".
bool allIgnored(const std::vector<DocRow>& rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](const DocRow& row) { return row.status == zelt::IndexStatus::ignored; });
}

// The result follows the order of ids, not of the list, and an id given twice yields its row
// twice. Each id scans the list from the start, so the cost grows with the product of both sizes.
std::vector<DocRow> rowsFor(const std::vector<std::string>& ids, const std::vector<DocRow>& documents) {
    std::vector<DocRow> rows;
    for (const std::string& id : ids) {
        const auto found = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) { return row.id == id; });
        if (found != documents.end()) rows.push_back(*found);
    }
    return rows;
}

std::vector<std::string> rowsTags(const std::vector<DocRow>& rows) {
    std::set<std::string> distinct;
    for (const DocRow& row : rows) {
        for (const std::string& tag : row.tagList()) distinct.insert(tag);
    }
    std::vector<std::string> tags(distinct.begin(), distinct.end());
    // The set only removes repeats; this sort fixes the order by code points, whatever order the
    // set uses.
    std::sort(tags.begin(), tags.end(),
              [](const std::string& a, const std::string& b) { return zelt::text::compareCodePoints(a, b) < 0; });
    return tags;
}

std::vector<ActionEntry> actionMenu(const std::vector<std::string>& ids, const std::vector<DocRow>& documents,
                                    const std::vector<std::string>& allTags, bool isProcessing) {
    // From here ids is the selection as asked for and docs the part still in the list. With two
    // ids of which one is gone, ids.size() is 2 and docs.size() is 1: the single-document entries
    // stay out and merging is still offered.
    const std::vector<DocRow> docs = rowsFor(ids, documents);
    std::vector<ActionEntry> menu;
    if (ids.size() == 1 && !docs.empty()) {
        menu.push_back(entry(ActionKind::quickLook, "Quick Look"));
        menu.push_back(entry(ActionKind::openDefault, "Open in Default App"));
        menu.push_back(entry(ActionKind::rename, "Rename File\u2026"));
    }
    menu.push_back(entry(ActionKind::showInFileManager, "Show in File Manager"));
    menu.push_back(separator());
    menu.push_back(entry(ActionKind::process, "Process (OCR + translate + extract)", canProcess(docs, isProcessing)));
    // Read as a document or not, a log of readings is imported from here as from its banner.
    if (ids.size() == 1 && docs.size() == 1 && banner::offersLogImport(docs.front())) {
        menu.push_back(entry(ActionKind::importLog, "Import\u2026"));
    }

    ActionEntry add = entry(ActionKind::addTag, "Add Tag");
    for (const std::string& tag : allTags) add.children.push_back(tagEntry(ActionKind::addTag, tag));
    // The disabled hint also keeps children non-empty, and that is what makes the menu builder
    // create a submenu instead of a clickable "Add Tag".
    if (allTags.empty()) add.children.push_back(entry(ActionKind::tagHint, "Create tags in the document's tag field", false));
    menu.push_back(std::move(add));
    // The tags come from the selected rows, so one carried by a single row is listed even if the
    // others lack it.
    if (const std::vector<std::string> tags = rowsTags(docs); !tags.empty()) {
        ActionEntry remove = entry(ActionKind::removeTag, "Remove Tag");
        for (const std::string& tag : tags) remove.children.push_back(tagEntry(ActionKind::removeTag, tag));
        menu.push_back(std::move(remove));
    }
    menu.push_back(separator());

    if (ids.size() >= 2) menu.push_back(entry(ActionKind::merge, "Merge as Versions of One Document\u2026"));
    // One duplicate among the rows is enough; performAction later picks out just the duplicates.
    if (std::any_of(docs.begin(), docs.end(),
                    [](const DocRow& row) { return row.status == zelt::IndexStatus::duplicate; })) {
        menu.push_back(entry(ActionKind::notDuplicate, "Not a Duplicate"));
    }
    menu.push_back(allIgnored(docs) ? entry(ActionKind::stopIgnoring, "Stop Ignoring")
                                    : entry(ActionKind::ignore, "Ignore (keep file, exclude from health data)"));
    menu.push_back(separator());
    ActionEntry trash = entry(ActionKind::trash, "Move to Trash\u2026");
    trash.destructive = true;
    menu.push_back(std::move(trash));
    return menu;
}

std::string bulkTitle(std::size_t count) {
    return zelt::text::counted(static_cast<std::int64_t>(count), "document") + " selected";
}

std::string processHelp(const std::vector<DocRow>& rows) {
    // One locked row is enough to change the text, even when the others can be read.
    const bool locked = std::any_of(rows.begin(), rows.end(),
                                    [](const DocRow& row) { return row.status == zelt::IndexStatus::locked; });
    return locked ? "Password-protected PDFs are skipped until their password is entered"
                  : "Read the selected documents with the language model";
}

}  // namespace zeltara::documents
