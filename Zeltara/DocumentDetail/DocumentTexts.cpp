/*
 * Turns a document row and its record file into display strings, and checks a date typed by hand.
 * Nothing here keeps state, so each result depends on the arguments alone. The date check works in
 * two steps: the shape first, through allDigits, then the calendar, through number and daysIn,
 * which rely on what the earlier tests let through.
 */
#include "Zeltara/DocumentDetail/DocumentTexts.hpp"

#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/Plural.hpp"

namespace zeltara::doctext {
namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Takes digits only, and few enough to fit an int; the date check passes two or four.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The month must be 1 to 12, since it indexes the table. For February, 1900 gives 28 days and 2000
// gives 29.
int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string documentType(std::string_view type) {
    std::string out;
    bool firstWord = true;
    // Empty words are kept, so "a__b" becomes "A  B" with both spaces. The flag, rather than a
    // test for empty output, keeps a leading space too: "_a" becomes " A".
    for (const std::string& word : zelt::text::splitKeepingEmpty(zelt::text::replaceAll(std::string(type), "_", " "), ' ')) {
        const std::string first = zelt::text::graphemePrefix(word, 1);
        if (!firstWord) out += ' ';
        firstWord = false;
        // The first character is measured in bytes but cut as a whole grapheme, so an accented
        // initial is not split.
        out += zelt::text::upper(first) + zelt::text::lower(std::string_view(word).substr(first.size()));
    }
    return out;
}

std::vector<std::string> specialties(const std::optional<std::string>& specialty) {
    std::vector<std::string> out;
    for (const std::string& item : zelt::text::splitKeepingEmpty(specialty.value_or(""), ';')) {
        std::string kept = zelt::text::trimSpacesAndTabs(item);
        if (kept.empty()) continue;
        out.push_back(std::move(kept));
        // Counted after blanks are dropped: "a;;b" uses two of the four places.
        if (out.size() == 4) break;
    }
    return out;
}

std::optional<std::string> providerLine(const DocRow& row) {
    std::string joined;
    for (const auto& part : {row.provider, row.facility}) {
        if (!part) continue;
        if (!joined.empty()) joined += " · ";
        joined += *part;
    }
    return zelt::text::nilIfBlank(joined);
}

bool summaryIsLong(std::string_view summary) { return zelt::text::graphemeCount(summary) > 160; }

bool processingEnabled(const DocRow& row, bool isProcessing) { return !isProcessing && row.canBeProcessed(); }

std::string processingHelp(const DocRow& row) {
    // Tested before the status, so a locked PDF in such a folder gets the folder's message, not
    // the request for a password.
    if (row.unlistedFolder) return "Zelt cannot list the folder this file is in, so it cannot read it";
    return row.status == zelt::IndexStatus::locked ? "Enter the PDF's password first" : "Process with the LLM";
}

std::string conversationText(std::int64_t messages) {
    return "Show the conversation (" + zelt::text::counted(messages, "message") + ")";
}

std::string attachmentText(std::string_view subject, std::string_view sender) {
    return "Attachment of the e-mail “" + std::string(subject) + "” from " + std::string(sender);
}

std::vector<std::pair<std::string, std::string>> fileRows(const DocRow& row, const std::optional<zelt::RecordFile>& record,
                                                          const TimeFormatter& formatTime) {
    const std::string none = "—";
    std::vector<std::pair<std::string, std::string>> rows{
        {"Path", row.path},
        {"Document ID", row.id},
        {"Pages", row.pageCount ? zelt::numbers::integer(*row.pageCount) : none},
        {"Date source", row.docDateSource.value_or(none)},
    };
    if (record && record->processing) {
        const zelt::ProcessingInfo& info = *record->processing;
        // Within a processing block, a missing model or time shows a dash; the token counts are
        // written even when zero.
        rows.emplace_back("Model", info.ocrModel.value_or(none));
        rows.emplace_back("Processed", info.processedAt ? formatTime(*info.processedAt) : none);
        rows.emplace_back("Tokens", zelt::numbers::integer(info.inputTokens) + " in / " +
                                        zelt::numbers::integer(info.outputTokens) + " out");
    }
    return rows;
}

std::optional<std::string> overrideDateProblem(std::string_view typed) {
    const auto date = zelt::text::nilIfBlank(typed);
    if (!date) return std::nullopt;
    const std::vector<std::string> parts = zelt::text::splitKeepingEmpty(*date, '-');
    // Blank text has already returned, so parts[0] exists. Empty parts are kept by the split, so
    // "2024-" has an empty second part and fails, as does "2024-5" with its one-digit month.
    const bool shaped = parts.size() <= 3 && parts[0].size() == 4 && allDigits(parts[0]) &&
                        (parts.size() < 2 || (parts[1].size() == 2 && allDigits(parts[1]))) &&
                        (parts.size() < 3 || (parts[2].size() == 2 && allDigits(parts[2])));
    if (!shaped) return std::string(overrideDateMessage);
    const int year = number(parts[0]);
    // A month or day left out counts as 1, so "2024" and "2024-05" pass the same calendar test as
    // a full date.
    const int month = parts.size() >= 2 ? number(parts[1]) : 1;
    const int day = parts.size() == 3 ? number(parts[2]) : 1;
    // The month's range is tested before daysIn uses it as an index. "2024-02-29" passes;
    // "2023-02-29" gets the message because 29 is over 28.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month)) return std::string(overrideDateMessage);
    return std::nullopt;
}

}  // namespace zeltara::doctext
