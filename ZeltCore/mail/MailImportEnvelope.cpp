/*
 * Reads the header summary back from an exported message text and finds the attachment files saved
 * with it. envelope takes the beginning of a file and passes it to envelopeFromText, which fills
 * the fields from the header lines. attachmentFiles then works from the raw attachment list rather
 * than the split names: wantedNames derives the possible file names, and matchingFiles compares
 * them with the given names after both sides went through the same clean-up.
 */
#include "ZeltCore/mail/MailImportEnvelope.hpp"

#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportKeys.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>
#include <cstring>

namespace zelt::MailImport {
namespace {

constexpr std::size_t kEnvelopeBytes = 3000;

// The clean-up that makes a listed name and a file name comparable.
std::string comparable(std::string_view text) {
    // Colons become dashes before the loop, which would otherwise turn them into blanks. "A: b/c"
    // gives "a- b c".
    const std::string dashed = text::replaceAll(std::string(text), ":", "-");
    std::string out;
    out.reserve(dashed.size());
    for (char c : dashed) {
        const bool separator = c == ' ' || std::strchr("\\/:*?\"<>|\n\r\t", c) != nullptr;  // NUL too
        if (separator) {
            // A run of separators shrinks to one blank, so names that differ only in the number of
            // replaced characters compare equal.
            if (out.empty() || out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    // Composing to NFC makes an accented letter equal whether it is stored as one code point or as
    // a letter with a combining mark.
    return text::lower(text::nfc(out));
}

// The comparable forms a saved file of one listed name can have: the name itself, and the
// file-safe form the export gives it (blanks trimmed, long names cut).
std::vector<std::string> wantedNames(std::string_view attachmentList) {
    std::vector<std::string_view> listed;
    if (attachmentList.find(" | ") != std::string_view::npos) {
        listed = mail::split(attachmentList, " | ");
    } else {
        // A single name may itself contain ", ".
        listed = mail::split(attachmentList, ", ");
        // "Plan, final.pdf" is therefore looked for as "Plan", as "final.pdf" and as the whole
        // name.
        listed.push_back(attachmentList);
    }
    std::vector<std::string> wanted;
    for (std::string_view piece : listed) {
        const std::string name = text::trim(piece);
        if (name.empty()) continue;
        wanted.push_back(comparable(name));
        wanted.push_back(comparable(fileSafe(text::replaceAll(name, ":", "-"), 120)));
    }
    return wanted;
}

// One body serves both the vector and the set; the result follows the iteration order of `names`.
// An envelope without an attachment list matches nothing.
template <typename Names>
std::vector<std::string> matchingFiles(const Envelope& envelope, std::string_view day, const Names& names) {
    std::vector<std::string> kept;
    if (envelope.attachmentList.empty()) return kept;
    // Finds a copy number such as " (2)" directly before the extension or at the end. Lower-case
    // letters suffice in the pattern because it is applied to comparable names.
    static const text::Regex copyNumber(R"( \(\d+\)(?=\.[a-z0-9]+$|$))");
    const std::vector<std::string> wanted = wantedNames(envelope.attachmentList);
    auto isWanted = [&](const std::string& name) { return std::find(wanted.begin(), wanted.end(), name) != wanted.end(); };
    const std::string prefix = std::string(day) + " - ";
    for (const std::string& name : names) {
        // Only files of the same day qualify, and names ending in ".txt" are passed over in any
        // letter case.
        if (!name.starts_with(prefix) || text::lower(name).ends_with(".txt")) continue;
        const std::string rest = comparable(std::string_view(name).substr(prefix.size()));
        // The full name is tried first, so an attachment listed as "plan (2).pdf" matches as it
        // is. Otherwise the number is cut out: for the day "2024-05-01", "2024-05-01 - Plan
        // (2).pdf" leaves "plan (2).pdf" and then "plan.pdf".
        bool match = isWanted(rest);
        if (!match) {
            if (const auto copy = copyNumber.firstMatch(rest)) {
                match = isWanted(rest.substr(0, copy->begin()) + rest.substr(copy->end()));
            }
        }
        if (match) kept.push_back(name);
    }
    return kept;
}

}  // namespace

std::string Envelope::thread() const { return threadKey(subject); }

std::string Envelope::sender() const {
    // Without a "<" find returns npos and the whole value counts as the name. The address is used
    // only when nothing but blanks and quotes precedes the "<".
    std::string_view name = std::string_view(from).substr(0, from.find('<'));
    auto strip = [](char c) { return c == ' ' || c == '"' || c == '\''; };
    while (!name.empty() && strip(name.front())) name.remove_prefix(1);
    while (!name.empty() && strip(name.back())) name.remove_suffix(1);
    if (!name.empty()) return std::string(name);
    return address(from);
}

std::optional<Envelope> envelope(const std::filesystem::path& file) {
    const std::optional<std::string> prefix = mail::readPrefix(file, kEnvelopeBytes);
    if (!prefix) return std::nullopt;
    // The byte limit can cut a multi-byte character in two, so the text is made valid UTF-8 before
    // it is parsed.
    return envelopeFromText(text::toValidUTF8(*prefix));
}

std::optional<Envelope> envelopeFromText(std::string_view text) {
    const auto lines = mail::exportedHeaderLines(text);
    if (!lines) return std::nullopt;
    Envelope result;
    // A later line of the same kind replaces an earlier one, and fields without a line stay empty.
    for (std::string_view line : *lines) {
        if (line.starts_with("From: ")) {
            result.from = line.substr(6);
        } else if (line.starts_with("To: ")) {
            result.to = line.substr(4);
        } else if (line.starts_with("Date: ")) {
            result.date = line.substr(6);
        } else if (line.starts_with("Subject: ")) {
            result.subject = line.substr(9);
        } else if (line.starts_with("Attachments: ")) {
            std::string_view list = line.substr(13);
            // Searching from the end cuts at the last remark: "a.pdf | b.pdf (saved next to this
            // text)" leaves "a.pdf | b.pdf".
            if (const std::size_t remark = list.rfind(" (saved next to"); remark != std::string_view::npos) {
                list = list.substr(0, remark);
            }
            result.attachmentList = list;
            // Keeps the names in step with `attachmentList` when a second Attachments line
            // replaces the first.
            result.attachments.clear();
            // " | " takes precedence because a name may contain ", ". Without it, a single name
            // with a comma is split here, while `attachmentList` keeps it whole for the file
            // search.
            const std::string_view separator = list.find(" | ") != std::string_view::npos ? " | " : ", ";
            for (std::string_view piece : mail::split(list, separator)) {
                std::string name = text::trim(piece);
                if (!name.empty()) result.attachments.push_back(std::move(name));
            }
        }
    }
    return result;
}

std::vector<std::string> attachmentFiles(const Envelope& envelope, std::string_view day,
                                         const std::vector<std::string>& names) {
    return matchingFiles(envelope, day, names);
}

std::vector<std::string> attachmentFiles(const Envelope& envelope, std::string_view day,
                                         const std::set<std::string>& names) {
    return matchingFiles(envelope, day, names);
}

}  // namespace zelt::MailImport
