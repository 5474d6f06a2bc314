/*
 * Assembles mbox text in memory and lays mail files out on disk in the folder shapes that
 * Thunderbird and Maildir use. mbox() only returns bytes; ThunderbirdBuilder::mailbox writes such
 * bytes under the profile that its constructor made. Mail files go through writeIn, which creates
 * missing folders on the way.
 */
#include "tests/support/MailStoreBuilder.hpp"

#include "tests/support/DocumentFixtures.hpp"

namespace zelt::test {
namespace fs = std::filesystem;

namespace {

void writeIn(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    writeBytes(path, bytes);
}

// Skips leading '>' marks before looking for "From ", so a line already quoted gets one more mark:
// ">From me" becomes ">>From me". "From: me" stays as it is, because the space must follow the
// word at once.
bool needsQuote(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == '>') ++i;
    return line.substr(i).starts_with("From ");
}

}  // namespace

std::string mbox(const std::vector<std::string>& messages, const MboxOptions& options) {
    const std::string lineBreak = options.crlf ? "\r\n" : "\n";
    std::string out;
    for (std::size_t m = 0; m < messages.size(); ++m) {
        out += options.postmark + lineBreak;
        // Split at LF, taking off the CR of CR LF, then write the lines back with the file's breaks.
        const std::string& text = messages[m];
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            const bool last = end == std::string::npos;
            std::string_view line(text.data() + start, (last ? text.size() : end) - start);
            // A CR goes only when an LF followed it; one that ends a text without a final LF is
            // kept as content.
            if (!last && line.ends_with('\r')) line.remove_suffix(1);
            if (options.quote && needsQuote(line)) out += '>';
            out += line;
            // A text that lacks its final LF still gets a break when another message follows, as
            // the next postmark must start a line.
            if (!last || (m + 1 < messages.size() || options.finalLineBreak)) out += lineBreak;
            start = last ? text.size() : end + 1;
        }
        if (m + 1 < messages.size() || options.finalLineBreak) out += lineBreak;
    }
    return out;
}

ThunderbirdBuilder::ThunderbirdBuilder(fs::path folder, std::string name, bool withIni)
    : folder_(std::move(folder)), profile_(folder_ / name) {
    fs::create_directories(profile_ / "Mail" / "Local Folders");
    writeIn(profile_ / "prefs.js", "// Mozilla User Preferences\n");
    if (withIni) {
        writeIn(folder_ / "profiles.ini", "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default-release\n"
                                             "IsRelative=1\nPath=" + name + "\nDefault=1\n\n[Install4F96D1932A9F858E]\n"
                                             "Default=" + name + "\nLocked=1\n");
    }
}

fs::path ThunderbirdBuilder::mailbox(std::string_view area, std::string_view account, std::string_view name,
                                     std::string_view mboxBytes) const {
    fs::path path = profile_ / area / account;
    std::string_view rest = name;
    for (std::size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        // "Archives/2024" becomes Archives.sbd/2024: a name before a slash turns into a folder,
        // the last one names the file.
        path /= std::string(rest.substr(0, slash)) + ".sbd";
        rest.remove_prefix(slash + 1);
    }
    path /= std::string(rest);
    writeIn(path, mboxBytes);
    // Appended to the whole name instead of replacing an extension: "a.b" gives "a.b.msf".
    writeIn(fs::path(path.string() + ".msf"), "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n");
    return path;
}

fs::path maildirMessage(const fs::path& maildir, std::string_view part, std::string_view fileName,
                        std::string_view rfc822) {
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(maildir / sub);
    const fs::path path = maildir / part / fileName;
    writeIn(path, rfc822);
    return path;
}

}  // namespace zelt::test
