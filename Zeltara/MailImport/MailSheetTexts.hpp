#pragma once

// The mail import sheet's texts, computed from its state: counts in plain decimal digits
// unless a text groups them, singular and plural as each text asks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportMailbox.hpp"
#include "ZeltCore/mail/MailImportMessage.hpp"

namespace zeltara::mailimport {

// The store a mailbox comes from, its folders under the home folder written from "~":
// "Thunderbird · Local Folders", "Maildir · ~/Maildir", "Evolution · ~/.local/share/…".
std::string mailStore(const zelt::MailImport::Mailbox& mailbox, const std::filesystem::path& home);
// The picker's entry: the name, its store in parentheses, a middle dot and the grouped count of
// messages, so that two programs' "Inbox" can be told apart.
std::string pickerEntry(const zelt::MailImport::Mailbox& mailbox, const std::filesystem::path& home);
// Where a mailbox lives, for the picker entry's tooltip (several programs may have an "Inbox").
std::string pickerToolTip(const zelt::MailImport::Mailbox& mailbox);

std::string scanningProgress(std::int64_t messageCount);
std::string savingProgress(std::int64_t messages);
std::string importButton(std::int64_t chosen);
std::string scanButton(bool scannedBefore);
// The activity log's line after a successful import.
std::string importLogLine(const zelt::MailImport::ExportResult& result, std::string_view mailboxName);

// The review section's chips.
std::string newChip(std::int64_t candidates);
std::string importedChip(std::int64_t imported);
std::string leftOutChip(std::int64_t leftOut);
std::string addedChip(const zelt::MailImport::ExportResult& result);
// The first line under the chips once an import has run.
std::string resultLine(const zelt::MailImport::ExportResult& result);
// "Not fetched: " lines for the first six missing attachments.
std::vector<std::string> notFetchedLines(const zelt::MailImport::ExportResult& result);

// The table's cells and tooltips.
std::string whyText(const zelt::MailImport::Message& message);
std::string whyToolTip(const zelt::MailImport::Message& message);
std::string filesToolTip(const zelt::MailImport::Message& message);
std::string tickLabel(const zelt::MailImport::Message& message);

// The title of the left-out disclosure.
std::string leftOutTitle(std::int64_t leftOut);

// "Import failed: " and the error's text.
std::string importFailedText(std::string_view error);
// A failed save of the user's rules.
std::string rulesNotSaved(std::string_view error);

}  // namespace zeltara::mailimport
