// Scanning and importing messages of mbox and Maildir mailboxes: the same classification and
// export as for ".emlx" files, identities that stay the same across scans, messages that
// moved between the scan and the import, and messages too large to read.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportJournal.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/LogCapture.hpp"
#include "tests/support/MailStoreBuilder.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/NamedPipe.hpp"
#include "tests/support/TempDir.hpp"

#include <algorithm>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::TempDir;
using zelt::test::TestMail;

namespace {

TestMail medical(const std::string& id, const std::string& subject) {
    TestMail m;
    m.messageID = id.empty() ? "" : "<" + id + ">";
    m.subject = subject;
    m.text = "Dobrý deň,\nvýsledky z laboratória sú v prílohe, kontrola u lekára o týždeň.\n";
    return m;
}

void writeScannedFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Library {
    TempDir temp;
    fs::path medical = temp / "Medical";
    zelt::LibraryPaths paths{medical};
    Library() { fs::create_directories(paths.dataDir()); }
    fs::path mailFolder() const { return medical / "Mail"; }
    std::string text(const std::string& name) const { return zelt::readFile(mailFolder() / name).value_or("<none>"); }
};

Mailbox only(const MailPlaces& places) {
    const auto found = mailboxes(places);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Mailbox{} : found.front();
}

std::map<std::string, Message> byID(const std::vector<Message>& messages) {
    std::map<std::string, Message> out;
    for (const Message& m : messages) out[m.id] = m;
    return out;
}

}  // namespace

TEST(MailStoreScan, ThunderbirdMailboxScansImportsAndIsRecognisedAfterwards) {
    Library library;
    const fs::path folder = library.temp / ".thunderbird";
    zelt::test::ThunderbirdBuilder thunderbird(folder);

    TestMail withPDF = medical("lab@example", "Výsledky krvi");
    withPDF.attachments = {{"výsledky.pdf", "application/pdf", "%PDF-1.4 results"}};
    TestMail fromLines = medical("letter@example", "Prepúšťacia správa");
    fromLines.text = "Dobrý deň, pacient bol prepustený z nemocnice.\r\n\r\nFrom the lab: krv v norme.\r\n>From quoted\r\n";
    TestMail other = medical("shop@example", "Zľava");
    other.text = "Víkendová zľava na topánky.\n";
    zelt::test::MboxOptions crlf;
    crlf.crlf = true;
    thunderbird.mailbox("ImapMail", "imap.example.com", "INBOX",
                        zelt::test::mbox({withPDF.build(), fromLines.build(), medical("", "Recept").build(), other.build()},
                                         crlf));

    const Mailbox inbox = only({library.temp / "nohome", folder});
    ASSERT_EQ(inbox.format, MailboxFormat::mbox);
    const ScanResult scanned = scan(inbox, library.mailFolder(), State{});
    ASSERT_EQ(scanned.messages.size(), 4u);
    EXPECT_TRUE(scanned.passedOver.empty());
    auto messages = byID(scanned.messages);
    EXPECT_EQ(messages.at("shop@example").status, Status::leftOut("no medical terms"));
    EXPECT_EQ(messages.at("lab@example").realAttachments().size(), 1u);
    std::string withoutID;
    for (const auto& [id, m] : messages) {
        if (m.subject == "Recept") withoutID = id;
    }
    ASSERT_TRUE(withoutID.starts_with(inbox.path.string() + "#")) << withoutID;
    EXPECT_EQ(withoutID.size(), inbox.path.string().size() + 17);

    const ImportOutcome outcome = importMessages(scanned.messages, inbox, library.paths, false);
    EXPECT_EQ(outcome.result.messages, 3);
    EXPECT_EQ(outcome.result.attachments, 1);
    EXPECT_EQ(library.text("2024-03-05 - výsledky.pdf"), "%PDF-1.4 results");
    const std::string letter = library.text("2024-03-05 - Prepúšťacia správa.txt");
    EXPECT_NE(letter.find("prepustený z nemocnice.\n\nFrom the lab: krv v norme.\n>From quoted"), std::string::npos) << letter;
    EXPECT_NE(letter.find("Message-ID: letter@example\n"), std::string::npos);
    EXPECT_EQ(library.text("2024-03-05 - Recept.txt").find("Message-ID:"), std::string::npos);
    EXPECT_EQ(outcome.state.lastMailbox, "INBOX");
    EXPECT_EQ(outcome.state, State::load(library.paths));

    for (const Message& m : scan(inbox, library.mailFolder(), outcome.state).messages) {
        if (m.id == "shop@example") continue;
        EXPECT_EQ(m.status.which, Status::Case::imported) << m.subject;
    }
}

TEST(MailStoreScan, IdentitiesWithoutMessageIDStayAcrossScans) {
    Library library;
    const fs::path root = library.temp / "stores";
    const TestMail first = medical("first@example", "Očkovanie");
    const std::string statusUnread = "X-Mozilla-Status: 0000\r\n";
    const std::string statusRead = "X-Mozilla-Status: 0001\r\n";
    const std::string noID = medical("", "Recept na lieky").build();
    const fs::path file = root / "mutt" / "medical";
    writeScannedFile(file, zelt::test::mbox({first.build(), statusUnread + noID}));
    const Mailbox box = only({library.temp.path(), root});
    const auto firstScan = byID(scan(box, library.mailFolder(), State{}).messages);
    ASSERT_EQ(firstScan.size(), 2u);
    const std::string id = firstScan.begin()->first;
    ASSERT_TRUE(id.starts_with(file.string() + "#")) << id;

    // The mail program marks it read in place and the message before it is deleted: the
    // same identity, so an import state that holds it shows it as imported.
    writeScannedFile(file, zelt::test::mbox({statusRead + noID}));
    State state;
    state.imported[id] = "2024-03-05 - Recept na lieky.txt";
    const auto again = scan(only({library.temp.path(), root}), library.mailFolder(), state).messages;
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, id);
    EXPECT_EQ(again[0].status, Status::imported("2024-03-05 - Recept na lieky.txt"));

    // A Maildir message keeps its identity when it moves from "new" to "cur" with flags.
    const fs::path maildir = library.temp / "Maildir";
    const fs::path unseen = zelt::test::maildirMessage(maildir, "new", "1700000001.M1P1.host", noID);
    const MailPlaces places{library.temp / "none", maildir};
    const std::string maildirID = scan(only(places), library.mailFolder(), State{}).messages.at(0).id;
    EXPECT_EQ(maildirID, (maildir / "1700000001.M1P1.host").string());
    fs::rename(unseen, maildir / "cur" / "1700000001.M1P1.host:2,S");
    EXPECT_EQ(scan(only(places), library.mailFolder(), State{}).messages.at(0).id, maildirID);
}

TEST(MailStoreScan, MessagesThatMovedSinceTheScanAreImportedFromWhereTheyAreNow) {
    Library library;
    const fs::path file = library.temp / "stores" / "inbox";
    const std::vector<std::string> three = {medical("a@example", "Alergológia").build(),
                                            medical("", "Výsledky bez identifikátora").build(),
                                            medical("c@example", "Kardiológia").build()};
    writeScannedFile(file, zelt::test::mbox(three));
    const Mailbox box = only({library.temp.path(), file.parent_path()});
    const std::vector<Message> scanned = scan(box, library.mailFolder(), State{}).messages;
    ASSERT_EQ(scanned.size(), 3u);

    // The first message is deleted and the file compacted before the import.
    writeScannedFile(file, zelt::test::mbox({three[1], three[2]}));
    const ImportOutcome outcome = importMessages(scanned, box, library.paths, false);
    EXPECT_EQ(outcome.result.messages, 2);
    EXPECT_NE(library.text("2024-03-05 - Výsledky bez identifikátora.txt").find("Subject: Výsledky bez identifikátora\n"),
              std::string::npos);
    EXPECT_NE(library.text("2024-03-05 - Kardiológia.txt").find("Message-ID: c@example\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(library.mailFolder() / "2024-03-05 - Alergológia.txt"));

    // A Maildir message read in the mail program between the scan and the import.
    const fs::path maildir = library.temp / "Maildir";
    const fs::path unseen = zelt::test::maildirMessage(maildir, "new", "1700000001.M1P1.host", medical("d@example", "Dermatológia").build());
    const Mailbox inbox = only({library.temp / "none", maildir});
    const std::vector<Message> found = scan(inbox, library.mailFolder(), State{}).messages;
    fs::rename(unseen, maildir / "cur" / "1700000001.M1P1.host:2,S");
    EXPECT_EQ(importMessages(found, inbox, library.paths, false).result.messages, 1);
}

TEST(MailStoreScan, MessagesTooLargeToReadArePassedOverWithALine) {
    Library library;
    zelt::test::LogCapture log;
    const fs::path maildir = library.temp / "Maildir";
    const fs::path big = zelt::test::maildirMessage(maildir, "cur", "1.big:2,S", "Subject: big\r\n\r\n");
    fs::resize_file(big, (std::uintmax_t{257} << 20) - 100);  // sparse: nothing is written
    zelt::test::maildirMessage(maildir, "cur", "2.small:2,S", medical("small@example", "Recept").build());

    const ScanResult result = scan(only({library.temp / "none", maildir}), library.mailFolder(), State{});
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].id, "small@example");
    const std::string line = "Passed over message 1 of \u201CInbox\u201D: 257 MB, larger than the limit of 256 MB";
    EXPECT_EQ(result.passedOver, std::vector<std::string>{line});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Mail import: " + line});
}

// A message without a Message-ID is known by its text's day and subject alone. A kill between
// its text and its journal line, or a line that a power cut took, leaves it unrecorded: the
// next scan shows it as imported and records it, so that once the user files the texts away
// the next import does not export it again. A guess where either side has a Message-ID (the
// text of another mailbox's message of that day and subject) is shown but not recorded: it
// would keep a message that was never exported from being imported.
TEST(MailStoreScan, TextsKnownByDayAndSubjectAreRecordedSoFilingThemAwayKeepsThemImported) {
    Library library;
    const fs::path maildir = library.temp / "Maildir";
    zelt::test::maildirMessage(maildir, "cur", "1.a:2,S", medical("", "Recept na lieky").build());
    zelt::test::maildirMessage(maildir, "cur", "2.b:2,S", medical("", "Výsledky krvi").build());
    zelt::test::maildirMessage(maildir, "cur", "3.c:2,S", medical("", "Kardiológia").build());
    zelt::test::maildirMessage(maildir, "cur", "4.d:2,S", medical("kontrola@lab", "Kontrola").build());
    zelt::test::maildirMessage(maildir, "cur", "5.e:2,S", medical("", "Očkovanie").build());
    zelt::test::maildirMessage(maildir, "cur", "6.h:2,S", medical("", "Alergológia").build());
    const Mailbox inbox = only({library.temp / "none", maildir});
    std::map<std::string, Message> bySubject;
    for (const Message& m : scan(inbox, library.mailFolder(), State{}).messages) bySubject[m.subject] = m;
    ASSERT_EQ(bySubject.size(), 6u);

    // Texts of another mailbox's messages with the same days and subjects; the state gives the
    // last one to its own message.
    const fs::path elsewhere = library.temp / "Elsewhere";
    zelt::test::maildirMessage(elsewhere, "cur", "1.f:2,S", medical("", "Kontrola").build());
    zelt::test::maildirMessage(elsewhere, "cur", "2.g:2,S", medical("other@lab", "Očkovanie").build());
    zelt::test::maildirMessage(elsewhere, "cur", "3.i:2,S", medical("", "Alergológia").build());
    const Mailbox other = only({library.temp / "none", elsewhere});
    const std::vector<Message> ofOther = scan(other, library.mailFolder(), State{}).messages;
    State exportedOfOther;
    exportMessages(ofOther, other.name, other.path, library.mailFolder(), exportedOfOther, false);
    const std::pair<std::string, std::string> othersOwn = {ofOther.back().id, "2024-03-05 - Alergológia.txt"};
    ASSERT_EQ(ofOther.back().subject, "Alergológia");
    State::record(library.paths, othersOwn.first, othersOwn.second, other.name);

    // Killed between the text and its line: the export alone writes the text and records nothing.
    State exported;
    exportMessages({bySubject.at("Recept na lieky")}, inbox.name, inbox.path, library.mailFolder(), exported, false);
    // The line of the next one is cut short by a power cut.
    const auto journalLine = [&](const std::string& id, const std::string& textFile) {
        State::record(library.paths, id, textFile, inbox.name);
    };
    exportMessages({bySubject.at("Výsledky krvi")}, inbox.name, inbox.path, library.mailFolder(), exported, false, {},
                   {}, defaultAttachmentFetcher(), journalLine);
    const fs::path journalFile = journal::filePath(library.paths);
    fs::resize_file(journalFile, fs::file_size(journalFile) - 12);
    ASSERT_EQ(State::load(library.paths).imported.size(), 1u);

    // The next scan, as the mail import sheet runs it, records what it shows as imported.
    const ScanResult rerun = scan(inbox, library.mailFolder(), State::load(library.paths));
    recordRecognised(library.paths, rerun.recognised);
    for (const Message& m : rerun.messages) {
        const bool isNew = m.subject == "Kardiológia" || m.subject == "Alergológia";
        EXPECT_EQ(m.status.which, isNew ? Status::Case::new_ : Status::Case::imported) << m.subject;
    }
    const std::map<std::string, std::string> recorded = {
        {bySubject.at("Recept na lieky").id, "2024-03-05 - Recept na lieky.txt"},
        {bySubject.at("Výsledky krvi").id, "2024-03-05 - Výsledky krvi.txt"},
    };
    std::map<std::string, std::string> inState = recorded;
    inState.insert(othersOwn);
    EXPECT_EQ(State::load(library.paths).imported, inState);

    fs::rename(library.mailFolder(), library.temp / "Filed");
    const std::vector<Message> later = scan(inbox, library.mailFolder(), State::load(library.paths)).messages;
    for (const Message& m : later) {
        const auto known = recorded.find(m.id);
        EXPECT_EQ(m.status, known == recorded.end() ? Status::newMessage() : Status::imported(known->second))
            << m.subject;
    }
    const ImportOutcome again = importMessages(later, inbox, library.paths, false);
    EXPECT_EQ(again.result.files, (std::vector<std::string>{"2024-03-05 - Očkovanie.txt", "2024-03-05 - Kontrola.txt",
                                                            "2024-03-05 - Kardiológia.txt",
                                                            "2024-03-05 - Alergológia.txt"}));
}

// Two messages without a Message-ID of one day and subject, and one text of theirs that the
// state does not record: the user imported only the later message, and the import was killed
// between its text and its journal line. The text may be either message's, so the next scan
// shows the first message as imported but records neither: recording the earlier one with the
// later one's text would keep it from ever being exported once the texts are filed away.
TEST(MailStoreScan, ATextThatMayBeEitherOfTwoMessagesIsRecordedForNeither) {
    Library library;
    const fs::path maildir = library.temp / "Maildir";
    TestMail earlier = medical("", "Výsledky krvi");
    earlier.date = "Tue, 5 Mar 2024 08:15:00 +0100";
    TestMail later = earlier;
    later.date = "Tue, 5 Mar 2024 17:40:00 +0100";
    zelt::test::maildirMessage(maildir, "cur", "1.a:2,S", earlier.build());
    zelt::test::maildirMessage(maildir, "cur", "2.b:2,S", later.build());
    const Mailbox inbox = only({library.temp / "none", maildir});
    const std::vector<Message> both = scan(inbox, library.mailFolder(), State{}).messages;
    ASSERT_EQ(both.size(), 2u);
    const auto laterOne =
        std::find_if(both.begin(), both.end(), [&](const Message& m) { return m.dateHeader == later.date; });
    ASSERT_NE(laterOne, both.end());

    // The export alone writes the text and records nothing, as a kill before the journal line.
    State exported;
    exportMessages({*laterOne}, inbox.name, inbox.path, library.mailFolder(), exported, false);

    // The next scan, as the mail import sheet runs it, then an import of what it shows as new.
    const ScanResult rerun = scan(inbox, library.mailFolder(), State::load(library.paths));
    recordRecognised(library.paths, rerun.recognised);
    EXPECT_TRUE(rerun.recognised.empty());
    importMessages(rerun.messages, inbox, library.paths, false);

    // The user files the texts away; the next import exports what no text stands for.
    const fs::path filed = library.temp / "Filed";
    fs::rename(library.mailFolder(), filed);
    importMessages(scan(inbox, library.mailFolder(), State::load(library.paths)).messages, inbox, library.paths, false);

    // Each message is recorded with a text of its own, in the "Mail" folder or filed away.
    const State state = State::load(library.paths);
    const fs::path folders[] = {library.mailFolder(), filed};
    for (const Message& m : both) {
        const auto recorded = state.imported.find(m.id);
        ASSERT_NE(recorded, state.imported.end()) << m.dateHeader;
        const std::string dateLine = "\nDate: " + m.dateHeader + "\n";
        const bool own = std::any_of(std::begin(folders), std::end(folders), [&](const fs::path& folder) {
            return zelt::readFile(folder / recorded->second).value_or("").find(dateLine) != std::string::npos;
        });
        EXPECT_TRUE(own) << m.dateHeader << " is recorded with " << recorded->second << ", not its own text";
    }
}

// The first line of an exported text names the mail program whose store the message came from,
// or says "your mail program" where many programs keep mail alike.
TEST(MailStoreScan, EachTextNamesTheProgramWhoseStoreItCameFrom) {
    Library library;
    const fs::path thunderbirdFolder = library.temp / ".thunderbird";
    const zelt::test::ThunderbirdBuilder thunderbird(thunderbirdFolder);
    thunderbird.mailbox("ImapMail", "imap.example.com", "INBOX",
                        zelt::test::mbox({medical("imap@example", "Alergológia").build()}));
    zelt::test::maildirMessage(thunderbird.profile() / "Mail" / "Local Folders" / "Doctors", "cur", "1.a:2,S",
                               medical("local@example", "Dermatológia").build());
    const fs::path mutt = library.temp / "stores" / "mutt" / "medical";
    writeScannedFile(mutt, zelt::test::mbox({medical("mutt@example", "Kardiológia").build()}));
    const fs::path maildir = library.temp / "Maildir";
    zelt::test::maildirMessage(maildir, "cur", "1.b:2,S", medical("maildir@example", "Neurológia").build());

    const struct {
        MailPlaces places;
        std::string mailboxName;
        std::string firstLine;
    } cases[] = {
        {{library.temp / "none", thunderbirdFolder},
         "INBOX",
         "E-mail from the owner's \"INBOX\" mailbox (Thunderbird)"},
        {{library.temp / "none", thunderbirdFolder},
         "Doctors",
         "E-mail from the owner's \"Doctors\" mailbox (Thunderbird)"},
        {{library.temp / "none", mutt.parent_path()},
         "medical",
         "E-mail from the owner's \"medical\" mailbox (your mail program)"},
        {{library.temp / "none", maildir}, "Inbox", "E-mail from the owner's \"Inbox\" mailbox (your mail program)"},
    };
    for (const auto& c : cases) {
        const std::vector<Mailbox> found = mailboxes(c.places);
        const auto box =
            std::find_if(found.begin(), found.end(), [&](const Mailbox& m) { return m.name == c.mailboxName; });
        ASSERT_NE(box, found.end()) << c.mailboxName;
        State state;
        const ExportResult result = exportMessages(scan(*box, library.mailFolder(), state).messages, box->name,
                                                   box->path, library.mailFolder(), state, false);
        ASSERT_EQ(result.files.size(), 1u) << c.mailboxName;
        const std::string text = library.text(result.files.front());
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    }
}

// Named pipes in mail stores are never waited on: an ".emlx" message that is a pipe when the
// mailbox is scanned, and a Maildir message and an mbox file that became pipes between the scan
// and the import. Each is passed over, and the messages that can be read are imported.
TEST(MailStoreScan, PipesInAStoreArePassedOver) {
    Library library;
    zelt::test::MailTreeBuilder tree(library.temp / "Mail");
    const fs::path box = tree.mailbox("V10", "ACC", {"INBOX"});
    tree.message(box, "1", medical("emlx@example", "Výsledky").build());
    const fs::path emlxPipe = zelt::test::namedPipe(box / "Messages" / "2.emlx");

    const fs::path maildir = library.temp / "Maildir";
    zelt::test::maildirMessage(maildir, "cur", "1.kept:2,S", medical("kept@example", "Recept").build());
    const fs::path gone =
        zelt::test::maildirMessage(maildir, "cur", "2.gone:2,S", medical("gone@example", "Alergológia").build());
    const fs::path mboxFile = library.temp / "stores" / "inbox";
    writeScannedFile(mboxFile, zelt::test::mbox({medical("mbox@example", "Kardiológia").build()}));

    struct Scanned {
        Mailbox box;
        std::vector<Message> messages;
    };
    std::vector<Scanned> scanned;
    const std::vector<fs::path> pipes{emlxPipe, gone, mboxFile};
    const auto scanEach = [&] {
        for (const MailPlaces& places : {MailPlaces{library.temp / "none", tree.root()},
                                         MailPlaces{library.temp / "none", maildir},
                                         MailPlaces{library.temp / "none", mboxFile.parent_path()}}) {
            const Mailbox found = only(places);
            scanned.push_back({found, scan(found, library.mailFolder(), State{}).messages});
        }
    };
    ASSERT_TRUE(zelt::test::endsPromptly(scanEach, pipes)) << "the scan waited on a pipe";
    ASSERT_EQ(scanned.size(), 3u);
    EXPECT_EQ(scanned[0].messages.size(), 1u);
    EXPECT_EQ(scanned[1].messages.size(), 2u);
    EXPECT_EQ(scanned[2].messages.size(), 1u);

    fs::remove(gone);
    zelt::test::namedPipe(gone);
    fs::remove(mboxFile);
    zelt::test::namedPipe(mboxFile);
    std::int64_t imported = 0;
    const auto importEach = [&] {
        for (const Scanned& each : scanned)
            imported += importMessages(each.messages, each.box, library.paths, false).result.messages;
    };
    EXPECT_TRUE(zelt::test::endsPromptly(importEach, pipes)) << "the import waited on a pipe";
    EXPECT_EQ(imported, 2);
    EXPECT_NE(library.text("2024-03-05 - Výsledky.txt"), "<none>");
    EXPECT_NE(library.text("2024-03-05 - Recept.txt"), "<none>");
}
