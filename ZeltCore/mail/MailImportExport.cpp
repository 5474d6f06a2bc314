/*
 * Saves each importable message as a text file with its attachments beside it, under names not yet
 * in use. exportMessages takes the messages in order and reads each one again from its mailbox.
 * Attachment bytes come from the decoded message, else from the stored copy of an ".emlx" mailbox,
 * else the fetcher is asked to save the file. The text is written after the attachments, because
 * it lists those that were found. Only then do the state, the result's message count and the
 * caller's callback learn of the message, so a failure partway leaves it unrecorded.
 */
#include "ZeltCore/mail/MailImportExport.hpp"

#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailText.hpp"
#include "ZeltCore/mail/MailboxReader.hpp"
#include "ZeltCore/mail/ThunderbirdStore.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace zelt::MailImport {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSafeNameBytes = 200;
constexpr int kMaxAttachmentFolderDepth = 8;

// Zelt cannot drive Mail on this system, so the notes only say what the user can do.
const char* const kNoteUseMail =
    "Some attachments could not be fetched. Open the messages in Mail so they download; then import again.";
const char* const kNoteNoMail =
    "Some attachments are not stored on this computer. Save them from your mail program into the Mail folder of "
    "your Medical folder; the next scan adds them to the library.";

bool isUnsafe(char c) {
    return std::strchr("\\/:*?\"<>|\n\r\t", c) != nullptr;  // also matches NUL
}

// Looks at the entry itself rather than a link's target, so a link that points nowhere still
// counts as a taken name.
bool nameTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The longest prefix of whole characters within `maxBytes`; whole code points when even the
// first character is longer.
std::string cutToBytes(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t count = text::graphemeCount(text);
    // Drops one character at a time from the end. Seventy characters of 3 bytes make 210 bytes;
    // with a bound of 200 the loop stops at 66 characters, 198 bytes.
    std::string kept = text;
    while (count > 0 && kept.size() > maxBytes) kept = text::graphemePrefix(text, --count);
    // Nothing is left when the first character alone passes the bound, as a letter with a long run
    // of combining marks can.
    if (!kept.empty()) return kept;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = 0;
    int32_t last = 0;
    while (static_cast<std::size_t>(i) < maxBytes) {
        UChar32 c;
        U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
        // A code point that crosses the bound is left out whole: if one covers bytes 199 to 201
        // and the bound is 200, `last` stays at 199.
        if (static_cast<std::size_t>(i) > maxBytes) break;
        last = i;
    }
    return text.substr(0, static_cast<std::size_t>(last));
}

// "stem (n).ext", or "stem (n)" without an extension.
std::string numbered(const std::string& name, int number) {
    const std::string counter = " (" + std::to_string(number) + ")";
    const std::size_t dot = name.rfind('.');
    // A leading or trailing dot starts no extension: "scan.pdf" becomes "scan (2).pdf", but
    // ".profile" becomes ".profile (2)" and "notes." becomes "notes. (2)".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return name + counter;
    return name.substr(0, dot) + counter + name.substr(dot);
}

// The decoded body of the first leaf named exactly `name`, else the mail program's stored copy.
std::optional<std::string> attachmentBytes(const MIMEPart& parsed, const Message& message, const std::string& name) {
    for (const MIMEPart* leaf : parsed.leaves()) {
        const std::optional<std::string> leafName = leaf->filename();
        if (!leafName || *leafName != name) continue;
        std::string bytes = leaf->decoded();
        // An empty body counts as absent, so that the stored copy gets its turn.
        if (!bytes.empty()) return bytes;
        break;
    }
    // Only the ".emlx" layout keeps attachments apart from the message.
    if (message.format != MailboxFormat::emlx) return std::nullopt;
    if (const auto stored = attachmentOnDisk(message.file, name)) {
        std::optional<std::string> bytes = mail::readBounded(*stored, mail::kMaxMessageFileBytes);
        if (bytes && !bytes->empty()) return bytes;
    }
    return std::nullopt;
}

// For names found free just before: if the name was taken in between, the export ends with an
// error and the other file stays as it is. Code that can move on to another number calls
// writeNewFile itself.
void writeOrThrow(const fs::path& target, std::string_view bytes) {
    if (!writeNewFile(target, bytes)) {
        throw FileWriteError("Could not write " + target.string() + ": " + std::strerror(EEXIST));
    }
}

// The program whose store a message is in, for the first line of its text: the ".emlx" layout
// is Apple Mail's; other mbox files and Maildir folders than Thunderbird's are written by many
// programs alike.
std::string mailProgramOf(MailboxFormat format, bool thunderbird) {
    if (format == MailboxFormat::emlx) return "Apple Mail";
    return thunderbird ? "Thunderbird" : "your mail program";
}

class MailProgramFetcher final : public AttachmentFetcher {
public:
    bool fetch(const std::string& messageID, const std::string& mailboxName, const std::string& attachment,
               const fs::path& destination) override {
        return fetchWithMail(messageID, mailboxName, attachment, destination);
    }
};

}  // namespace

// With this answer the export lists the attachment as missing; its branch for fetched files serves
// other fetchers that a caller passes in.
bool fetchWithMail(const std::string&, const std::string&, const std::string&, const fs::path&) { return false; }

AttachmentFetcher& defaultAttachmentFetcher() {
    // Built at the first call and kept until the program ends, so the reference can serve as a
    // default argument.
    static MailProgramFetcher fetcher;
    return fetcher;
}

std::string fileSafe(std::string_view text, std::size_t limit) {
    std::string replaced;
    replaced.reserve(text.size());
    bool inRun = false;
    for (char c : text) {
        if (isUnsafe(c)) {
            // Only unsafe characters form a run. In "Re: lab" the colon becomes a space and the
            // space after it stays, which gives two.
            if (!inRun) replaced += ' ';
            inRun = true;
        } else {
            replaced += c;
            inRun = false;
        }
    }
    const std::string trimmed(text::trimBlanks(replaced));
    if (trimmed.empty()) return "message";
    // `limit` counts characters, so the byte bound is applied after it for text whose characters
    // take several bytes.
    const std::string cut = cutToBytes(text::graphemePrefix(trimmed, limit), kMaxSafeNameBytes);
    // Either cut can end just after a word and leave a blank at the end.
    return std::string(text::trimBlanks(cut));
}

std::optional<fs::path> attachmentOnDisk(const fs::path& messageFile, std::string_view name) {
    const std::string fileName = messageFile.filename().string();
    std::string number;
    // The first non-empty piece names the attachment folder: "Messages/123.partial.emlx" leads to
    // "Attachments/123" beside "Messages".
    for (std::string_view piece : mail::split(fileName, ".")) {
        if (!piece.empty()) {
            number = piece;
            break;
        }
    }
    if (number.empty()) return std::nullopt;
    const fs::path folder = messageFile.parent_path().parent_path() / "Attachments" / number;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return std::nullopt;
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        // Entries directly in the folder have depth 0, so entries down to depth 8 are looked at
        // and nothing below them.
        if (it.depth() >= kMaxAttachmentFolderDepth) it.disable_recursion_pending();
        // Kept apart from `error`, so that one entry whose kind cannot be read is passed over
        // without ending the search.
        std::error_code kindError;
        if (it->path().filename() == name && it->is_regular_file(kindError)) return it->path();
    }
    return std::nullopt;
}

fs::path exportFolder(const LibraryPaths& paths) { return paths.root() / "Mail"; }

void removeStaleExportTemporaries(const LibraryPaths& paths) { removeStaleTemporaries(exportFolder(paths)); }

ExportResult exportMessages(const std::vector<Message>& messages, const std::string& mailboxName,
                            const fs::path& mailbox, const fs::path& to, State& state, bool useMail,
                            const Progress& progress, std::stop_token stop, AttachmentFetcher& fetcher,
                            const std::function<void(const std::string&, const std::string&)>& recorded) {
    std::error_code error;
    fs::create_directories(to, error);
    if (error) throw FileWriteError("Could not create the folder " + to.string() + ": " + error.message());

    ExportResult result;
    const bool keptByThunderbird = thunderbird::keeps(mailbox);
    const auto total = static_cast<std::int64_t>(
        std::count_if(messages.begin(), messages.end(), [](const Message& message) { return message.canImport(); }));
    std::int64_t done = 0;
    for (const Message& message : messages) {
        if (!message.canImport()) continue;
        // A Stop comes between two messages, never inside one.
        throwIfCancelled(stop);
        const std::optional<MIMEPart> parsed = reread(message);
        // Counted before the check below, so a message that cannot be read again still uses up its
        // place in the progress.
        const std::int64_t position = done++;
        // Skipped without a file or a state entry, so it is not taken for exported.
        if (!parsed) continue;
        reportProgress(progress, position, total, "Saving " + message.subject);
        const BodyText body = bodyText(*parsed);

        const std::string base = message.day + " - " + fileSafe(message.subject, 70);
        auto freeTextName = [&] {
            std::string name = base + ".txt";
            for (int n = 2; nameTaken(to / name); ++n) name = base + " (" + std::to_string(n) + ").txt";
            return name;
        };
        std::string textName = freeTextName();

        std::vector<std::string> listed;
        for (const Attachment& attachment : message.realAttachments()) {
            // Colons become hyphens before fileSafe would make them spaces: "10:30.pdf" is saved
            // as "10-30.pdf".
            const std::string safe = fileSafe(text::replaceAll(attachment.name, ":", "-"), 120);
            const std::string fileName = message.day + " - " + safe;
            const fs::path path = to / fileName;
            const std::optional<std::string> bytes = attachmentBytes(*parsed, message, attachment.name);
            // Checked before anything is written, since `present` and `bytes` together choose the
            // case: write, fetch, report as missing, or compare with the existing file.
            const bool present = nameTaken(path);
            auto missing = [&] {
                result.missingAttachments.push_back(attachment.name + " (" + message.day + ", " + message.subject + ")");
            };

            if (!present && bytes) {
                writeOrThrow(path, *bytes);
                ++result.attachments;
                result.files.push_back(fileName);
                listed.push_back(attachment.name);
            } else if (!present) {
                // A fetched file is accepted only if it now stands at `path`, whatever the fetcher
                // reports.
                if (useMail && message.hasMessageID() &&
                    fetcher.fetch(message.id, mailboxName, attachment.name, path) && nameTaken(path)) {
                    ++result.attachments;
                    result.files.push_back(fileName);
                    listed.push_back(attachment.name);
                } else {
                    missing();
                }
            } else if (!bytes) {
                // A file of that name may be another message's attachment of the same day:
                // without bytes to compare, it is not claimed as this one's.
                missing();
            } else if (mail::readBounded(path, mail::kMaxMessageFileBytes) == bytes) {
                // The same content is already there, perhaps from an export that broke off: the
                // text lists it, but it is not counted as written.
                listed.push_back(attachment.name);
            } else {
                for (int n = 2;; ++n) {
                    const std::string copy = numbered(safe, n);
                    const std::string copyName = message.day + " - " + copy;
                    // A false from writeNewFile means the name was taken since the check, so the
                    // next number is tried.
                    if (nameTaken(to / copyName) || !writeNewFile(to / copyName, *bytes)) continue;
                    ++result.attachments;
                    result.files.push_back(copyName);
                    // Lists the numbered name, such as "scan (2).pdf", so that the text points to
                    // this copy and not to the other file.
                    listed.push_back(copy);
                    break;
                }
            }
        }

        std::string text = "E-mail from the owner's \"" + mail::oneLine(mailboxName) + "\" mailbox (" +
                           mailProgramOf(message.format, keptByThunderbird) + ")\n";
        text += "From: " + mail::oneLine(message.from) + "\n";
        text += "To: " + mail::oneLine(message.to) + "\n";
        text += "Date: " + mail::oneLine(message.dateHeader) + "\n";
        text += "Subject: " + mail::oneLine(message.subject) + "\n";
        // Without a Message-ID, `message.id` still serves as the key in the state below, but the
        // text does not present it as one.
        if (message.hasMessageID()) text += "Message-ID: " + mail::oneLine(message.id) + "\n";
        if (!listed.empty()) {
            std::string names;
            for (const std::string& name : listed) names += (names.empty() ? "" : " | ") + name;
            text += "Attachments: " + mail::oneLine(names) + " (saved next to this file with the same date prefix)\n";
        }
        text += "\n";
        text += body.text;
        if (!body.calendars.empty()) {
            text += "\n\n--- Calendar invitation ---\n";
            for (std::size_t i = 0; i < body.calendars.size(); ++i) text += (i > 0 ? "\n" : "") + body.calendars[i];
        }
        text += "\n";
        // A ".txt" attachment named like the subject may have taken the chosen name meanwhile:
        // the text then gets the next free number instead of stopping the export.
        while (!writeNewFile(to / textName, text)) textName = freeTextName();

        // Set only once the text is written, so each entry made here names a file that was
        // created.
        state.imported[message.id] = textName;
        ++result.messages;
        result.files.push_back(textName);
        if (recorded) recorded(message.id, textName);
    }
    // The hint follows what the caller asked for with `useMail`, not what the fetcher answered.
    if (!result.missingAttachments.empty()) result.note = useMail ? kNoteUseMail : kNoteNoMail;
    return result;
}

}  // namespace zelt::MailImport
