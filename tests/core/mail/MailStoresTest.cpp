// The mail stores of the Linux mail programs: listing their mailboxes in the usual places of a
// home folder and under one root, Thunderbird's profiles, and the Maildir layouts.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MaildirStore.hpp"
#include "ZeltCore/mail/ThunderbirdStore.hpp"
#include "tests/support/MailStoreBuilder.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::MailTreeBuilder;
using zelt::test::TempDir;
using zelt::test::TestMail;
using zelt::test::ThunderbirdBuilder;

namespace {

std::string storedMail(const std::string& subject) {
    TestMail m;
    m.subject = subject;
    m.messageID = "<" + subject + "@example>";
    return m.build();
}

const char* formatName(MailboxFormat format) {
    switch (format) {
    case MailboxFormat::emlx: return "emlx";
    case MailboxFormat::mbox: return "mbox";
    case MailboxFormat::maildir: return "maildir";
    }
    return "?";
}

// "name | account | format | count" for each mailbox, in the listed order.
std::vector<std::string> listed(const MailPlaces& places) {
    std::vector<std::string> out;
    for (const Mailbox& m : mailboxes(places)) {
        out.push_back(m.name + " | " + m.account + " | " + formatName(m.format) + " | " + std::to_string(m.messageCount));
    }
    return out;
}

void writeStoreFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A home folder with every program's store in its usual place.
void buildHome(const fs::path& home) {
    MailTreeBuilder emlx(home / "Library" / "Mail");
    emlx.message(emlx.mailbox("V10", "ACC", {"INBOX"}), "1", storedMail("emlx"));

    ThunderbirdBuilder thunderbird(home / ".thunderbird");
    thunderbird.mailbox("Mail", "Local Folders", "Inbox", zelt::test::mbox({storedMail("local-1"), storedMail("local-2")}));
    thunderbird.mailbox("Mail", "Local Folders", "Archives/2024", zelt::test::mbox({storedMail("archived")}));
    thunderbird.mailbox("Mail", "Local Folders", "Trash", "");  // empty: not listed
    writeStoreFile(thunderbird.profile() / "Mail" / "Local Folders" / "msgFilterRules.dat", "version=\"9\"\n");
    // Offline copies of an IMAP account; a message deleted and not yet compacted away.
    thunderbird.mailbox("ImapMail", "imap.example.com", "INBOX",
                        zelt::test::mbox({storedMail("imap-1"), "X-Mozilla-Status: 0009\r\n" + storedMail("imap-deleted"), storedMail("imap-2")}));
    thunderbird.mailbox("ImapMail", "imap.example.com", "INBOX/Doctors", zelt::test::mbox({storedMail("imap-doctors")}));

    const fs::path evolution = home / ".local" / "share" / "evolution" / "mail" / "local";
    zelt::test::maildirMessage(evolution, "cur", "1700000001.M1P1.host:2,S", storedMail("evolution"));
    zelt::test::maildirMessage(evolution / ".Doctors", "new", "1700000002.M2P1.host", storedMail("evolution-doctors"));

    const fs::path maildir = home / "Maildir";
    zelt::test::maildirMessage(maildir, "cur", "1700000003.M3P1.host:2,RS", storedMail("seen"));
    zelt::test::maildirMessage(maildir, "cur", "1700000004.M4P1.host:2,ST", storedMail("trashed"));
    zelt::test::maildirMessage(maildir, "new", "1700000005.M5P1.host", storedMail("unseen"));
    zelt::test::maildirMessage(maildir, "new", ".hidden", storedMail("hidden"));
    zelt::test::maildirMessage(maildir, "tmp", "1700000006.M6P1.host", storedMail("being delivered"));
    zelt::test::maildirMessage(maildir / ".Archive.2024", "cur", "1700000007.M7P1.host:2,S", storedMail("maildir-archived"));

    const fs::path kmail = home / ".local" / "share" / "local-mail";
    zelt::test::maildirMessage(kmail / "inbox", "cur", "1700000008.R1.host:2,S", storedMail("kmail"));
    zelt::test::maildirMessage(kmail / ".inbox.directory" / "Lekári", "new", "1700000009.R2.host", storedMail("kmail-lekari"));
    fs::create_directories(kmail / "outbox" / "cur");  // empty: not listed
}

}  // namespace

TEST(MailStores, MailboxesInTheUsualPlacesOfAHome) {
    TempDir temp;
    const fs::path home = temp / "home";
    buildHome(home);

    // Equal names keep the order of the places: the copied mail folder, Thunderbird,
    // Evolution, ~/Maildir, KMail.
    EXPECT_EQ(listed({home, std::nullopt}), (std::vector<std::string>{
                                               "Archive/2024 | Maildir | maildir | 1",
                                               "Archives/2024 | Local Folders | mbox | 1",
                                               "Doctors | Evolution | maildir | 1",
                                               "INBOX | ACC | emlx | 1",
                                               "Inbox | Local Folders | mbox | 2",
                                               "INBOX | imap.example.com | mbox | 2",
                                               "Inbox | Evolution | maildir | 1",
                                               "Inbox | Maildir | maildir | 2",
                                               "inbox | KMail | maildir | 1",
                                               "INBOX/Doctors | imap.example.com | mbox | 1",
                                               "inbox/Lekári | KMail | maildir | 1",
                                           }));
    const auto boxes = mailboxes({home, std::nullopt});
    EXPECT_EQ(boxes[4].path, home / ".thunderbird" / "q1w2e3r4.default-release" / "Mail" / "Local Folders" / "Inbox");
    EXPECT_EQ(boxes[7].path, home / "Maildir");
    EXPECT_TRUE(canReadMail({home, std::nullopt}));
}

TEST(MailStores, EveryLayoutUnderOneRoot) {
    TempDir temp;
    const fs::path root = temp / "stores";
    buildHome(root);
    // mutt's folder of mbox files and a downloaded archive, found only under a root.
    writeStoreFile(root / "mail-archive" / "inbox", zelt::test::mbox({storedMail("mutt-1"), storedMail("mutt-2")}));
    writeStoreFile(root / "mail-archive" / "Takeout.mbox", zelt::test::mbox({storedMail("takeout")}));
    writeStoreFile(root / "mail-archive" / "notes.txt", "From my notes\n");
    writeStoreFile(root / "mail-archive" / "empty", "");

    // The home's places are not read; each folder under the root is taken for what it holds,
    // and a Maildir store outside its usual place is named by its folder.
    EXPECT_EQ(listed({temp / "elsewhere", root}), (std::vector<std::string>{
                                                      "Archive/2024 | Maildir | maildir | 1",
                                                      "Archives/2024 | Local Folders | mbox | 1",
                                                      "Doctors | local | maildir | 1",
                                                      "Inbox | local | maildir | 1",
                                                      "inbox | local-mail | maildir | 1",
                                                      "Inbox | Local Folders | mbox | 2",
                                                      "INBOX | imap.example.com | mbox | 2",
                                                      "INBOX | ACC | emlx | 1",
                                                      "Inbox | Maildir | maildir | 2",
                                                      "inbox | mail-archive | mbox | 2",
                                                      "INBOX/Doctors | imap.example.com | mbox | 1",
                                                      "inbox/Lekári | local-mail | maildir | 1",
                                                      "Takeout | mail-archive | mbox | 1",
                                                  }));
}

// Thunderbird's mailboxes are known as its own, also where the root names a folder inside a
// profile; an mbox file anywhere else is any program's.
TEST(MailStores, WhichMailboxesThunderbirdKeeps) {
    TempDir temp;
    const fs::path root = temp / "stores";
    ThunderbirdBuilder thunderbird(root / ".thunderbird");
    thunderbird.mailbox("Mail", "Local Folders", "Inbox", zelt::test::mbox({storedMail("local-1")}));
    writeStoreFile(root / "mail-archive" / "inbox", zelt::test::mbox({storedMail("mutt-1")}));
    std::map<std::string, bool> kept;
    for (const Mailbox& box : mailboxes({temp / "elsewhere", root}))
        kept[box.path.lexically_relative(root)] = box.thunderbird;
    const fs::path inbox =
        fs::path(".thunderbird") / thunderbird.profile().filename() / "Mail" / "Local Folders" / "Inbox";
    EXPECT_EQ(kept, (std::map<std::string, bool>{{inbox.string(), true}, {"mail-archive/inbox", false}}));
    const std::vector<Mailbox> inside =
        mailboxes({temp / "elsewhere", thunderbird.profile() / "Mail" / "Local Folders"});
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_TRUE(inside[0].thunderbird);
}

TEST(MailStores, ThunderbirdProfiles) {
    TempDir temp;
    // profiles.ini names a relative profile and one elsewhere by its absolute path.
    ThunderbirdBuilder first(temp / "tb");
    const fs::path elsewhere = temp / "other" / "work";
    fs::create_directories(elsewhere / "ImapMail");
    writeStoreFile(temp / "tb" / "profiles.ini", "[Profile1]\nName=work\nIsRelative=0\nPath=" + elsewhere.string() +
                                               "\n\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=q1w2e3r4.default-release\r\n"
                                               "[Install1]\nDefault=gone\n[Profile2]\nPath=gone.default\n");
    EXPECT_EQ(thunderbird::profiles(temp / "tb"), (std::vector<fs::path>{elsewhere, first.profile()}));

    // Without profiles.ini, or when it names none that exists: the folders holding mail.
    ThunderbirdBuilder bare(temp / "bare", "b.default", false);
    fs::create_directories(temp / "bare" / "a.old" / "Mail");
    fs::create_directories(temp / "bare" / "Crash Reports");
    EXPECT_EQ(thunderbird::profiles(temp / "bare"), (std::vector<fs::path>{temp / "bare" / "a.old", bare.profile()}));
    writeStoreFile(temp / "bare" / "profiles.ini", "[Profile0]\nPath=missing\n");
    EXPECT_EQ(thunderbird::profiles(temp / "bare").size(), 2u);
    EXPECT_TRUE(thunderbird::profiles(temp / "none").empty());

    // Among other folders only a folder that is surely a profile counts as one: a "Mail"
    // folder alone (like a copied mail folder's) does not.
    fs::create_directories(temp / "lib" / "Mail" / "V10");
    EXPECT_FALSE(thunderbird::isProfile(temp / "lib"));
    EXPECT_TRUE(thunderbird::isProfile(first.profile()));
    EXPECT_TRUE(thunderbird::isProfile(elsewhere));
}

TEST(MailStores, MaildirNamesFlagsAndRenamedFiles) {
    TempDir temp;
    const fs::path box = temp / "Maildir";
    const fs::path seen = zelt::test::maildirMessage(box, "cur", "1700000003.M3P1.host:2,FS", storedMail("a"));
    zelt::test::maildirMessage(box, "cur", "1700000004.M4P1.host:2,T", storedMail("trashed"));
    const fs::path unseen = zelt::test::maildirMessage(box, "new", "1700000005.M5P1.host", storedMail("b"));
    zelt::test::maildirMessage(box, "tmp", "1700000006.M6P1.host", storedMail("c"));
    EXPECT_EQ(maildir::messageFiles(box), (std::vector<fs::path>{seen, unseen}));
    EXPECT_EQ(maildir::uniqueName(seen), "1700000003.M3P1.host");
    EXPECT_EQ(maildir::uniqueName(unseen), "1700000005.M5P1.host");

    // Read in the mail program: moved to "cur" with the seen flag.
    const fs::path moved = box / "cur" / "1700000005.M5P1.host:2,S";
    fs::rename(unseen, moved);
    EXPECT_EQ(maildir::locate(unseen), moved);
    EXPECT_EQ(maildir::locate(seen), seen);
    fs::remove(moved);
    EXPECT_FALSE(maildir::locate(unseen));
}
