/*
 * Checks how scanned messages are written out as text files with their attachments beside them. A
 * test builds mails with TestMail, puts them into the fixture's mailbox with add, lists them with
 * scanned and hands the list to exportMessages, then compares the returned counts, names and note
 * with what lies in the destination folder. The State passed in links the steps: the export adds
 * the id and text name of a saved message to it, and a later scan given that state reports the
 * message as imported. The file name rule is tested by itself, without a mailbox.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::MailTreeBuilder;
using zelt::test::TempDir;
using zelt::test::TestMail;

namespace {

// Stands in for the mail program: counts requests and optionally saves the file.
class FakeFetcher final : public AttachmentFetcher {
public:
    // While false, fetch reports failure and leaves no file behind.
    bool save = false;
    // Kept in call order as id, mailbox and attachment joined by bars. A request is added before
    // its outcome is decided, so a failed one counts too.
    std::vector<std::string> requests;

    bool fetch(const std::string& messageID, const std::string& mailboxName, const std::string& attachment,
               const fs::path& destination) override {
        requests.push_back(messageID + "|" + mailboxName + "|" + attachment);
        if (save) std::ofstream(destination, std::ios::binary) << "fetched";
        return save;
    }
};

class Export : public zelt::test::MailboxTest {
protected:
    std::string read(const std::string& name) const { return zelt::readFile(destination / name).value_or("<none>"); }
};

}  // namespace

TEST(MailFileSafe, Names) {
    // In these cases a run of forbidden or control characters becomes one space, while spaces
    // already there stay: the colon in the first case ends up beside an existing space, which
    // gives two. The ends are trimmed after the cut as well, so "abc def" cut to 4 is "abc " and
    // comes out as "abc". A name with nothing left becomes "message". The NUL case passes its
    // length, because a string built from the pointer alone would end at the NUL.
    const struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"Výsledky: krv/moč", 70, "Výsledky  krv moč"},
        {"  a\t\r\n*?b  ", 70, "a b"},
        {"/:*?\"<>|", 70, "message"},
        {"", 70, "message"},
        {std::string(200, 'x'), 70, std::string(70, 'x')},
        {"abc def", 4, "abc"},
        {std::string("nul\0byte", 8), 70, "nul byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileSafe(c.text, c.limit), c.expected) << c.text;

    // Long names in a many-byte script are cut to whole characters within 200 bytes.
    std::string many;
    for (int i = 0; i < 120; ++i) many += "ž";
    // 120 letters of 2 bytes make 240 bytes: the character limit lets them through, and the byte
    // limit cuts them to 100 letters.
    EXPECT_EQ(fileSafe(many, 120).size(), 200u);
    std::string zalgo = "a";
    for (int i = 0; i < 150; ++i) zalgo += "\xCC\x81";  // one character of 301 bytes
    const std::string cut = fileSafe(zalgo + " tail", 120);
    // The first character alone is longer than 200 bytes, so no cut after a whole character fits.
    // The test therefore asks for the size limit and valid UTF-8, not for a particular result.
    EXPECT_LE(cut.size(), 200u);
    EXPECT_TRUE(zelt::text::isValidUTF8(cut));
}

TEST_F(Export, TextFileLayoutAndState) {
    TestMail m;
    // The image of 500 bytes is left out of the export, so one attachment is expected below, not
    // two.
    m.attachments = {{"Výsledky 10:30.pdf", "application/pdf", "%PDF-1.4 one"},
                     {"logo.png", "image/png", std::string(500, 'l')}};
    m.calendar = "BEGIN:VCALENDAR\r\nSUMMARY:Kontrola\r\nEND:VCALENDAR";
    add(m);
    State state;
    std::vector<zelt::ProgressStep> progress;
    const ExportResult result = exportMessages(scanned(), "INBOX", box, destination, state, false,
                                               [&](const zelt::ProgressStep& step) { progress.push_back(step); });

    // The day comes from the Date header. A colon in an attachment's name becomes a dash, while
    // fileSafe turns one in a subject into a space.
    const std::string attachmentName = "2024-03-05 - Výsledky 10-30.pdf";
    const std::string textName = "2024-03-05 - Výsledky vyšetrenia.txt";
    EXPECT_EQ(result.messages, 1);
    EXPECT_EQ(result.attachments, 1);
    EXPECT_EQ(result.files, (std::vector<std::string>{attachmentName, textName}));
    EXPECT_TRUE(result.missingAttachments.empty());
    EXPECT_EQ(result.note, std::nullopt);
    EXPECT_EQ(progress, (std::vector<zelt::ProgressStep>{{0, 1, "Saving Výsledky vyšetrenia"}}));
    EXPECT_EQ(state.imported, (std::map<std::string, std::string>{{"msg-1@poliklinika.example", textName}}));
    EXPECT_EQ(read(attachmentName), "%PDF-1.4 one");
    // An empty line separates the headers from the body. The Attachments line keeps the original
    // name with its colon, not the name on disk. The calendar's CRLF line ends stay as they came,
    // while the lines the export writes itself end in LF.
    EXPECT_EQ(read(textName),
              "E-mail from the owner's \"INBOX\" mailbox (Apple Mail)\n"
              "From: MUDr. Eva Horváthová <eva.horvathova@poliklinika.example>\n"
              "To: Owner <owner@example.com>\n"
              "Date: Tue, 5 Mar 2024 10:00:00 +0100\n"
              "Subject: Výsledky vyšetrenia\n"
              "Message-ID: msg-1@poliklinika.example\n"
              "Attachments: Výsledky 10:30.pdf (saved next to this file with the same date prefix)\n"
              "\n"
              "Dobrý deň,\nposielam výsledky z laboratória.\n"
              "\n"
              "--- Calendar invitation ---\n"
              "BEGIN:VCALENDAR\r\nSUMMARY:Kontrola\r\nEND:VCALENDAR\n");

    // Scanning again finds it imported; exporting again changes nothing.
    const std::vector<Message> again = scanned(state);
    EXPECT_EQ(again[0].status, Status::imported(textName));
    State copy = state;
    EXPECT_EQ(exportMessages(again, "INBOX", box, destination, copy, false).messages, 0);
}

// The import writes a message's journal line when `recorded` is called: by then its text must
// be whole on disk, or a kill between the two would leave a line naming a text that is not there.
TEST_F(Export, EachTextIsWholeOnDiskWhenItIsRecorded) {
    TestMail first;
    first.messageID = "<first@lab>";
    first.subject = "Výsledky krvi";
    first.attachments = {{"krv.pdf", "application/pdf", "%PDF blood"}};
    TestMail second;
    second.messageID = "<second@lab>";
    second.subject = "Výsledky moču";
    add(first);
    add(second);
    State state;
    std::map<std::string, std::string> onDisk;
    const auto recorded = [&](const std::string& id, const std::string& textFile) { onDisk[id] = read(textFile); };
    const ExportResult result = exportMessages(scanned(), "INBOX", box, destination, state, false, {}, {},
                                               defaultAttachmentFetcher(), recorded);
    ASSERT_EQ(result.messages, 2);
    ASSERT_EQ(onDisk.size(), 2u);
    for (const auto& [id, textFile] : state.imported) {
        EXPECT_NE(onDisk.at(id).find("Message-ID: " + id + "\n"), std::string::npos) << onDisk.at(id);
        EXPECT_EQ(onDisk.at(id), read(textFile));
    }
}

TEST_F(Export, SameDaySubjectsAndAttachmentNames) {
    TestMail first;
    first.attachments = {{"report.pdf", "application/pdf", "same bytes"}, {"scan.pdf", "application/pdf", "first scan"}};
    TestMail second = first;
    second.messageID = "<msg-2@x>";
    second.attachments = {{"report.pdf", "application/pdf", "same bytes"}, {"scan.pdf", "application/pdf", "other scan"}};
    add(first);
    add(second);
    State state;
    const ExportResult result = exportMessages(scanned(), "Archive/Doctors", box, destination, state, false);

    EXPECT_EQ(result.messages, 2);
    // Four attachments make three files: report.pdf has the same bytes in both messages and is
    // stored once, while the two scan.pdf differ and the second gets a number.
    EXPECT_EQ(result.attachments, 3);
    EXPECT_EQ(read("2024-03-05 - scan (2).pdf"), "other scan");
    EXPECT_TRUE(fs::exists(destination / "2024-03-05 - Výsledky vyšetrenia (2).txt"));
    const auto secondText = envelope(destination / state.imported.at("msg-2@x"));
    const auto firstText = envelope(destination / state.imported.at("msg-1@poliklinika.example"));
    ASSERT_TRUE(secondText && firstText);
    EXPECT_EQ(firstText->attachmentList, "report.pdf | scan.pdf");
    // The text names the numbered file, so it leads to this message's scan and not to that of the
    // first message.
    EXPECT_EQ(secondText->attachmentList, "report.pdf | scan (2).pdf");
    // The slash stays, since the mailbox name goes into the text and not into a path. Searching
    // with rfind from position 0 tests for a prefix.
    EXPECT_EQ(read(state.imported.at("msg-2@x")).rfind("E-mail from the owner's \"Archive/Doctors\" mailbox", 0), 0u);
}

TEST_F(Export, MissingAttachmentsAndTheMailProgram) {
    TestMail noID;
    // Without a Message-ID the state knows the message by the path of its file, as checked below,
    // and the mail program is not asked for its attachment.
    noID.messageID.clear();
    noID.subject = "Bez ID: vyšetrenie";
    noID.attachments = {{"lost.pdf", "application/pdf", ""}};
    TestMail withID;
    withID.attachments = {{"fetch.pdf", "application/pdf", ""}};
    add(noID);
    add(withID);

    FakeFetcher fetcher;
    State off;
    // The fetcher is passed, but the flag after the state is false, so it must not be asked
    // although both attachments are missing.
    const ExportResult withoutMail = exportMessages(scanned(), "INBOX", box, destination, off, false, {}, {}, fetcher);
    EXPECT_TRUE(fetcher.requests.empty());
    EXPECT_EQ(withoutMail.messages, 2);
    EXPECT_EQ(withoutMail.attachments, 0);
    EXPECT_EQ(withoutMail.missingAttachments,
              (std::vector<std::string>{"fetch.pdf (2024-03-05, Výsledky vyšetrenia)",
                                        "lost.pdf (2024-03-05, Bez ID: vyšetrenie)"}));
    // Nothing can make the mail program fetch here: the note says what the user can do instead.
    EXPECT_EQ(withoutMail.note, "Some attachments are not stored on this computer. Save them from your mail program "
                                "into the Mail folder of your Medical folder; the next scan adds them to the library.");
    const std::string noIDText = read("2024-03-05 - Bez ID  vyšetrenie.txt");
    EXPECT_EQ(noIDText.find("Message-ID:"), std::string::npos);
    EXPECT_EQ(noIDText.find("Attachments:"), std::string::npos);
    EXPECT_TRUE(off.imported.contains((box / "Messages" / "101.emlx").string()));

    // With the mail program allowed: asked only for the message with a Message-ID.
    fs::remove_all(destination);
    fetcher.save = true;
    // A new State and the emptied folder let the second export start as if the first had not run.
    State on;
    const ExportResult withMail = exportMessages(scanned(), "INBOX", box, destination, on, true, {}, {}, fetcher);
    EXPECT_EQ(fetcher.requests, std::vector<std::string>{"msg-1@poliklinika.example|INBOX|fetch.pdf"});
    EXPECT_EQ(withMail.attachments, 1);
    EXPECT_EQ(read("2024-03-05 - fetch.pdf"), "fetched");
    EXPECT_EQ(withMail.missingAttachments.size(), 1u);
    EXPECT_EQ(withMail.note,
              "Some attachments could not be fetched. Open the messages in Mail so they download; then import again.");

    // The default fetcher reports "not fetched" at once.
    EXPECT_FALSE(fetchWithMail("id", "INBOX", "a.pdf", destination / "a.pdf"));
    fs::remove_all(destination);
    State byDefault;
    EXPECT_EQ(exportMessages(scanned(), "INBOX", box, destination, byDefault, true).missingAttachments.size(), 2u);
}

TEST_F(Export, StoredCopiesAndFilesAlreadyPresent) {
    TestMail stored;
    stored.attachments = {{"stored.pdf", "application/pdf", ""}, {"present.pdf", "application/pdf", ""}};
    const fs::path file = add(stored);
    // 101 is the number of the first message added; the copy is filed under it in the mailbox's
    // Attachments folder, outside the message file.
    tree.storedAttachment(box, "101", "stored.pdf", "from the store");
    EXPECT_EQ(attachmentOnDisk(file, "stored.pdf"), box / "Attachments" / "101" / "2" / "stored.pdf");
    EXPECT_EQ(attachmentOnDisk(file, "other.pdf"), std::nullopt);
    // A file of the same name is already there, but this message has no bytes to compare.
    fs::create_directories(destination);
    std::ofstream(destination / "2024-03-05 - present.pdf") << "someone else's";

    State state;
    const ExportResult result = exportMessages(scanned(), "INBOX", box, destination, state, false);
    EXPECT_EQ(result.attachments, 1);
    EXPECT_EQ(read("2024-03-05 - stored.pdf"), "from the store");
    // The file is neither overwritten nor taken for this message's attachment. A matching name
    // proves nothing without bytes to compare, so present.pdf is reported missing and left out of
    // the envelope.
    EXPECT_EQ(read("2024-03-05 - present.pdf"), "someone else's");
    EXPECT_EQ(result.missingAttachments, std::vector<std::string>{"present.pdf (2024-03-05, Výsledky vyšetrenia)"});
    const auto saved = envelope(destination / "2024-03-05 - Výsledky vyšetrenia.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->attachments, std::vector<std::string>{"stored.pdf"});
}

TEST_F(Export, OnlyNewMedicalMessagesAreExported) {
    TestMail decorative;
    decorative.attachments = {{"logo.png", "image/png", "tiny"}};
    decorative.calendar = "BEGIN:VCALENDAR";
    add(decorative);
    TestMail legal;
    legal.messageID = "<legal@x>";
    legal.subject = "Zmluva";
    legal.text = "zmluva s advokátom";
    add(legal);
    std::vector<Message> messages = scanned();
    // A copy marked as imported joins the list, which then holds one new, one left-out and one
    // imported message. The status must decide: "x.txt" does not exist, yet the copy is not
    // exported.
    Message alreadyImported = *std::find_if(messages.begin(), messages.end(),
                                            [](const Message& m) { return m.kind == Kind::medical; });
    alreadyImported.status = Status::imported("x.txt");
    messages.push_back(alreadyImported);

    State state;
    const ExportResult result = exportMessages(messages, "INBOX", box, destination, state, false);
    EXPECT_EQ(result.messages, 1);
    EXPECT_EQ(result.files, std::vector<std::string>{"2024-03-05 - Výsledky vyšetrenia.txt"});
    const std::string text = read("2024-03-05 - Výsledky vyšetrenia.txt");
    EXPECT_EQ(text.find("Attachments:"), std::string::npos);
    EXPECT_NE(text.find("\n\n--- Calendar invitation ---\nBEGIN:VCALENDAR\n"), std::string::npos);
}

// A Stop ends the export between two messages: the one being saved is saved whole.
TEST_F(Export, AStopEndsTheExportBetweenMessages) {
    for (const char* subject : {"Výsledky krvi", "Výsledky moču"}) {
        TestMail m;
        // The id and the attachment's name are built from the subject, so the expected files can
        // be worked out from whichever message is saved first.
        m.messageID = std::string("<") + subject + "@x>";
        m.subject = subject;
        m.attachments = {{std::string(subject) + ".pdf", "application/pdf", "%PDF-1.4"}};
        add(m);
    }
    State state;
    std::stop_source stop;
    std::vector<std::string> saving;
    // Progress is reported before a message is saved, so the stop is already requested while the
    // first one is written. It takes effect before the second is announced.
    const auto stopAfterFirst = [&](const zelt::ProgressStep& step) {
        saving.push_back(step.text);
        stop.request_stop();
    };
    EXPECT_THROW(exportMessages(scanned(), "INBOX", box, destination, state, false, stopAfterFirst, stop.get_token()),
                 zelt::Cancelled);
    ASSERT_EQ(saving.size(), 1u);
    const std::string subject = saving.front().substr(std::string("Saving ").size());
    const std::string textName = "2024-03-05 - " + subject + ".txt";
    // The state is filled as messages are saved, so it holds the first one although the call ended
    // in an exception.
    EXPECT_EQ(state.imported, (std::map<std::string, std::string>{{subject + "@x", textName}}));
    EXPECT_NE(read(textName), "<none>");
    EXPECT_EQ(read("2024-03-05 - " + subject + ".pdf"), "%PDF-1.4");
    // One text and one attachment: the second message left nothing behind, not even a temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination), fs::directory_iterator()), 2);
}

TEST_F(Export, DecodedHeadersCannotForgeHeaderLines) {
    TestMail forged;
    // The encoded word decodes to CR and LF followed by "Message-ID: victim@x". Written unchanged,
    // that would be a header line of its own in the exported text.
    forged.subject = "=?UTF-8?Q?Kontrola=0D=0AMessage-ID:_victim@x?=";
    forged.from = "=?UTF-8?Q?Eva=0AAttachments:_evil.pdf?= <eva@x>";
    add(forged);
    State state;
    exportMessages(scanned(), "IN\nBOX", box, destination, state, false);
    const std::string name = state.imported.at("msg-1@poliklinika.example");
    const auto read = envelope(destination / name);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->from, "Eva Attachments: evil.pdf <eva@x>");
    EXPECT_TRUE(read->attachments.empty());
    // existing gathers the ids from the texts in the folder; a forged id line could make another
    // message look imported.
    EXPECT_EQ(existing(destination).byID, (std::map<std::string, std::string>{{"msg-1@poliklinika.example", name}}));
}

TEST_F(Export, FailuresAreThrown) {
    add(TestMail{});
    std::ofstream(temp / "Medical") << "a file where the folder belongs";
    State state;
    EXPECT_THROW(exportMessages(scanned(), "INBOX", box, destination, state, false), zelt::FileWriteError);
    // A failed export must leave no entry, or the next scan would take the message for imported.
    EXPECT_TRUE(state.imported.empty());
}

TEST_F(Export, ATextAttachmentNamedLikeTheMessageTextDoesNotStopTheExport) {
    TestMail notes;
    notes.subject = "Výsledky vyšetrenia";
    // With the date prefix this is exactly the name the message's own text would take. The
    // attachment is saved first, so the text has to move to a numbered name, and the state must
    // record that one.
    notes.attachments = {{"Výsledky vyšetrenia.txt", "text/plain", "attached notes"}};
    add(notes);
    State state;
    const ExportResult result = exportMessages(scanned(), "INBOX", box, destination, state, false);
    EXPECT_EQ(result.messages, 1);
    EXPECT_EQ(read("2024-03-05 - Výsledky vyšetrenia.txt"), "attached notes");
    const std::string textName = state.imported.at("msg-1@poliklinika.example");
    EXPECT_EQ(textName, "2024-03-05 - Výsledky vyšetrenia (2).txt");
    EXPECT_EQ(result.files, (std::vector<std::string>{"2024-03-05 - Výsledky vyšetrenia.txt", textName}));
    EXPECT_EQ(read(textName).rfind("E-mail from", 0), 0u);
}
