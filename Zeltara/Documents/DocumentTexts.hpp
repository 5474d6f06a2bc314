#pragma once

// The texts of the Documents screen built from counts and rows: plain functions, no widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Documents/DocumentRows.hpp"

namespace zeltara::documents {

// n + " " + noun, with "s" unless n is exactly 1.
std::string counted(std::int64_t n, const std::string& noun);

struct PickerItem {
    std::string text;
    std::string value;
    bool operator==(const PickerItem&) const = default;
};

// The scope picker, in its fixed order, each with its count.
std::vector<PickerItem> scopeItems(const std::vector<DocRow>& documents, std::int64_t activeCount);
// The kind picker's items and tooltip.
std::vector<PickerItem> kindItems(const MailLookup& mail);
std::string kindTooltip(const MailLookup& mail);
// The tag menu's label: "Tags", or "#" + the chosen tag.
std::string tagMenuLabel(const std::optional<std::string>& tag);

std::string duplicatesBannerText(std::int64_t groups);
// The banner shows only in the active scope and only when groups were found.
bool showsDuplicatesBanner(std::int64_t groups, const std::string& scope);
std::string footerText(std::size_t rows);

struct EmptyState {
    std::string title;
    std::string description;
    bool operator==(const EmptyState&) const = default;
};
EmptyState emptyTable(const std::string& filter);
EmptyState noSelection(std::int64_t activeCount);

// The confirmation's question: the one file by its file name, else the number of documents.
// The window's title stays short (a long file name would be cut there).
std::string trashQuestion(const std::vector<std::string>& targets, const std::optional<DocRow>& single);

// The items a document leaves in the Trash, by the names the file manager shows them with: its
// file (none where the file is missing) and the folder of its transcription, extracted data and
// edits, named by the document's id. Restoring the file alone brings the document back new.
struct TrashedItems {
    std::optional<std::string> file;
    std::string folder;
    bool operator==(const TrashedItems&) const = default;
};
// `row` is the document's, where the list has it.
TrashedItems trashedItems(const std::string& id, const std::optional<DocRow>& row);
// The confirmation's explanation: what goes to the Trash and which items to restore, by name for
// one document; for several, that the details list them (trashedItemLines).
std::string trashExplanation(const std::vector<TrashedItems>& documents);
// The items of each document, a line each: "“scan.pdf” and “0123456789abcdef”", the folder
// alone where no file goes.
std::string trashedItemLines(const std::vector<TrashedItems>& documents);

// What the title cell shows beside the title and how it reads aloud.
struct TitleCell {
    enum class Mark { none, email, attachment };
    Mark mark = Mark::none;
    std::string markTooltip;
    bool aboutOther = false;
    bool dimmed = false;  // ignored or a version of another document
    std::optional<std::string> languageCode;  // upper case
    std::string languageName;
    std::string description;
    std::string descriptionTooltip;
    std::optional<std::string> conversationBadge;  // "3 in conversation"
    std::vector<std::string> tags;                 // "#tag"
    bool notYours = false;
    std::optional<zelt::IndexStatus> statusChip;
    std::string accessibilityLabel;
    std::string date;
    bool dateFromFilename = false;

    bool operator==(const TitleCell&) const = default;
};
TitleCell titleCell(const DocRow& row, const MailLookup& mail, const std::map<std::string, std::int64_t>& threadSizes);

}  // namespace zeltara::documents
