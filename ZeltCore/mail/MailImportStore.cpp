/*
 * Turns one message file into a MIMEPart and draws plain values from such parts and their headers.
 * The file reader cuts the message out from between its length line and the data that follows it;
 * the body reader then walks the leaves of a parsed message. The address and day helpers take
 * header text alone, so they can be called in any order and need no file. Bad input yields an
 * empty optional, an empty text or a zero day.
 */
#include "ZeltCore/mail/MailImportStore.hpp"

#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>

namespace zelt::MailImport {
namespace fs = std::filesystem;

std::optional<MIMEPart> read(const fs::path& file) {
    std::optional<std::string> content = mail::readBounded(file, mail::kMaxMessageFileBytes);
    if (!content) return std::nullopt;
    const std::size_t lineEnd = content->find('\n');
    if (lineEnd == std::string::npos) return std::nullopt;
    const std::string firstLine = text::toValidUTF8(std::string_view(*content).substr(0, lineEnd));
    // The count is checked for a minus sign before the cast below, where a negative one would
    // become a huge size.
    const std::optional<std::int64_t> count = numbers::parseInteger(text::trimBlanks(firstLine));
    if (!count || *count < 0) return std::nullopt;
    const std::size_t available = content->size() - lineEnd - 1;
    // A count beyond the end of the file is cut to what is there. For "5 \nHello<plist>" 12 bytes
    // are available and 5 are kept: "Hello".
    const std::size_t length = std::min(available, static_cast<std::size_t>(*count));
    content->erase(0, lineEnd + 1);
    content->resize(length);
    return MIMEPart(std::move(*content));
}

std::string address(std::string_view text) {
    const std::size_t open = text.rfind('<');
    const std::size_t close = text.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        return text::lower(text.substr(open + 1, close - open - 1));
    }
    return text::lower(text::trimBlanks(text));
}

std::string day(std::string_view dateHeader) {
    static const text::Regex pattern(R"((\d{1,2})\s+([A-Za-z]{3})[a-z]*\s+(\d{4}))");
    static constexpr std::string_view months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string none = "0000-00-00";
    const auto match = pattern.firstMatch(dateHeader);
    if (!match) return none;
    const std::string matched = match->group(0);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The loop runs one step past the end to close the last piece, and runs of blanks add no empty
    // ones. "5 Mar 2024" gives three pieces, and "mar" at index 2 becomes month 3.
    for (std::size_t i = 0; i <= matched.size(); ++i) {
        if (i == matched.size() || matched[i] == ' ' || matched[i] == '\t') {
            if (i > start) pieces.push_back(std::string_view(matched).substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() != 3) return none;
    const auto dayNumber = numbers::parseInteger(pieces[0]);
    const auto year = numbers::parseInteger(pieces[2]);
    const std::string monthName = text::lower(text::graphemePrefix(pieces[1], 3));
    std::int64_t month = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        if (monthName == months[i]) month = static_cast<std::int64_t>(i) + 1;
    }
    if (!dayNumber || !year || month == 0) return none;
    return ISO::dayText(*year, month, *dayNumber);
}

BodyText bodyText(const MIMEPart& message) {
    std::string plain;
    std::string html;
    BodyText result;
    for (const MIMEPart* leaf : message.leaves()) {
        const std::string type = leaf->contentType();
        const std::optional<std::string> name = leaf->filename();
        // Calendars are tested first, so a named or attached one is still collected; the next
        // branch drops other named parts.
        if (type == "text/calendar" || (name && text::lower(*name).ends_with(".ics"))) {
            result.calendars.push_back(leaf->text());
        } else if (name || leaf->disposition() == "attachment") {
            continue;
        } else if (type == "text/plain" && plain.empty()) {
            plain = leaf->text();
        } else if (type == "text/html" && html.empty()) {
            html = leaf->text();
        }
    }
    // A plain part of nothing but blanks counts as missing, so the HTML is used.
    std::string body = text::trim(plain).empty() ? MIMEPart::plainText(html) : plain;
    result.text = text::trim(text::replaceAll(body, "\r\n", "\n"));
    return result;
}

}  // namespace zelt::MailImport
