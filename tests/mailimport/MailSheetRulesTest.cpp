// The mail import sheet's rules without widgets: its texts, the grouping of left-out
// messages, the rules texts and the steps of its state.

#include <gtest/gtest.h>

#include "Zeltara/MailImport/LeftOutGroups.hpp"
#include "Zeltara/MailImport/MailSheetState.hpp"
#include "Zeltara/MailImport/MailSheetTexts.hpp"

namespace zeltara::mailimport {
namespace {

using zelt::MailImport::ExportResult;
using zelt::MailImport::Kind;
using zelt::MailImport::Mailbox;
using zelt::MailImport::Message;
using zelt::MailImport::Status;

// Builds a message with fixed fields around the id: "med" gets the subject "Subject med" and a
// single medical word. The default status is new, so a medical or possibly medical message made
// without a status counts as a candidate for import.
Message message(std::string id, Kind kind, Status status = Status::newMessage()) {
    Message m;
    m.id = std::move(id);
    m.kind = kind;
    m.status = std::move(status);
    m.subject = "Subject " + m.id;
    m.day = "2024-03-05";
    m.medicalWords = {"vyšetrenie"};
    return m;
}

// The path matters more than the name here: the state tests select a mailbox by its path and
// expect it back as the mailbox's ID, so two boxes in one list need different paths.
Mailbox mailbox(std::string name, std::string path) {
    Mailbox box;
    box.name = std::move(name);
    box.path = std::move(path);
    box.messageCount = 3;
    return box;
}

// Zero takes the plural like any count above one. A message count and an attachment count in the
// same sentence choose their forms separately, so 3 and 1 give "3 messages and 1 attachment".
TEST(MailSheetTexts, CountsTakeTheSingularOnlyForOne) {
    struct Case {
        std::int64_t count;
        std::string button, title;
    };
    const Case cases[]{
        {0, "Import 0 Messages", "Left out \u2014 0 messages that will not be imported"},
        {1, "Import 1 Message", "Left out \u2014 1 message that will not be imported"},
        {12, "Import 12 Messages", "Left out \u2014 12 messages that will not be imported"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importButton(c.count), c.button);
        EXPECT_EQ(leftOutTitle(c.count), c.title);
    }
    ExportResult one;
    one.messages = 1;
    one.attachments = 0;
    EXPECT_EQ(addedChip(one), "Added 1 message and 0 attachments");
    ExportResult many;
    many.messages = 3;
    many.attachments = 1;
    EXPECT_EQ(addedChip(many), "Added 3 messages and 1 attachment");
    EXPECT_EQ(importLogLine(many, "Inbox"), "Mail import: added 3 messages and 1 attachment from \u201CInbox\u201D.");
    // A result with nothing in it gets a sentence of its own instead of a line of zeros.
    EXPECT_EQ(resultLine(ExportResult{}), "Nothing was added.");
}

// Two programs' "Inbox" tell apart by the store each comes from.
TEST(MailSheetTexts, TheStoreOfEachMailbox) {
    // Each row gives the fields the store's text is derived from, with /home/me passed as the home
    // folder.
    struct Case {
        zelt::MailImport::MailboxFormat format;
        const char* name;
        const char* path;
        const char* account;
        bool thunderbird;
        const char* store;
    };
    using enum zelt::MailImport::MailboxFormat;
    // A Thunderbird mailbox is named by its account and the others by a folder. For an mbox file
    // that is the folder holding it, so /srv/mail/export.mbox gives /srv/mail. For a Maildir it is
    // the root, so the subfolder .Doctors still gives ~/Maildir. Paths under the home folder are
    // shortened to ~, and those outside it stay whole.
    const Case cases[] = {
        {mbox, "INBOX", "/home/me/.thunderbird/x.default/Mail/Local Folders/Inbox", "Local Folders", true,
         "Thunderbird \u00B7 Local Folders"},
        {maildir, "Inbox", "/home/me/Maildir", "Maildir", false, "Maildir \u00B7 ~/Maildir"},
        {maildir, "Doctors", "/home/me/Maildir/.Doctors", "Maildir", false, "Maildir \u00B7 ~/Maildir"},
        {maildir, "Inbox", "/home/me/.local/share/evolution/mail/local", "Evolution", false,
         "Evolution \u00B7 ~/.local/share/evolution/mail/local"},
        {mbox, "export", "/srv/mail/export.mbox", "", false, "mbox \u00B7 /srv/mail"},
        {mbox, "inbox", "/home/me/mail/inbox", "mail", false, "mbox \u00B7 ~/mail"},
    };
    for (const Case& c : cases) {
        Mailbox box = mailbox(c.name, c.path);
        box.format = c.format;
        box.account = c.account;
        box.thunderbird = c.thunderbird;
        EXPECT_EQ(mailStore(box, "/home/me"), c.store) << c.path;
    }
}

// The box keeps its default format and no account is set, which gives the general words "Mail
// folder" with the parent of its path. The thousands are parted by U+202F, a narrow no-break
// space, so a comparison with an ordinary space would fail.
TEST(MailSheetTexts, PickerGroupsLargeCountsAndProgressSaysMessages) {
    Mailbox box = mailbox("Doctors", "/mail/Doctors");
    box.messageCount = 12345;
    EXPECT_EQ(pickerEntry(box, "/home/me"), "Doctors (Mail folder \u00B7 /mail)  \u00B7  12\u202F345 messages");
    box.messageCount = 1;
    EXPECT_EQ(pickerEntry(box, "/home/me"), "Doctors (Mail folder \u00B7 /mail)  \u00B7  1 message");
    EXPECT_EQ(scanningProgress(1), "Reading 1 message\u2026");
    EXPECT_EQ(savingProgress(2), "Saving 2 messages\u2026");
}

TEST(MailSheetTexts, ResultShowsSixMissingAttachmentsAndWhyNamesOneTerm) {
    ExportResult result;
    // Eight entries go in and six lines come out. The last line names a6.pdf, which shows that the
    // first six are kept in their order and the rest are dropped.
    for (int i = 1; i <= 8; ++i) result.missingAttachments.push_back("a" + std::to_string(i) + ".pdf (2024-03-05, X)");
    const auto lines = notFetchedLines(result);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), "Not fetched: a6.pdf (2024-03-05, X)");

    // The prefix "one term:" comes with the possibly medical kind. A medical message lists its
    // words alone, joined by commas, and its tooltip puts a full sentence around the same list.
    Message possibly = message("p", Kind::possiblyMedical);
    EXPECT_EQ(whyText(possibly), "one term: vyšetrenie");
    Message medical = message("m", Kind::medical);
    medical.medicalWords = {"lekár", "krv"};
    EXPECT_EQ(whyText(medical), "lekár, krv");
    EXPECT_EQ(whyToolTip(medical), "Medical words found: lekár, krv");
}

// The group comes from the status text, not from the message's kind. Messages 2 and 5 have
// different rule texts but share "Your rules", and message 4 loses the name in its parentheses.
// That group of two comes first, then the groups of one by label, where "Newsletter" precedes "No
// medical" because e sorts before o.
TEST(LeftOutGroups, GroupsByReasonLargestFirstAndEqualSizesByLabel) {
    std::vector<Message> messages{
        message("1", Kind::other, Status::leftOut("no medical terms")),
        message("2", Kind::medical, Status::leftOut("your rule: sender shop.example")),
        message("3", Kind::legalOrFinancial, Status::leftOut("legal or financial")),
        message("4", Kind::medical, Status::leftOut("may be about someone else (\u201Cema\u201D)")),
        message("5", Kind::medical, Status::leftOut("your rule: mentions \u201Cema\u201D")),
        message("6", Kind::medical, Status::leftOut("newsletter or bulk mail")),
    };
    std::vector<const Message*> leftOut;
    for (const Message& m : messages) leftOut.push_back(&m);
    // Reversing the input must not change the order of the groups of one message each.
    for (bool reversed : {false, true}) {
        // Only the pointers are copied and reversed. They point into the messages vector, which
        // has to stay unchanged while the groups are in use.
        std::vector<const Message*> input = leftOut;
        if (reversed) std::reverse(input.begin(), input.end());
        std::vector<std::string> labels;
        for (const LeftOutGroup& group : leftOutGroups(input)) labels.push_back(groupHeader(group));
        EXPECT_EQ(labels, (std::vector<std::string>{"Your rules \u2014 2", "Legal or financial \u2014 1",
                                                     "May be about someone else \u2014 1",
                                                     "Newsletter or bulk mail \u2014 1", "No medical terms \u2014 1"}))
            << reversed;
    }
    // Whether a group shows its messages is decided by its label. A group that doesn't list them
    // shows a note instead, and the legal or financial one has a stricter wording than the rest.
    EXPECT_TRUE(listsMessages("Newsletter or bulk mail"));
    EXPECT_FALSE(listsMessages("No medical terms"));
    EXPECT_EQ(unlistedNote("Legal or financial"), "Never shown or imported.");
    EXPECT_EQ(unlistedNote("No medical terms"), "Not listed.");
}

TEST(LeftOutGroups, AGroupListsFortyAndCountsTheRest) {
    std::vector<Message> messages;
    for (int i = 0; i < 45; ++i) {
        messages.push_back(message(std::to_string(i), Kind::medical, Status::leftOut("your rule: sender a.example")));
    }
    std::vector<const Message*> leftOut;
    // The pointers are taken in a second loop, once all 45 messages are in place, because a
    // push_back that makes the vector grow would leave earlier pointers dangling.
    for (const Message& m : messages) leftOut.push_back(&m);
    const auto groups = leftOutGroups(leftOut);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].messages.front()->id, "0");
    // Forty of the 45 are listed, which leaves 5 for this line. The limit applies to the display
    // only: the group itself still holds all 45, in the order they came in.
    EXPECT_EQ(moreLine(groups[0]), "and 5 more");
    EXPECT_EQ(groups[0].messages.size(), 45u);
}

TEST(MailSheetState, RuleTextsBecomeListsWithoutStrayCommasOrBlanks) {
    // Blanks and tabs around an entry are trimmed and empty entries are dropped. An empty text
    // gives an empty list, not a list holding one empty word.
    EXPECT_EQ(ruleList(" ,Ema,, \tPeter ,  shop.example , "), (std::vector<std::string>{"Ema", "Peter", "shop.example"}));
    EXPECT_EQ(ruleList(""), std::vector<std::string>{});
    MailSheetState state;
    state.ruleWords = "Ema, Ema";
    state.ruleSubjects = "Newsletter";
    // Family members are set directly in the rules and come from none of the texts set here, so
    // applying the texts has to leave them alone. Repeated words such as "Ema, Ema" are kept as
    // typed.
    state.state.rules.familyMembers = {"Ema"};
    state.applyRuleTexts();
    EXPECT_EQ(state.state.rules.excludeWords, (std::vector<std::string>{"Ema", "Ema"}));
    EXPECT_EQ(state.state.rules.excludeSubjects, std::vector<std::string>{"Newsletter"});
    EXPECT_EQ(state.state.rules.familyMembers, std::vector<std::string>{"Ema"});
    EXPECT_EQ(state.ruleWords, "Ema, Ema");  // the text stays as typed
}

TEST(MailSheetState, LoadingChoosesTheNamedMailboxElseOneAboutMedicineElseTheFirst) {
    // The medical mailbox stands last and is written in capitals, so choosing it shows that the
    // match ignores case and comes before falling back to the first in the list.
    const std::vector<Mailbox> boxes{mailbox("Archive", "/a"), mailbox("Inbox", "/i"), mailbox("My MEDICAL mail", "/m")};
    struct Case {
        std::optional<std::string> argument;
        std::optional<std::string> last;
        std::string selected;
        bool scansAtOnce;
    };
    const Case cases[]{
        {std::nullopt, std::nullopt, "/m", false},
        {"Inbox", std::nullopt, "/i", true},
        {"Nowhere", std::nullopt, "/m", true},   // a name that matches nothing still scans
        {std::nullopt, "Archive", "/a", true},  // the last mailbox of an earlier import
        {"Inbox", "Archive", "/i", true},        // the argument wins
        {"", std::nullopt, "/m", false},         // the argument without a mailbox
    };
    for (const Case& c : cases) {
        MailSheetState state;
        zelt::MailImport::State stored;
        stored.lastMailbox = c.last;
        stored.rules.excludeWords = {"Ema", "Peter"};
        // The return value tells the caller whether to scan without a click. It is true for a
        // non-empty argument or a remembered mailbox, and false when the mailbox was only picked
        // by its name.
        EXPECT_EQ(state.loaded(true, boxes, stored, c.argument), c.scansAtOnce);
        EXPECT_EQ(state.mailboxID, c.selected);
        EXPECT_EQ(state.phase, Phase::pick);
        EXPECT_EQ(state.ruleWords, "Ema, Peter");
    }
    // Without access the phase is noAccess, even though the list holds the mailbox the argument
    // names, and no scan is asked for.
    MailSheetState unreadable;
    EXPECT_FALSE(unreadable.loaded(false, boxes, {}, "Inbox"));
    EXPECT_EQ(unreadable.phase, Phase::noAccess);
    // With no mailboxes there is nothing to select, so the ID stays empty and a scan is refused.
    MailSheetState empty;
    EXPECT_FALSE(empty.loaded(true, {}, {}, "Inbox"));
    EXPECT_EQ(empty.mailboxID, "");
    EXPECT_FALSE(empty.startScan());
}

// Scans `box` into review with the given messages.
MailSheetState reviewing(const std::vector<Mailbox>& boxes, std::vector<Message> found) {
    MailSheetState state;
    state.loaded(true, boxes, {}, std::nullopt);
    // The steps have to run in this order: loading selects a mailbox, the scan starts on it, and
    // the found messages move the state to review. EXPECT is used because gtest's ASSERT macros
    // can't be used in a function that returns a value.
    EXPECT_TRUE(state.startScan());
    state.scanned(std::move(found));
    return state;
}

TEST(MailSheetState, AScanTicksMedicalMessagesOnlyAndAnImportTakesTheTickedCandidates) {
    const std::vector<Mailbox> boxes{mailbox("Inbox", "/i")};
    // One message for each outcome: ticked candidate, unticked candidate, already imported and
    // left out. The possibly medical one is offered, but a person has to tick it.
    MailSheetState state = reviewing(boxes, {message("med", Kind::medical), message("one", Kind::possiblyMedical),
                                             message("old", Kind::medical, Status::imported("x.txt")),
                                             message("out", Kind::other, Status::leftOut("no medical terms"))});
    EXPECT_EQ(state.phase, Phase::review);
    EXPECT_EQ(state.chosen, (std::set<std::string>{"med"}));
    EXPECT_EQ(state.candidates().size(), 2u);
    EXPECT_EQ(state.importedCount(), 1);
    EXPECT_EQ(state.leftOut().size(), 1u);
    // A tick of a message that is no candidate is ignored by the import.
    state.tick("old", true);
    state.tick("one", true);
    std::vector<std::string> ids;
    for (const Message& m : state.toImport()) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"med", "one"}));
    state.tickNone();
    EXPECT_TRUE(state.chosen.empty());
    // Ticking all takes the candidates only, so "old" doesn't come back although it was ticked by
    // hand before.
    state.tickAll();
    EXPECT_EQ(state.chosen, (std::set<std::string>{"med", "one"}));
}

TEST(MailSheetState, ChangingTheMailboxClearsWhatWasReadFromTheEarlierOne) {
    const std::vector<Mailbox> boxes{mailbox("Inbox", "/i"), mailbox("Medical", "/m")};
    MailSheetState state = reviewing(boxes, {message("med", Kind::medical)});
    // The error and the result are set by hand, so that the change of mailbox has both to clear.
    // Loading chose "/m" for its name, which makes "/i" a real change.
    state.error = "Import failed: disk full";
    state.result = ExportResult{};
    state.select("/i");
    EXPECT_EQ(state.phase, Phase::pick);
    EXPECT_TRUE(state.messages.empty());
    EXPECT_TRUE(state.chosen.empty());
    EXPECT_FALSE(state.scannedMailbox.has_value());
    EXPECT_FALSE(state.result.has_value());
    EXPECT_FALSE(state.error.has_value());
    // Nothing is left for an import to pair with the new mailbox.
    EXPECT_FALSE(state.startImport());
    // Choosing the same mailbox again changes nothing.
    MailSheetState same = reviewing(boxes, {message("med", Kind::medical)});
    same.select(same.mailboxID);
    EXPECT_EQ(same.phase, Phase::review);
    EXPECT_EQ(same.messages.size(), 1u);
}

TEST(MailSheetState, AnImportKeepsTheRulesOfTheSheetAndEndsDoneAfterItsRescan) {
    const std::vector<Mailbox> boxes{mailbox("Inbox", "/i")};
    MailSheetState state = reviewing(boxes, {message("med", Kind::medical)});
    ASSERT_TRUE(state.startImport());
    EXPECT_EQ(state.progress, "Saving 1 message\u2026");
    // A scan would show the messages half saved; the import's own rescan follows it.
    EXPECT_FALSE(state.startScan());
    // The import's stored state below carries no rules, as if it had been read before this edit.
    // Only its imported messages and last mailbox are taken over, so the word "Ema" survives.
    state.ruleWords = "Ema";
    state.applyRuleTexts();  // saved while the import runs

    zelt::MailImport::State stored;
    stored.imported = {{"med", "2024-03-05 - Subject med.txt"}};
    stored.lastMailbox = "Inbox";
    ExportResult result;
    result.messages = 1;
    state.imported(result, stored);
    EXPECT_EQ(state.state.imported, stored.imported);
    EXPECT_EQ(state.state.lastMailbox, "Inbox");
    EXPECT_EQ(state.state.rules.excludeWords, std::vector<std::string>{"Ema"});
    // The phase becomes done only with this rescan, after the import's result is in. The message
    // now counts as imported, so its tick goes, while the result stays for the sheet to show.
    state.rescanned({message("med", Kind::medical, Status::imported("2024-03-05 - Subject med.txt"))});
    EXPECT_EQ(state.phase, Phase::done);
    EXPECT_TRUE(state.chosen.empty());
    EXPECT_EQ(state.result, result);

    // A failed import returns to the review: what it saved before failing shows as imported,
    // the rest keeps its ticks.
    MailSheetState failing =
        reviewing(boxes, {message("a", Kind::medical), message("b", Kind::medical), message("c", Kind::possiblyMedical)});
    ASSERT_TRUE(failing.startImport());
    zelt::MailImport::State saved;
    saved.imported = {{"a", "a.txt"}};
    // The caller passes the bare reason and the state adds "Import failed: ". Of the two ticked
    // messages, "a" was saved and loses its tick while "b" keeps it. "c" was never ticked, and the
    // failure doesn't tick it.
    failing.importFailed("disk full",
                         {message("a", Kind::medical, Status::imported("a.txt")), message("b", Kind::medical),
                          message("c", Kind::possiblyMedical)},
                         saved);
    EXPECT_EQ(failing.phase, Phase::review);
    EXPECT_EQ(failing.error, "Import failed: disk full");
    EXPECT_EQ(failing.chosen, (std::set<std::string>{"b"}));
    EXPECT_EQ(failing.state.imported, saved.imported);
    // A new scan is allowed after a failure, and starting it clears the error.
    EXPECT_TRUE(failing.startScan());
    EXPECT_FALSE(failing.error.has_value());
}

}  // namespace
}  // namespace zeltara::mailimport
