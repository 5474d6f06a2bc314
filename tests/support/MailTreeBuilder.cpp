/*
 * Composes MIME messages as strings and stores them as ".emlx" files in a tree of mailbox folders.
 * TestMail::build makes the message, with base64 and wrapped encoding its attachments;
 * MailTreeBuilder::message adds the frame from emlx() and writes the file. The path that mailbox()
 * returns is what message() and storedAttachment() build on, and both must get the same `folder`
 * and number for a stored copy to lie beside its message.
 */
#include "tests/support/MailTreeBuilder.hpp"

#include <fstream>
#include <stdexcept>

namespace zelt::test {
namespace fs = std::filesystem;

namespace {

// A failed open leaves the stream in its failed state, so the one check after the write reports
// that too.
void writeMailFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("could not write " + path.string());
}

// Lines hold at most 76 characters, the MIME limit for base64: 100 characters give lines of 76 and
// 24. The last line ends in CR LF too, and empty input gives no line.
std::string wrapped(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    // The casts to unsigned char keep bytes above 0x7F from spreading sign bits over their
    // neighbours.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes may be left over, and '=' fills the group to four characters: "Man" gives
    // "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The head stays open, without its empty line, until the content type is known: textPart brings
// its own for a plain message, the multipart line for the others. The boundaries are fixed, so no
// text, HTML or calendar may hold a line starting with "--MIX" or "--ALT".
std::string TestMail::build() const {
    std::string head = "From: " + from + "\r\nTo: " + to + "\r\nDate: " + date + "\r\nSubject: " + subject + "\r\n";
    if (!messageID.empty()) head += "Message-ID: " + messageID + "\r\n";
    head += extraHeaders;
    head += "MIME-Version: 1.0\r\n";

    const std::string textPart =
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + text;
    if (attachments.empty() && html.empty() && calendar.empty()) return head + textPart;

    std::string body;
    if (!html.empty()) {
        body += "--ALT\r\n" + textPart + "\r\n--ALT\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n--ALT--\r\n";
        // Put in front once the inner parts are complete, so that text and HTML together count as
        // one part of the outer message.
        body = "--MIX\r\nContent-Type: multipart/alternative; boundary=\"ALT\"\r\n\r\n" + body;
    } else {
        body += "--MIX\r\n" + textPart + "\r\n";
    }
    if (!calendar.empty()) {
        body += "--MIX\r\nContent-Type: text/calendar; charset=utf-8; method=REQUEST\r\n\r\n" + calendar + "\r\n";
    }
    for (const Attachment& a : attachments) {
        body += "--MIX\r\nContent-Type: " + a.type;
        if (a.nameInContentType) body += "; name=\"" + a.name + "\"";
        body += "\r\nContent-Transfer-Encoding: base64\r\n";
        if (a.inlinePart) {
            body += "Content-ID: <" + a.name + "@test>\r\nContent-Disposition: inline";
        } else {
            body += "Content-Disposition: attachment";
        }
        if (!a.nameInContentType) body += "; filename=\"" + a.name + "\"";
        // No CR LF is added after the data, as wrapped() already ends its last line and the next
        // boundary must start one.
        body += "\r\n\r\n" + wrapped(base64(a.bytes));
    }
    body += "--MIX--\r\n";
    return head + "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\nThis is a multi-part message.\r\n" + body;
}

MailTreeBuilder::MailTreeBuilder(fs::path root) : root_(std::move(root)) { fs::create_directories(root_); }

fs::path MailTreeBuilder::mailbox(std::string_view version, std::string_view account,
                                  const std::vector<std::string>& names) const {
    fs::path folder = root_ / version / account;
    for (const std::string& name : names) folder /= name + ".mbox";
    fs::create_directories(folder);
    return folder;
}

fs::path MailTreeBuilder::message(const fs::path& mailbox, std::string_view number, std::string_view rfc822,
                                  std::string_view folder, bool partial) const {
    const fs::path path = mailbox / folder / (std::string(number) + (partial ? ".partial.emlx" : ".emlx"));
    writeMailFile(path, emlx(rfc822));
    return path;
}

// The part folder is always "2", so two copies with the same name and number overwrite each other.
// `folder` must not end in a slash: "Data/Messages" leads to Data/Attachments, but
// "Data/Messages/" to Data/Messages/Attachments.
fs::path MailTreeBuilder::storedAttachment(const fs::path& mailbox, std::string_view number, std::string_view name,
                                           std::string_view bytes, std::string_view folder) const {
    const fs::path path = (mailbox / folder).parent_path() / "Attachments" / number / "2" / name;
    writeMailFile(path, bytes);
    return path;
}

// The length counts the bytes of the message alone, not characters, its own line or the property
// list. The list follows without a separator, so the count tells where the message ends: "a: b\n"
// is stored as "5\na: b\n<?xml…".
std::string MailTreeBuilder::emlx(std::string_view rfc822) {
    return std::to_string(rfc822.size()) + "\n" + std::string(rfc822) +
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
}

}  // namespace zelt::test
