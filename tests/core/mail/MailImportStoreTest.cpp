/*
 * Checks how mail on disk is found and read, from the folders searched down to the text of one
 * message. The tests on folders build a small tree in a temporary folder and pass it to the store
 * as a root, so that the home folder's own mail plays no part. Mailboxes are listed first, then
 * the message files of one mailbox; a file is read into a parsed message by its leading byte
 * count, and body text and calendars are taken from such a message. Addresses and days are checked
 * on plain header strings.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportStore.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>

namespace fs = std::filesystem;
using namespace zelt;
using zelt::test::MailTreeBuilder;
using zelt::test::TempDir;
using zelt::test::TestMail;

namespace {

// Only `root` is read, as when "Zelt_MAIL_ROOT" names it.
MailImport::MailPlaces rootedAt(const fs::path& root) { return {root / "no-home", root}; }

// Writes in binary, so that line ends and the byte count in front of a message reach the reader
// exactly as given. A file already at the path is replaced.
void writeRaw(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(MailStore, PlacesFromTheEnvironmentAndAccess) {
    TempDir temp;
    {
        zelt::test::ScopedEnvironment environment;
        environment.set("HOME", (temp / "home").string());
        environment.set("Zelt_MAIL_ROOT", "");
        const MailImport::MailPlaces places = MailImport::MailPlaces::fromEnvironment();
        EXPECT_EQ(places, (MailImport::MailPlaces{temp / "home", std::nullopt}));
        // Without a root the folders are derived from the home folder, and this one has to come
        // first in the list.
        EXPECT_EQ(places.folders().front().folder, temp / "home" / "Library" / "Mail");
        // None of the usual places exists yet.
        EXPECT_FALSE(MailImport::canReadMail(places));
        // One of the usual places is enough, even with no message in it: access depends on the
        // folder, not on its content.
        fs::create_directories(temp / "home" / "Maildir");
        EXPECT_TRUE(MailImport::canReadMail(places));

        // A relative root is made absolute: identities of messages are paths.
        environment.set("Zelt_MAIL_ROOT", "stores");
        EXPECT_EQ(MailImport::MailPlaces::fromEnvironment().root, fs::current_path() / "stores");
        // A root replaces the places under the home folder instead of adding to them, hence one
        // folder although HOME is still set.
        EXPECT_EQ(MailImport::MailPlaces::fromEnvironment().folders().size(), 1u);
    }
    // A root that does not exist gives a plain false and an empty list, not an exception.
    EXPECT_FALSE(MailImport::canReadMail(rootedAt(temp / "missing")));
    EXPECT_TRUE(MailImport::mailboxes(rootedAt(temp / "missing")).empty());
    EXPECT_TRUE(MailImport::canReadMail(rootedAt(temp.path())));
}

TEST(MailStore, MailboxesOfVersionsAccountsAndNesting) {
    TempDir temp;
    MailTreeBuilder tree(temp / "Mail");
    const std::string mail = TestMail{}.build();

    // The inbox of two version folders is listed twice.
    tree.message(tree.mailbox("V9", "ACCOUNT-LONG-NAME", {"INBOX"}), "1", mail);
    tree.message(tree.mailbox("V10", "ACCOUNT-LONG-NAME", {"INBOX"}), "1", mail);
    // Not searched: a lower-case version folder and "MailData".
    tree.message(tree.mailbox("v8", "ACC", {"Hidden"}), "1", mail);
    tree.message(tree.mailbox("V10", "MailData", {"Internal"}), "1", mail);
    // A holds one file of its own; B nested in A holds two.
    const fs::path a = tree.mailbox("V10", "ACC2", {"Archive"});
    tree.message(a, "5", mail);
    const fs::path b = tree.mailbox("V10", "ACC2", {"Archive", "Doctors"});
    tree.message(b, "6", mail);
    // Messages lie at different depths inside a mailbox; this one counts for B just like the one
    // in the default folder.
    tree.message(b, "7", mail, "Data/1/Messages");
    // Files only below "Attachments" and below a nested mailbox: "Empty" is not listed, its child is.
    const fs::path empty = tree.mailbox("V10", "ACC2", {"Empty"});
    tree.message(empty, "8", mail, "Attachments/8");
    tree.message(tree.mailbox("V10", "ACC2", {"Empty", "child"}), "9", mail);
    // A chain of seven nested mailboxes: the seventh is not found.
    std::vector<std::string> chain;
    for (int i = 1; i <= 7; ++i) {
        chain.push_back("L" + std::to_string(i));
        // Each level gets a message of its own, since a mailbox without one is not listed. Depth
        // is then the only reason for L7 to be absent from the names.
        tree.message(tree.mailbox("V10", "ACC3", chain), "1", mail);
    }

    std::vector<std::string> names;
    for (const MailImport::Mailbox& mailbox : MailImport::mailboxes(rootedAt(tree.root()))) names.push_back(mailbox.name);
    const std::vector<std::string> expected = {
        "Archive", "Archive/Doctors", "Empty/child", "INBOX", "INBOX", "L1", "L1/L2", "L1/L2/L3",
        "L1/L2/L3/L4", "L1/L2/L3/L4/L5", "L1/L2/L3/L4/L5/L6",
    };
    EXPECT_EQ(names, expected);

    // The indexes below follow the sorted order checked above: 0 is "Archive", 1 is
    // "Archive/Doctors" and 3 is the first of the two inboxes.
    const auto mailboxes = MailImport::mailboxes(rootedAt(tree.root()));
    const auto archive = mailboxes[0];
    EXPECT_EQ(archive.path, a);
    EXPECT_EQ(archive.account, "ACC2");
    // Files of a nested mailbox are not added to its parent: "Archive" counts 1 while
    // "Archive/Doctors" below it counts 2.
    EXPECT_EQ(archive.messageCount, 1);
    EXPECT_EQ(archive.id(), a.string());
    EXPECT_EQ(mailboxes[1].messageCount, 2);
    // The account is cut to its first eight characters, so "ACCOUNT-LONG-NAME" becomes "ACCOUNT-"
    // and the shorter "ACC2" above stays whole.
    EXPECT_EQ(mailboxes[3].account, "ACCOUNT-");
}

// Plain byte order would put the capitals first: "Banka", "Zdravie", "archív", "inbox".
TEST(MailStore, MailboxNamesSortCaseInsensitively) {
    TempDir temp;
    MailTreeBuilder tree(temp / "Mail");
    for (const char* name : {"inbox", "Zdravie", "archív", "Banka"}) {
        tree.message(tree.mailbox("V10", "ACC", {name}), "1", TestMail{}.build());
    }
    std::vector<std::string> names;
    for (const auto& mailbox : MailImport::mailboxes(rootedAt(tree.root()))) names.push_back(mailbox.name);
    EXPECT_EQ(names, (std::vector<std::string>{"archív", "Banka", "inbox", "Zdravie"}));
}

TEST(MailStore, MessageFilesDepthAndOrder) {
    TempDir temp;
    MailTreeBuilder tree(temp / "Mail");
    const fs::path box = tree.mailbox("V10", "ACC", {"INBOX"});
    const std::string mail = TestMail{}.build();
    tree.message(box, "9", mail);
    tree.message(box, "10", mail);
    tree.message(box, "11", mail, "Messages", true);
    tree.message(box, "12", mail, "Attachments");
    tree.message(tree.mailbox("V10", "ACC", {"INBOX", "Sub"}), "13", mail);
    // Builds "d1/d2/.../d11". A file eleven folders below the mailbox is still found, and one a
    // folder deeper, in "d12", is not.
    std::string eleven = "d1";
    for (int i = 2; i <= 11; ++i) eleven += "/d" + std::to_string(i);
    tree.message(box, "20", mail, eleven);
    tree.message(box, "21", mail, eleven + "/d12");

    std::vector<std::string> names;
    for (const fs::path& file : MailImport::messageFiles(box)) names.push_back(fs::relative(file, box).string());
    // Paths sort as text, not by message number, so 10 comes before 9. Capitals come before small
    // letters here, which puts "Messages" ahead of "d1", unlike the order of mailbox names.
    EXPECT_EQ(names, (std::vector<std::string>{"Messages/10.emlx", "Messages/11.partial.emlx", "Messages/9.emlx",
                                               eleven + "/20.emlx"}));
    EXPECT_TRUE(MailImport::messageFiles(temp / "nowhere").empty());

    // A symbolic link back up the tree is no folder of the mailbox: its files are not found
    // again under every level of the loop.
    const fs::path looped = tree.mailbox("V10", "ACC", {"Looped"});
    tree.message(looped, "1", mail);
    fs::create_directory_symlink(looped, looped / "Messages" / "again");
    EXPECT_EQ(MailImport::messageFiles(looped), std::vector<fs::path>{looped / "Messages" / "1.emlx"});
}

TEST(MailStore, ReadingMessageFiles) {
    TempDir temp;
    // The message is 16 bytes long: 10 for the header line, 2 line ends and 4 for the body. A
    // count of 14 therefore cuts the body to "bo", and 100 stops at the end of the file.
    const std::string message = "Subject: s\n\nbody";
    const struct {
        std::string file;
        // No value means the file is refused. Spaces, tabs and a plus sign around the count are
        // accepted; a carriage return, a minus sign, a letter, a missing count or a missing line
        // end is not.
        std::optional<std::string> body;
    } cases[] = {
        {std::to_string(message.size()) + "\n" + message + "<plist/>", "body"},
        {"  " + std::to_string(message.size()) + "\t\n" + message, "body"},
        {"+" + std::to_string(message.size()) + "\n" + message, "body"},
        {"14\n" + message, "bo"},
        {"100\n" + message, "body"},
        {std::to_string(message.size()) + "\r\n" + message, std::nullopt},
        {"-5\n" + message, std::nullopt},
        {"12a\n" + message, std::nullopt},
        {"\n" + message, std::nullopt},
        {"17", std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path path = temp / (std::to_string(++n) + ".emlx");
        writeRaw(path, c.file);
        const auto parsed = MailImport::read(path);
        // Stops the test on a mismatch, so the expected body is only dereferenced below when there
        // is one.
        ASSERT_EQ(parsed.has_value(), c.body.has_value()) << c.file;
        if (parsed) {
            EXPECT_EQ(parsed->body(), *c.body) << c.file;
        }
    }
    // A count of zero is valid and gives a message without headers, which differs from a file that
    // is refused.
    writeRaw(temp / "zero.emlx", "0\nSubject: s\n\nbody");
    const auto zero = MailImport::read(temp / "zero.emlx");
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->headers().empty());
    EXPECT_FALSE(MailImport::read(temp / "absent.emlx"));
}

// With several bracketed addresses the last one wins, and brackets in the wrong order leave the
// whole text as the address. The day is not checked against the calendar, so 31 February stays
// "2021-02-31"; a header that cannot be read gives zeros in the same format.
TEST(MailStore, AddressAndDay) {
    const struct {
        const char* text;
        const char* address;
    } addresses[] = {
        {"Eva Horváthová <Eva.Horvathova@Poliklinika.SK>", "eva.horvathova@poliklinika.sk"},
        {"  Lab@Example.COM \t", "lab@example.com"},
        {"a <x@y>, b <Second@Z>", "second@z"},
        {"Nobody <>", ""},
        {"> odd <", "> odd <"},
    };
    for (const auto& c : addresses) EXPECT_EQ(MailImport::address(c.text), c.address) << c.text;

    const struct {
        const char* header;
        const char* day;
    } days[] = {
        {"Tue, 5 Mar 2024 10:00:00 +0100", "2024-03-05"},
        {"Sunday, 31 February 2021 08:00", "2021-02-31"},
        {"15  Jan   1999", "1999-01-15"},
        {"5 MARCH 2024", "0000-00-00"},
        {"2024-03-05", "0000-00-00"},
        {"Mar 5 2024", "0000-00-00"},
        {"", "0000-00-00"},
        {"1 Foo 2024", "0000-00-00"},
    };
    for (const auto& c : days) EXPECT_EQ(MailImport::day(c.header), c.day) << c.header;
}

// Plain text is preferred over HTML, with its line ends turned into "\n" and the last one dropped.
TEST(MailStore, ReadableBody) {
    TestMail both;
    both.text = "Plain text\r\nsecond line\r\n";
    both.html = "<p>HTML</p>";
    EXPECT_EQ(MailImport::bodyText(MIMEPart(both.build())).text, "Plain text\nsecond line");

    // A plain part holding only white space does not count as text, so the HTML part is used
    // instead.
    TestMail emptyPlain = both;
    emptyPlain.text = " \r\n";
    EXPECT_EQ(MailImport::bodyText(MIMEPart(emptyPlain.build())).text, "HTML");

    // Neighbouring blocks must end up on separate lines, or their words would run together as
    // "LenHTML".
    const MIMEPart htmlOnly("Content-Type: text/html\n\n<div>Len</div><div>HTML</div>");
    EXPECT_EQ(MailImport::bodyText(htmlOnly).text, "Len\nHTML");

    // An attached text file is not taken for the body even though its type is text/plain, and the
    // calendar is returned apart from the text.
    TestMail withFiles;
    withFiles.text = "";
    withFiles.attachments = {{"notes.txt", "text/plain", "attached text"}};
    withFiles.calendar = "BEGIN:VCALENDAR\r\nSUMMARY:Kontrola\r\nEND:VCALENDAR";
    const MailImport::BodyText body = MailImport::bodyText(MIMEPart(withFiles.build()));
    EXPECT_EQ(body.text, "");
    ASSERT_EQ(body.calendars.size(), 1u);
    EXPECT_NE(body.calendars[0].find("SUMMARY:Kontrola"), std::string::npos);

    // An invitation attached as an ".ics" file counts as a calendar too.
    TestMail invite;
    // The declared type says nothing of a calendar and the ending is in capitals, so the file name
    // has to be matched without regard to case.
    invite.attachments = {{"Pozvanka.ICS", "application/octet-stream", "BEGIN:VCALENDAR"}};
    EXPECT_EQ(MailImport::bodyText(MIMEPart(invite.build())).calendars,
              (std::vector<std::string>{"BEGIN:VCALENDAR"}));
}
