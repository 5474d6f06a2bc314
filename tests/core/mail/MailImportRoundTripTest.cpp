// A whole import on a fixture mailbox: list the mailbox, scan it, export the medical messages
// into a "Mail" folder, find them imported on the next scan, and read the exported texts back
// into envelopes that find their saved attachments.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImport.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::MailTreeBuilder;
using zelt::test::TempDir;
using zelt::test::TestMail;

namespace {

// An id is wrapped in angle brackets for the header and the scan hands it back without them, so
// look-ups below use the bare id. An empty id stays empty instead of becoming "<>".
TestMail message(std::string id, std::string subject, std::string text) {
    TestMail m;
    m.messageID = id.empty() ? "" : "<" + id + ">";
    m.subject = std::move(subject);
    m.text = std::move(text);
    return m;
}

// The headers already end in CRLF, so the one added here makes the empty line that closes the
// header block.
std::string raw(const std::string& headers, const std::string& body) { return headers + "\r\n" + body; }

// A mailbox of 14 message files: 9 can be imported, 4 are left out by the rules and 1 repeats an
// earlier Message-ID. Fields are initialised in the order they are declared and later ones use
// earlier ones (tree needs temp, box needs tree, mailFolder needs medical), so that order must
// stay.
struct Fixture {
    TempDir temp;
    MailTreeBuilder tree{temp / "Library" / "Mail"};
    fs::path box = tree.mailbox("V10", "7F3A9C21-ACCOUNT", {"Zdravie"});
    fs::path medical = temp / "Medical";
    fs::path mailFolder = medical / "Mail";
    int next = 1;

    void add(const std::string& rfc822, bool partial = false) {
        // The first file gets number 1001 and next is then 2, so the number of the message just
        // added is 1000 + next - 1.
        tree.message(box, std::to_string(1000 + next++), rfc822, "Messages", partial);
    }

    Fixture() {
        TestMail blood = message("blood-1@lab", "Výsledky krvi", "Výsledky z laboratória sú v prílohe.");
        blood.attachments = {{"Výsledky krvi.pdf", "application/pdf", "%PDF first"}};
        add(blood.build());

        TestMail blood2 = message("blood-2@lab", "Výsledky krvi", "Opravené výsledky z laboratória, vyšetrenie.");
        // Same day, subject and attachment name as the first mail but other bytes, so both the
        // text and the PDF need a numbered second name.
        blood2.attachments = {{"Výsledky krvi.pdf", "application/pdf", "%PDF corrected"}};
        add(blood2.build());

        TestMail invite = message("invite@clinic", "Pozvánka na vyšetrenie", "Termín u lekára.");
        invite.calendar = "BEGIN:VCALENDAR\r\nSUMMARY:Vyšetrenie\r\nEND:VCALENDAR";
        add(invite.build());

        TestMail vaccine = message("vaccine@clinic", "Očkovanie", "Očkovanie proti chrípke, prineste kartu poistenca.");
        // Of these three attachments the PDF alone is saved; the calendar file and the 900-byte
        // image do not count towards the 7 expected below.
        vaccine.attachments = {{"pozvanka.ics", "application/octet-stream", "BEGIN:VCALENDAR"},
                               {"logo.png", "image/png", std::string(900, 'p')},
                               {"Potvrdenie o očkovaní.pdf", "application/pdf", "%PDF vaccine"}};
        add(vaccine.build());

        // A reply with a windows-1250 body and an ISO-8859-2 subject.
        add(raw("From: Ambulancia <amb@clinic.example>\r\nTo: owner@example.com\r\nDate: Wed, 6 Mar 2024 09:00:00 +0100\r\n"
                "Subject: =?ISO-8859-2?Q?Re:_O=E8kovanie?=\r\nMessage-ID: <vaccine-reply@clinic>\r\n"
                "Content-Type: text/plain; charset=windows-1250\r\nContent-Transfer-Encoding: quoted-printable\r\n",
                "Potvrdzujem term=EDn o=E8kovania, lek=E1r.\r\n"));

        add(message("invoice@bank", "Faktúra za služby", "Faktúra a invoice v prílohe.").build());

        TestMail news = message("news@shop", "Novinky", "Zdravotné tipy v našom obchode.");
        // This header marks bulk mail, which leaves the message out although its text speaks of
        // health.
        news.extraHeaders = "List-Unsubscribe: <mailto:off@shop>\r\n";
        add(news.build());

        add(message("hello@friend", "Ahoj", "Ako sa máš?").build());

        // HTML only, with a photograph that is no decoration.
        TestMail xray = message("xray@hospital", "RTG snímka", "");
        xray.text.clear();
        xray.html = "<p>Snímka z <b>röntgenu</b> &amp; nález rádiológa.</p>";
        xray.attachments = {{"hrudník.jpg", "image/jpeg", std::string(20'000, 'j')}};
        add(xray.build());

        // No Message-ID; an attachment name with a colon.
        TestMail noID = message("", "Správa z ambulancie", "Lekárska správa v prílohe.");
        noID.attachments = {{"správa 10:30.pdf", "application/pdf", "%PDF report"}};
        add(noID.build());

        // The medical words alone would let this in, but the word for a daughter points to another
        // patient, and the reason shown to the user quotes it.
        add(message("daughter@school", "Vyšetrenie", "Vyšetrenie pre dcérku u lekára.").build());

        // A nested multipart with an RFC 2231 file name.
        add(raw("From: Lekáreň <pharmacy@example.com>\r\nTo: owner@example.com\r\nDate: Thu, 7 Mar 2024 12:00:00 +0100\r\n"
                "Subject: Recept na lieky\r\nMessage-ID: <recipe@pharmacy>\r\n"
                "Content-Type: multipart/mixed; boundary=\"outer\"\r\n",
                "--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
                "--inner\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nRecept na lieky je pripravený.\r\n"
                "--inner\r\nContent-Type: text/html\r\n\r\n<p>Recept</p>\r\n--inner--\r\n"
                "--outer\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename*=UTF-8''E-recept%20lie%C4%8Dba.pdf\r\n\r\n" +
                    zelt::test::base64("%PDF recipe") + "\r\n--outer--\r\n"));

        // The same Message-ID again, later in path order: skipped.
        add(message("blood-1@lab", "Výsledky krvi (kópia)", "laboratórium, vyšetrenie").build());

        // A partial file whose attachment is kept only in the mail program's folder.
        TestMail partial = message("partial@lab", "Laboratórne výsledky", "Výsledky vyšetrenia v prílohe.");
        partial.attachments = {{"nález.pdf", "application/pdf", ""}};
        add(partial.build(), true);
        // next has already moved past the message just added: it is 15 here, so 1000 + 15 - 1
        // gives 1014, the number of the partial file. The stored copy must be filed under that
        // number to be found.
        tree.storedAttachment(box, std::to_string(1000 + next - 1), "nález.pdf", "%PDF stored");
    }
};

// A directory is listed in no particular order, so results drawn from this list are sorted before
// they are compared.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    return out;
}

}  // namespace

TEST(MailRoundTrip, ScanExportRecogniseAndReadBack) {
    Fixture f;
    // Declared outside the block so that the list outlives the environment object; the later steps
    // work from the path found here.
    std::vector<Mailbox> boxes;
    {
        zelt::test::ScopedEnvironment environment;
        environment.set("Zelt_MAIL_ROOT", f.tree.root().string());
        ASSERT_TRUE(canReadMail());
        boxes = mailboxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].name, "Zdravie");
    EXPECT_EQ(boxes[0].account, "7F3A9C21");
    // Counts message files, so the repeated Message-ID is included; the scan below skips it and
    // returns 13.
    EXPECT_EQ(boxes[0].messageCount, 14);

    const std::vector<Message> scanned = scan(boxes[0], f.mailFolder, State{}).messages;
    ASSERT_EQ(scanned.size(), 13u);
    std::map<std::string, Message> byID;
    // Keeps the statuses of the first scan, which later tell the importable messages from those
    // the rules left out.
    for (const Message& m : scanned) byID[m.id] = m;
    EXPECT_EQ(byID.at("invoice@bank").status, Status::leftOut("legal or financial"));
    EXPECT_EQ(byID.at("news@shop").status, Status::leftOut("newsletter or bulk mail"));
    EXPECT_EQ(byID.at("hello@friend").status, Status::leftOut("no medical terms"));
    EXPECT_EQ(byID.at("daughter@school").status, Status::leftOut("may be about someone else (\u201Cdcérku\u201D)"));
    EXPECT_EQ(byID.at("blood-1@lab").subject, "Výsledky krvi");
    EXPECT_EQ(byID.at("vaccine-reply@clinic").subject, "Re: Očkovanie");
    // The reply's subject begins with "Re:" and arrives in ISO-8859-2, so finding the same thread
    // depends on decoding it and disregarding the prefix.
    EXPECT_EQ(byID.at("vaccine-reply@clinic").thread(), byID.at("vaccine@clinic").thread());
    const std::size_t importable = std::count_if(scanned.begin(), scanned.end(), [](const Message& m) { return m.canImport(); });
    EXPECT_EQ(importable, 9u);

    fs::create_directories(f.medical / "Zelt" / "Data");
    const zelt::LibraryPaths library(f.medical);
    State state = State::load(library);
    state.lastMailbox = boxes[0].name;
    const ExportResult result = exportMessages(scanned, boxes[0].name, boxes[0].path, f.mailFolder, state, false);
    State::update(library, [&](State& stored) { stored = state; });
    EXPECT_EQ(result.messages, 9);
    // One each from the two blood mails, the vaccine mail, the X-ray, the mail without an id, the
    // recipe and the partial mail.
    EXPECT_EQ(result.attachments, 7);
    EXPECT_TRUE(result.missingAttachments.empty());
    EXPECT_EQ(State::load(library), state);

    // Every message now shows as imported, through the state and, without it, through the
    // exported texts alone.
    for (const State& known : {State::load(library), State{}}) {
        for (const Message& m : scan(boxes[0], f.mailFolder, known).messages) {
            if (!byID.at(m.id).canImport()) continue;
            EXPECT_EQ(m.status.which, Status::Case::imported) << m.subject;
            EXPECT_EQ(m.status.text, state.imported.at(m.id)) << m.subject;
        }
    }

    // Each text's envelope finds exactly the attachment files written with it.
    const std::vector<std::string> folder = names(f.mailFolder);
    const std::set<std::string> folderSet(folder.begin(), folder.end());
    // Attachment names gathered since the last text. result.files lists a message's attachments
    // right before its text, so on reaching a text this holds the files of that message, and it is
    // emptied for the next one.
    std::vector<std::string> written;
    std::size_t texts = 0;
    for (const std::string& name : result.files) {
        if (!name.ends_with(".txt")) {
            written.push_back(name);
            continue;
        }
        ++texts;
        const auto envelope = zelt::MailImport::envelope(f.mailFolder / name);
        ASSERT_TRUE(envelope) << name;
        // The first 10 characters are the day, such as 2024-03-05; with the names in the envelope
        // it leads to the files.
        const std::string day = name.substr(0, 10);
        std::vector<std::string> found = attachmentFiles(*envelope, day, folder);
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = written;
        // A numbered copy of a name is taken for a copy of the same attachment, even when it
        // belongs to the other message of that day with an attachment of that name.
        if (name == "2024-03-05 - Výsledky krvi.txt") expected.push_back("2024-03-05 - Výsledky krvi (2).pdf");
        // Export order and folder order can differ, so both sides are sorted. The result of the
        // set overload is compared as it comes, so it has to be in name order already.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << name;
        EXPECT_EQ(attachmentFiles(*envelope, day, folderSet), expected) << name;
        EXPECT_EQ(envelope->attachments.empty(), written.empty()) << name;
        written.clear();
    }
    EXPECT_EQ(texts, 9u);

    const auto xray = zelt::MailImport::envelope(f.mailFolder / state.imported.at("xray@hospital"));
    ASSERT_TRUE(xray);
    EXPECT_EQ(xray->sender(), "MUDr. Eva Horváthová");
    const std::string xrayText = zelt::readFile(f.mailFolder / state.imported.at("xray@hospital")).value();
    // The tags are gone and the escaped ampersand is a plain one again, directly after the empty
    // line that ends the headers.
    EXPECT_NE(xrayText.find("\n\nSnímka z röntgenu & nález rádiológa.\n"), std::string::npos);
    EXPECT_NE(zelt::readFile(f.mailFolder / state.imported.at("invite@clinic"))->find("--- Calendar invitation ---"),
              std::string::npos);
    // The corrected PDF must not replace the first one: a file of the same name with other bytes
    // gets a number.
    EXPECT_EQ(zelt::readFile(f.mailFolder / "2024-03-05 - Výsledky krvi (2).pdf"), "%PDF corrected");
    EXPECT_EQ(zelt::readFile(f.mailFolder / "2024-03-05 - nález.pdf"), "%PDF stored");
    // The day is that of this mail's own Date header, 7 March. The name comes from its
    // percent-encoded form, where %C4%8D stands for the letter č.
    EXPECT_EQ(zelt::readFile(f.mailFolder / "2024-03-07 - E-recept liečba.pdf"), "%PDF recipe");
    EXPECT_TRUE(fs::exists(f.mailFolder / "2024-03-05 - správa 10-30.pdf"));
}
