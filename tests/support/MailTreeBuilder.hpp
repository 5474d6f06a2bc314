#pragma once

// Builds mail stores for tests: version, account and mailbox folders, ".emlx" message files,
// stored attachments, and simple MIME messages to put in them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImport.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

// A message composed for a test. Without attachments, HTML or calendar it is one text/plain
// entity; otherwise a multipart/mixed one (with a multipart/alternative inside when `html` is set).
struct TestMail {
    struct Attachment {
        std::string name;
        std::string type = "application/pdf";
        std::string bytes;
        bool inlinePart = false;       // "inline" disposition with a Content-ID
        bool nameInContentType = false;  // the name as a "name" parameter instead of "filename"
    };

    std::string from = "MUDr. Eva Horváthová <eva.horvathova@poliklinika.example>";
    std::string to = "Owner <owner@example.com>";
    std::string date = "Tue, 5 Mar 2024 10:00:00 +0100";
    std::string subject = "Výsledky vyšetrenia";
    std::string messageID = "<msg-1@poliklinika.example>";  // empty: no Message-ID header
    std::string extraHeaders;                               // complete lines, each ending in "\n"
    std::string text = "Dobrý deň,\nposielam výsledky z laboratória.\n";
    std::string html;
    std::string calendar;
    std::vector<Attachment> attachments;

    std::string build() const;
};

std::string base64(std::string_view bytes);

class MailTreeBuilder final {
public:
    // `root` becomes the mail root; it is created.
    explicit MailTreeBuilder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The mailbox folder version/account/A.mbox/B.mbox/…, created.
    std::filesystem::path mailbox(std::string_view version, std::string_view account,
                                  const std::vector<std::string>& names) const;

    // Writes `number`.emlx (or `number`.partial.emlx) in `folder` below the mailbox (created).
    std::filesystem::path message(const std::filesystem::path& mailbox, std::string_view number,
                                  std::string_view rfc822, std::string_view folder = "Messages",
                                  bool partial = false) const;

    // A copy of an attachment kept by the mail program: Attachments/<number>/<part>/<name>
    // beside the folder of the message files.
    std::filesystem::path storedAttachment(const std::filesystem::path& mailbox, std::string_view number,
                                           std::string_view name, std::string_view bytes,
                                           std::string_view folder = "Messages") const;

    // The ".emlx" bytes of a message: its length line, the message and a property list.
    static std::string emlx(std::string_view rfc822);

private:
    std::filesystem::path root_;
};

// A test with one mailbox "INBOX" in a fresh mail tree and a "Mail" export folder of a
// Medical folder beside it.
class MailboxTest : public ::testing::Test {
protected:
    TempDir temp;
    MailTreeBuilder tree{temp / "Mail"};
    std::filesystem::path box = tree.mailbox("V10", "ACC", {"INBOX"});
    std::filesystem::path destination = temp / "Medical" / "Mail";
    int next = 1;

    std::filesystem::path add(const TestMail& mail) {
        return tree.message(box, std::to_string(100 + next++), mail.build());
    }
    MailImport::Mailbox mailbox() const { return MailImport::Mailbox{box, "INBOX", "ACC", 0, MailImport::MailboxFormat::emlx}; }
    std::vector<MailImport::Message> scanned(const MailImport::State& state = {}) {
        return MailImport::scan(mailbox(), destination, state).messages;
    }
};

}  // namespace zelt::test
