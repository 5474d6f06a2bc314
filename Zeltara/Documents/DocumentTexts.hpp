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
