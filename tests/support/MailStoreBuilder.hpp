#pragma once

// Builds the stores of the Linux mail programs for tests: mbox files, Thunderbird profiles
// and Maildir folders.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

struct MboxOptions {
    bool crlf = false;            // every line ends in CR LF instead of LF
    bool quote = true;            // body lines "From ", ">From ", … get one more ">" (mboxrd)
    bool finalLineBreak = true;   // the last message ends with a line break and an empty line
    std::string postmark = "From - Tue Mar  5 10:00:00 2024";
};

// The bytes of an mbox file holding `messages` (each in Internet message format, with any
// line breaks), each after the postmark line and followed by an empty line.
std::string mbox(const std::vector<std::string>& messages, const MboxOptions& options = {});

// A Thunderbird folder ("~/.thunderbird") with one profile in it.
class ThunderbirdBuilder final {
public:
    // Creates `folder` and the profile `name` in it, with a "profiles.ini" naming it (by a
    // relative path) unless `withIni` is false.
    explicit ThunderbirdBuilder(std::filesystem::path folder, std::string name = "q1w2e3r4.default-release",
                                bool withIni = true);

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& profile() const { return profile_; }

    // Writes the mbox file of the mail folder `name` ("Inbox", or "Archives/2024" nested in
    // "Archives.sbd") of an account in `area` ("Mail" or "ImapMail"), and an ".msf" index
    // beside it that is not a mailbox.
    std::filesystem::path mailbox(std::string_view area, std::string_view account, std::string_view name,
                                  std::string_view mboxBytes) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path profile_;
};

// Writes `<maildir>/<part>/<fileName>` (part "cur" or "new") and creates the Maildir's "cur",
// "new" and "tmp".
std::filesystem::path maildirMessage(const std::filesystem::path& maildir, std::string_view part,
                                     std::string_view fileName, std::string_view rfc822);

}  // namespace zelt::test
