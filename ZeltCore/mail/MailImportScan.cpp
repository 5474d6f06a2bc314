/*
 * Scans a mailbox and gives each message a kind, a status and a place in a sorted list. Messages
 * are first read one by one and judged by keywords and the user's rules. They are then matched
 * with the texts already in the destination folder, by import state, by Message-ID and last by day
 * and subject, and a match replaces the status the content gave. Matches the state does not hold
 * yet are returned for the caller to record; the scan itself changes neither the state nor the
 * folder.
 */
#include "ZeltCore/mail/MailImportScan.hpp"

#include "ZeltCore/mail/MailImportKeys.hpp"
#include "ZeltCore/mail/MailImportKeywords.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/mail/MailboxReader.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kExistingPrefixBytes = 2500;
// This limit and the next count graphemes, not bytes, so a cut never splits a character.
constexpr std::size_t kClassificationCharacters = 20'000;
constexpr std::size_t kOtherPersonCharacters = 1'500;

// Rounds up to whole units of 2^20 bytes: one byte over 20 units reads "21 MB", so a message just
// over a limit is not shown as equal to it.
std::string megabytes(std::uint64_t bytes) {
    return numbers::integer(static_cast<std::int64_t>((bytes + (std::uint64_t{1} << 20) - 1) >> 20)) + " MB";
}

std::vector<Attachment> attachmentsOf(const MIMEPart& message) {
    std::vector<Attachment> attachments;
    for (const MIMEPart* leaf : message.leaves()) {
        std::string name = leaf->filename().value_or("");
        const std::string disposition = leaf->disposition();
        if (name.empty()) {
            // A part without a name is listed only when it declares itself an attachment;
            // otherwise it is taken for body text or structure.
            if (disposition != "attachment") continue;
            name = "attachment";
        }
        Attachment attachment;
        attachment.type = leaf->contentType();
        attachment.bytes = static_cast<std::int64_t>(leaf->decoded().size());
        attachment.isCalendar = attachment.type == "text/calendar" || text::lower(name).ends_with(".ics");
        if (decorativeName().search(name)) {
            attachment.decorative = true;
        } else if (attachment.type.starts_with("image/")) {
            const std::int64_t size = attachment.bytes;
            const bool inline_ = leaf->headers().contains("content-id") && disposition != "attachment";
            // Size stands in for content when the name says nothing. An image of 30,000 bytes with
            // a Content-ID is decorative, but the same image sent with disposition "attachment" is
            // not; below 12,000 bytes both are. An empty image is never decorative by size.
            attachment.decorative = (size >= 1 && size <= 11'999) || (inline_ && size >= 12'000 && size <= 59'999);
        }
        attachment.name = std::move(name);
        attachments.push_back(std::move(attachment));
    }
    return attachments;
}

// The counts are of distinct matches, and the order of the tests settles ties. One legal and one
// medical word give legalOrFinancial; one legal and two medical, with no financial, give medical.
// Two financial and two medical words give medical, while a single financial word has no effect.
Kind kindOf(std::size_t medicalCount, std::size_t legalCount, std::size_t financialCount) {
    if (legalCount >= 1 && legalCount >= medicalCount) return Kind::legalOrFinancial;
    if (financialCount >= 2) return medicalCount < financialCount ? Kind::legalOrFinancial : Kind::medical;
    if (medicalCount >= 2) return Kind::medical;
    return medicalCount == 1 ? Kind::possiblyMedical : Kind::other;
}

// The user's rules compiled once per scan.
struct CompiledRules {
    // Only a reference is kept, so the rules must outlive this object; in `scan` they belong to
    // the caller's state.
    const Rules& rules;
    std::vector<std::pair<std::string, text::Regex>> words;

    explicit CompiledRules(const Rules& r) : rules(r) {
        for (const std::string& word : rules.excludeWords) {
            if (word.empty()) continue;
            // Escaping keeps punctuation in the user's word literal, and the boundaries stop "art"
            // from matching inside "heart".
            words.emplace_back(word, text::Regex("\\b" + escapeForRegex(word) + "\\b", true));
        }
    }
};

std::string domainOf(const std::string& address) {
    std::string_view domain = address;
    for (std::string_view piece : mail::split(address, "@")) {
        if (!piece.empty()) domain = piece;
    }
    return std::string(domain);
}

// Status rules 4 to 11: those that do not depend on the exported files.
Status statusByContent(const Message& message, const MIMEPart& parsed, std::size_t medicalCount,
                       const std::string& classificationText, const std::string& otherPersonText,
                       const CompiledRules& compiled) {
    if (message.kind == Kind::other) return Status::leftOut("no medical terms");
    if (message.kind == Kind::legalOrFinancial) return Status::leftOut("legal or financial");

    const std::string subject = text::lower(message.subject);
    for (const std::string& rule : compiled.rules.excludeSubjects) {
        if (!rule.empty() && subject.find(text::lower(rule)) != std::string::npos) {
            return Status::leftOut("your rule: subject contains \u201C" + rule + "\u201D");
        }
    }
    const std::string domain = domainOf(message.fromAddress);
    for (const std::string& rule : compiled.rules.excludeSenders) {
        const std::string sender = text::lower(rule);
        // Both comparisons are exact: a rule "example.org" does not cover "mail.example.org".
        if (sender == message.fromAddress || sender == domain) return Status::leftOut("your rule: sender " + domain);
    }
    for (const auto& [word, expression] : compiled.words) {
        if (expression.search(classificationText)) return Status::leftOut("your rule: mentions \u201C" + word + "\u201D");
    }
    // This is the fixed keyword expression, not the method of the same name in Rules.
    if (const auto match = otherPerson().firstMatch(otherPersonText)) {
        return Status::leftOut("may be about someone else (\u201C" + text::lower(match->group(0)) + "\u201D)");
    }
    // Four distinct medical words are enough to keep a message that has an unsubscribe header;
    // three are not.
    if (parsed.headers().contains("list-unsubscribe") && medicalCount <= 3) {
        return Status::leftOut("newsletter or bulk mail");
    }
    return Status::newMessage();
}

struct Scanned {
    Message message;
    // Kept beside the message because it is built from the subject before the "(no subject)"
    // placeholder goes in.
    std::string headerKey;
};

}  // namespace

// Indexes the exported texts twice: by Message-ID where they carry one, and by day and subject in
// every case. Unreadable files and those without the expected header lines are skipped, and a
// folder that cannot be listed gives an empty result.
Existing existing(const fs::path& folder) {
    Existing result;
    const auto entries = mail::listFolder(folder);
    if (!entries) return result;
    for (const fs::path& entry : *entries) {
        if (mail::extensionOf(entry) != "txt") continue;
        const std::optional<std::string> prefix = mail::readPrefix(entry, kExistingPrefixBytes);
        if (!prefix) continue;
        const std::string content = text::toValidUTF8(*prefix);
        const auto lines = mail::exportedHeaderLines(content);
        if (!lines) continue;
        const std::string name = entry.filename().string();
        std::string_view date;
        std::string_view subject;
        for (std::string_view line : *lines) {
            if (line.starts_with("Date: ")) {
                date = line.substr(6);
            } else if (line.starts_with("Subject: ")) {
                subject = line.substr(9);
            } else if (line.starts_with("Message-ID: ")) {
                result.byID[text::trim(line.substr(12))] = name;
            }
        }
        // Several texts can share a day and subject, hence a list of names under each key.
        result.byHeader[headerKey(day(date), subject)].push_back(name);
    }
    return result;
}

// Works in passes whose order matters: read and classify all messages, settle the certain matches,
// hand out the remaining texts by day and subject, then sort. A stop request is noticed between
// messages and leaves by exception, without a partial result.
ScanResult scan(const Mailbox& mailbox, const fs::path& destination, const State& state, const Progress& progress,
                std::stop_token stop) {
    MailboxReader reader(mailbox);
    Existing known = existing(destination);
    const CompiledRules compiled(state.rules);
    ScanResult outcome;

    std::vector<Scanned> scanned;
    std::set<std::string> seen;
    std::int64_t done = 0;
    for (;;) {
        throwIfCancelled(stop);
        std::optional<StoredMessage> stored = reader.next();
        if (!stored) break;
        if (done % 20 == 0) reportProgress(progress, done, reader.expected());
        ++done;
        if (stored->tooLarge) {
            std::string line = "Passed over message " + numbers::integer(stored->number) + " of \u201C" + mailbox.name +
                               "\u201D: " + megabytes(stored->size) + ", larger than the limit of " +
                               megabytes(mail::kMaxMessageFileBytes);
            log::write("Mail import: " + line);
            outcome.passedOver.push_back(std::move(line));
            continue;
        }
        if (!stored->message) continue;
        const MIMEPart& parsed = *stored->message;

        Message message;
        message.file = stored->file;
        message.format = mailbox.format;
        message.offset = stored->offset;
        message.length = stored->length;
        std::string subject = text::replaceAll(parsed.header("subject"), "\n", " ");
        message.from = parsed.header("from");
        message.to = parsed.header("to");
        const auto date = parsed.headers().find("date");
        message.dateHeader = date == parsed.headers().end() ? std::string() : date->second;
        message.id = identity(parsed, mailbox.format, stored->file);
        // The first message with a given identity wins. Checking here spares duplicates the costly
        // body and keyword work.
        if (!seen.insert(message.id).second) continue;

        const BodyText body = bodyText(parsed);
        message.partial = mailbox.format == MailboxFormat::emlx && stored->file.filename().string().ends_with(".partial.emlx");
        message.day = day(message.dateHeader);
        message.fromAddress = address(message.from);
        message.attachments = attachmentsOf(parsed);
        message.bodyCharacters = static_cast<std::int64_t>(text::graphemeCount(body.text));

        // The sender's address is part of the text, so keywords and excluded words can match in it
        // too.
        const std::string classificationText =
            subject + "\n" + message.fromAddress + "\n" + text::graphemePrefix(body.text, kClassificationCharacters);
        const std::string otherPersonText = subject + "\n" + text::graphemePrefix(body.text, kOtherPersonCharacters);
        std::vector<std::string> medicalMatches = matches(medical(), classificationText);
        // Counted before the list is cut to five, because the kind depends on the full number:
        // eight medical against six legal words is medical, but five against six would be legal.
        const std::size_t medicalCount = medicalMatches.size();
        message.kind = kindOf(medicalCount, matches(legal(), classificationText).size(),
                              matches(financial(), classificationText).size());
        if (medicalMatches.size() > 5) medicalMatches.resize(5);
        message.medicalWords = std::move(medicalMatches);

        // Must come before the next statement, which moves the subject away.
        std::string key = headerKey(message.day, subject);
        message.subject = subject.empty() ? "(no subject)" : std::move(subject);
        message.status = statusByContent(message, parsed, medicalCount, classificationText, otherPersonText, compiled);
        scanned.push_back({std::move(message), std::move(key)});
    }
    // The real count serves as the total too, so progress ends complete even if the expected
    // number was off.
    reportProgress(progress, done, done);

    // A message known by the import state or by its Message-ID takes its exported file out of
    // the header-key lists first, so that another message of the same day and subject, never
    // exported, cannot claim that file as its own.
    std::unordered_map<std::string, std::string> keyOfFile;
    for (const auto& [key, names] : known.byHeader) {
        for (const std::string& name : names) keyOfFile.emplace(name, key);
    }
    const auto takeFromHeaderLists = [&](const std::string& file) {
        if (const auto key = keyOfFile.find(file); key != keyOfFile.end()) {
            auto& names = known.byHeader[key->second];
            names.erase(std::remove(names.begin(), names.end(), file), names.end());
        }
    };
    // A text the state gives to a message of another mailbox (or one since deleted) is that
    // message's, not a stranger's of the same day and subject.
    for (const auto& [id, file] : state.imported) takeFromHeaderLists(file);
    std::set<std::string> namingTheirMessage;
    for (const auto& [id, file] : known.byID) namingTheirMessage.insert(file);
    std::vector<std::optional<std::string>> knownFile(scanned.size());
    // Messages of each day and subject that neither the state nor a Message-ID accounts for.
    std::unordered_map<std::string, std::size_t> unaccounted;
    // This pass has to finish before any text is handed out by day and subject, since the counts
    // in `unaccounted` and the shortened lists are only right once every message has been seen.
    // The state takes precedence over a Message-ID found in a text, and only the latter is
    // reported as recognised.
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const std::string& id = scanned[i].message.id;
        if (const auto it = state.imported.find(id); it != state.imported.end()) {
            knownFile[i] = it->second;
        } else if (const auto byID = known.byID.find(id); byID != known.byID.end()) {
            knownFile[i] = byID->second;
            outcome.recognised.emplace(id, byID->second);
        }
        if (knownFile[i]) {
            takeFromHeaderLists(*knownFile[i]);
        } else {
            ++unaccounted[scanned[i].headerKey];
        }
    }

    std::vector<Message> result;
    result.reserve(scanned.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        Message& message = scanned[i].message;
        if (knownFile[i]) {
            // Replaces even a left-out status: a message that already has a text is shown as
            // imported whatever the rules now say.
            message.status = Status::imported(*knownFile[i]);
        } else if (auto it = known.byHeader.find(scanned[i].headerKey); it != known.byHeader.end() && !it->second.empty()) {
            // Known only by its day and subject: shown as imported. Recorded as well where it
            // can only be this message's text (an import cut off before its journal line): the
            // one text left for the one message left of that day and subject, neither with a
            // Message-ID. Any other guess is only shown, so that a message whose text it is not
            // can still be imported once the texts are filed away: two such messages and the
            // later one's text would otherwise give the earlier one a text it never had.
            const std::string& file = it->second.front();
            message.status = Status::imported(file);
            // With two messages and two texts under one key, the first sees two texts and the
            // second sees one, but `unaccounted` still holds 2, so neither pairing is recorded.
            const bool onlyPair = it->second.size() == 1 && unaccounted[scanned[i].headerKey] == 1;
            if (onlyPair && !message.hasMessageID() && !namingTheirMessage.contains(file)) {
                outcome.recognised.emplace(message.id, file);
            }
            // Each text is given out once: of three messages sharing two texts, the third keeps
            // the status its content gave it. The erase comes last because `file` refers into this
            // list.
            it->second.erase(it->second.begin());
        }
        result.push_back(std::move(message));
    }

    // Sorting indices lets each subject be normalised once instead of at every comparison, and
    // moves each message only once afterwards.
    std::vector<std::size_t> order(result.size());
    std::vector<std::string> subjects(result.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
        order[i] = i;
        subjects[i] = text::nfc(result[i].subject);
    }
    // Later day first; on one day the subject that sorts later first (code-point order).
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Days compare correctly as text because year, month and day have fixed widths;
        // "0000-00-00" therefore comes last.
        if (result[a].day != result[b].day) return result[a].day > result[b].day;
        return subjects[a] > subjects[b];
    });
    outcome.messages.reserve(result.size());
    for (std::size_t i : order) outcome.messages.push_back(std::move(result[i]));
    return outcome;
}

}  // namespace zelt::MailImport
