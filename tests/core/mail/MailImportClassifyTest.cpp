/*
 * Checks how mail is chosen for import, from single building blocks up to a whole scan. The first
 * tests call the keyword expressions, the header and thread keys and the person rule directly. The
 * later ones write messages into a mailbox on disk and, where needed, earlier exported texts into
 * the destination folder, then scan and inspect each message's kind, fields and status. All files
 * must be written before scanning, since the scan sees only what is on disk. Status tests collect
 * results by message ID, because the order of the result depends on day and subject.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportKeys.hpp"
#include "ZeltCore/mail/MailImportKeywords.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::MailTreeBuilder;
using zelt::test::TempDir;
using zelt::test::TestMail;

namespace {

// Supplies the two inputs of a scan: messages to put in the mailbox, and text files that stand in
// the destination as if exported earlier. The mailbox, its paths and the scan call come from the
// base fixture.
class Classification : public zelt::test::MailboxTest {
protected:
    // A message from a neutral sender with the given subject and text.
    static TestMail mail(std::string subject, std::string text, std::string id = "") {
        TestMail m;
        m.from = "Someone <someone@example.com>";
        m.subject = std::move(subject);
        m.text = std::move(text);
        // Reads m.subject because the subject parameter has already been moved from. The default
        // ID follows from the subject, so two messages with one subject need explicit IDs, or the
        // scan takes them for duplicates.
        m.messageID = id.empty() ? "<" + m.subject + "@example.com>" : std::move(id);
        return m;
    }

    // The folder must exist first, since an ofstream creates the file but not its directories. The
    // temporary stream is closed at the end of the statement, so the file is complete before a
    // scan reads it.
    void writeExported(const std::string& name, const std::string& text) {
        fs::create_directories(destination);
        std::ofstream(destination / name, std::ios::binary) << text;
    }

    // Builds a text whose first line marks it as an export, followed by the header fields, a blank
    // line and the body. With an empty id the Message-ID line is left out, and the file can be
    // recognised only by day and subject.
    static std::string exported(const std::string& date, const std::string& subject, const std::string& id = "") {
        std::string text = "E-mail from the owner's \"INBOX\" mailbox (Apple Mail)\nFrom: a\nTo: b\nDate: " + date +
                           "\nSubject: " + subject + "\n";
        if (!id.empty()) text += "Message-ID: " + id + "\n";
        return text + "\nbody\n";
    }
};

}  // namespace

TEST(MailKeywords, DistinctMatchesInOrder) {
    // Matches are returned in lower case, in order of first appearance and without repeats, but
    // inflected forms such as "nemocnica" and "nemocnici" count as different words. Some entries
    // match whole words only: "krvný" does not count as "krv", nor "CTA" as "ct".
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Vyšetrenie krvi a VYŠETRENIE", {"vyšetrenie", "krvi"}},
        {"Nemocnica, nemocnici, NEMOCNICA", {"nemocnica", "nemocnici"}},
        {"krv, krvi, krvný obraz", {"krv", "krvi"}},
        {"lieky a liekov", {"lieky", "liekov"}},
        {"Očkovanie a ockovanie", {"očkovanie", "ockovanie"}},
        {"MUDr. Novák, CT a CTA, x-ray", {"mudr", "ct", "x-ray"}},
        {"Poliklinika, lab test, Lékař", {"poliklinika", "lab test", "lékař"}},
        {"nothing here", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(matches(medical(), c.text), c.words) << c.text;
    // The parentheses around the vector keep the commas in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(matches(legal(), "power of attorney; Súd, súdu"), (std::vector<std::string>{"power of attorney", "súd", "súdu"}));
    EXPECT_EQ(matches(financial(), "Výpis z účtu a faktúry"), (std::vector<std::string>{"výpis z účtu", "faktúry"}));
    EXPECT_EQ(matches(otherPerson(), "moja dcérka a my son"), (std::vector<std::string>{"dcérka", "my son"}));
    // A name counts as decorative when it begins with "logo" in any case or consists of 32 hex
    // digits before the extension; "logo" further inside a name is not enough.
    EXPECT_TRUE(decorativeName().search("LOGO_firmy.png"));
    EXPECT_TRUE(decorativeName().search("0123456789abcdef0123456789abcdef.jpg"));
    EXPECT_FALSE(decorativeName().search("report-logo.png"));
}

// The keyword expression tries only the entries that begin with the letter at a place; its
// matches must be those of trying every entry in order, also where one character folds to two
// letters ("ß", ligatures) or entries share their beginning.
TEST(MailKeywords, SameMatchesAsEveryEntryInOrder) {
    // A trailing "$" marks a whole word, and an entry without it also matches longer words that
    // begin with it. "lab test" stands before "lab" because the first entry that fits wins.
    const std::string_view entries[] = {"stomat", "sud$", "súd$", "súdu$", "ss$", "fi", "fl$", "špitál$", "x-ray",
                                        "lab test", "lab", "ı$", "straße", "ω"};
    // The (?w) flag selects Unicode word boundaries, so the plain expression treats accented
    // letters and hyphens by those rules.
    std::string plain = "(?w)\\b(";
    for (std::string_view entry : entries) {
        // No bar may follow the opening parenthesis, because an empty first alternative would
        // match at any word boundary.
        if (plain.back() != '(') plain += '|';
        // "sud$" becomes "sud\b" and "stomat" becomes "stomat\w*". Escaping keeps characters such
        // as the hyphen in "x-ray" literal.
        plain += entry.ends_with('$') ? escapeForRegex(entry.substr(0, entry.size() - 1)) + "\\b"
                                      : escapeForRegex(entry) + "\\w*";
    }
    const zelt::text::Regex everyEntry(plain + ")", true);
    const zelt::text::Regex grouped = keywordRegex(entries);

    const char* const texts[] = {
        "Stomatológ, STOMATOLÓGIA a \uFB06omatológ",  // the "st" ligature
        "súd, súdu, SÚDU, sud, Súdny",
        "ß, ẞ, SS, ss, Maße",
        "\uFB01nančný, \uFB02, FL, fl",
        "ŠPITÁL a špitáli",
        "X-RAY, lab test, labtest, lab",
        "ı, I, i, İ",
        "STRASSE, Straße, strasse",
        "Ω, ω, ὠ",
    };
    for (const char* text : texts) {
        EXPECT_EQ(matches(grouped, text), matches(everyEntry, text)) << text;
        // Guards against a false pass: two expressions that both find nothing would also compare
        // equal.
        EXPECT_FALSE(matches(grouped, text).empty()) << text;
    }
}

TEST(MailKeywords, HeaderAndThreadKeys) {
    // The key is the day, a unit separator and the subject in lower case with only letters and
    // digits kept. The reply prefix stays in, unlike in threadKey.
    EXPECT_EQ(headerKey("2024-03-05", "Re: Výsledky – krv (2)!"), "2024-03-05\x1Frevýsledkykrv2");
    EXPECT_EQ(headerKey("0000-00-00", ""), "0000-00-00\x1F");
    // Reply and forward prefixes are removed one after another, whatever their case and the spaces
    // around the colon, so "Re: FWD : Výsledky" gives "výsledky". "Reply about results" keeps its
    // beginning, as it has no prefix with a colon.
    const struct {
        const char* subject;
        const char* key;
    } cases[] = {
        {"  Re: FWD : Výsledky ", "výsledky"},
        {"Re:Re:  Odp: Kontrola", "kontrola"},
        {"Preposlaná správa: Očkovanie", "očkovanie"},
        {"AW: Befund", "befund"},
        {"Reply about results", "reply about results"},
        {"Fw: Re: x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(threadKey(c.subject), c.key) << c.subject;
}

TEST(MailRules, OtherPerson) {
    // Family names are found whole and regardless of case and accents, and returned as the rules
    // spell them: "ANICKA" gives "Anička", while "Petra" does not count as "Peter". An owner name
    // elsewhere in the text cancels the result, but one directly after the family member's first
    // name does not.
    Rules rules;
    rules.familyMembers = {"Anička", "Peter"};
    rules.ownerNames = {"Nováková"};
    const struct {
        const char* text;
        std::optional<std::string> name;
    } cases[] = {
        {"Výsledky pre ANICKA", "Anička"},
        {"Anička Nováková – výsledky", "Anička"},
        {"Pani Nováková a Anička", std::nullopt},
        {"Anička and her husband", std::nullopt},
        {"Peter's appointment", "Peter"},
        {"Petra", std::nullopt},
        {"nothing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rules.otherPerson(c.text), c.name) << c.text;

    // With no owner name in the rules, nobody is reported, even when a family name is present.
    Rules noOwner = rules;
    noOwner.ownerNames.clear();
    EXPECT_EQ(noOwner.otherPerson("Anička"), std::nullopt);
    Rules twoWords = rules;
    // A family entry of two words is not matched, although the text contains it exactly.
    twoWords.familyMembers = {"Anna Nová"};
    EXPECT_EQ(twoWords.otherPerson("Anna Nová"), std::nullopt);
}

TEST_F(Classification, KindsFromKeywordCounts) {
    // The letters in the notes count distinct medical (M), legal (L) and financial (F) words. Two
    // medical words outweigh the others, while a single one loses to one legal or two financial
    // words. A single financial word alone is not enough for that kind.
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"zmluva a vyšetrenie", Kind::legalOrFinancial},            // M 1, L 1
        {"zmluva, vyšetrenie, lekár", Kind::medical},               // M 2, L 1
        {"faktúra, invoice, vyšetrenie", Kind::legalOrFinancial},   // M 1, F 2
        {"faktúra, invoice, vyšetrenie, lekár", Kind::medical},     // M 2, F 2
        {"faktúra a invoice", Kind::legalOrFinancial},              // F 2
        {"faktúra", Kind::other},                                   // F 1
        {"Vyšetrenie a VYŠETRENIE", Kind::possiblyMedical},         // one word in two cases
        {"krvný obraz", Kind::other},
    };
    for (const auto& c : cases) add(mail(c.text, "text", "<" + std::to_string(next) + "@x>"));
    const std::vector<Message> messages = scanned();
    ASSERT_EQ(messages.size(), std::size(cases));
    for (const auto& c : cases) {
        // The scan sorts its result, so each message is looked up by subject instead of by its
        // place in the table.
        const auto found = std::find_if(messages.begin(), messages.end(), [&](const Message& m) { return m.subject == c.text; });
        ASSERT_NE(found, messages.end()) << c.text;
        EXPECT_EQ(found->kind, c.kind) << c.text;
    }
}

TEST_F(Classification, StatusRulesAndReasons) {
    State state;
    // The empty entry must be ignored: every subject contains the empty string, so it would
    // otherwise exclude all messages.
    state.rules.excludeSubjects = {"", "Newsletter"};
    // An entry may be a domain or a full address. The mixed case here checks that the comparison
    // ignores it.
    state.rules.excludeSenders = {"Spam.Example", "boss@work.example"};
    state.rules.excludeWords = {"Očkovanie"};
    // No ID is given here or for fromAddress, so theirs come from the subjects and are looked up
    // that way below. Both messages carry two medical words, so only the sender rule can leave
    // them out.
    TestMail fromDomain = mail("Výsledky vyšetrenia", "lekár");
    fromDomain.from = "x <x@spam.example>";
    TestMail fromAddress = mail("Vyšetrenie u lekára", "text");
    fromAddress.from = "Boss <Boss@Work.Example>";
    // Together with the subject this gives four medical words (vyšetrenie, lekár, nemocnica,
    // recept). Four are enough to keep bulk mail, while the three of bulkThree are not.
    TestMail bulkFour = mail("Vyšetrenie", "lekár, nemocnica, recept", "<bulk4@x>");
    bulkFour.extraHeaders = "List-Unsubscribe: <mailto:u@x>\r\n";
    TestMail bulkThree = mail("Vyšetrenie", "lekár, nemocnica", "<bulk3@x>");
    bulkThree.extraHeaders = bulkFour.extraHeaders;
    add(mail("Hello", "nothing to see", "<a@x>"));
    add(mail("Faktúra", "invoice za vyšetrenie", "<b@x>"));
    add(mail("Monthly NEWSLETTER", "vyšetrenie a lekár", "<c@x>"));
    add(fromDomain);
    add(fromAddress);
    add(mail("Termín", "očkovanie a vyšetrenie", "<d@x>"));
    // "preočkovanie" contains the excluded word but does not begin with it, so the rule for words
    // must not apply.
    add(mail("Termín", "preočkovanie a vyšetrenie", "<e@x>"));
    add(mail("Vyšetrenie", "pre moju dcérku u lekára", "<f@x>"));
    add(bulkFour);
    add(bulkThree);

    std::map<std::string, Status> byID;
    // Message IDs are stored without angle brackets, so "<a@x>" is found under "a@x".
    for (const Message& m : scanned(state)) byID[m.id] = m.status;
    EXPECT_EQ(byID["a@x"], Status::leftOut("no medical terms"));
    // "Faktúra" and "invoice" are two financial words against one medical word, which makes the
    // message legal or financial.
    EXPECT_EQ(byID["b@x"], Status::leftOut("legal or financial"));
    // The reason quotes the rule as the user wrote it, not the subject's "NEWSLETTER".
    EXPECT_EQ(byID["c@x"], Status::leftOut("your rule: subject contains \u201CNewsletter\u201D"));
    EXPECT_EQ(byID["Výsledky vyšetrenia@example.com"], Status::leftOut("your rule: sender spam.example"));
    EXPECT_EQ(byID["Vyšetrenie u lekára@example.com"], Status::leftOut("your rule: sender work.example"));
    EXPECT_EQ(byID["d@x"], Status::leftOut("your rule: mentions \u201COčkovanie\u201D"));
    EXPECT_EQ(byID["e@x"], Status::newMessage());
    EXPECT_EQ(byID["f@x"], Status::leftOut("may be about someone else (\u201Cdcérku\u201D)"));
    EXPECT_EQ(byID["bulk4@x"], Status::newMessage());
    EXPECT_EQ(byID["bulk3@x"], Status::leftOut("newsletter or bulk mail"));
}

TEST_F(Classification, ProgressEveryTwentyMessagesAndAtTheEnd) {
    std::vector<zelt::ProgressStep> calls;
    const auto record = [&](const zelt::ProgressStep& step) { calls.push_back(step); };
    scan(mailbox(), destination, {}, record);
    // An empty mailbox still reports one step, so a caller gets a call even when there is nothing
    // to do.
    EXPECT_EQ(calls, (std::vector<zelt::ProgressStep>{{0, 0, ""}}));

    for (int i = 0; i < 45; ++i) add(mail("m" + std::to_string(i), "text"));
    calls.clear();
    scan(mailbox(), destination, {}, record);
    // With 45 messages the steps fall at 0, 20 and 40, and the last one at 45 closes the rest of
    // 5.
    EXPECT_EQ(calls, (std::vector<zelt::ProgressStep>{{0, 45, ""}, {20, 45, ""}, {40, 45, ""}, {45, 45, ""}}));

    std::stop_source stop;
    // The stop is requested from inside the callback, while the scan is running, so the scan must
    // look at the token again after its start and end with an exception instead of a partial list.
    const auto stopAtTwenty = [&](const zelt::ProgressStep& step) {
        if (step.done == 20) stop.request_stop();
    };
    EXPECT_THROW(scan(mailbox(), destination, {}, stopAtTwenty, stop.get_token()), zelt::Cancelled);
}

TEST_F(Classification, MessageFields) {
    // The spaces and angle brackets around the ID must be removed, or it would not equal the
    // "<dup@x>" of the second message.
    TestMail m = mail("=?UTF-8?Q?O=C4=8Dkovanie?=", "Termín očkovania u lekára.", "  <dup@x> ");
    m.from = "=?ISO-8859-2?Q?Eva_Horv=E1thov=E1?= <Eva@Klinika.SK>";
    m.date = "Mon, 4 Mar 2024 08:00:00 +0100";
    // The images test the limit of 12,000 bytes: 11,999 is decorative and 12,000 is not, unless
    // the image is inline. The large logo.pdf is decorative by its name, and the four-byte PDF
    // shows that the size limit is not applied to documents. The invitation is a calendar although
    // its declared type is generic.
    m.attachments = {
        {"small.png", "image/png", std::string(11'999, 'x')},
        {"inline.png", "image/png", std::string(12'000, 'x'), true},
        {"photo.jpg", "image/jpeg", std::string(12'000, 'x')},
        {"logo.pdf", "application/pdf", std::string(100'000, 'x')},
        {"invite.ics", "application/octet-stream", "BEGIN:VCALENDAR"},
        {"Správa.pdf", "application/pdf", "%PDF", false, true},
    };
    // The path is kept to prove which copy survives: of two messages with one ID, the scan keeps
    // the one at the earlier path.
    const fs::path first = add(m);
    add(mail("Duplicate id, later path", "lekár", "<dup@x>"));
    TestMail noID = mail("Bez ID", "lekár a vyšetrenie");
    // The helper always sets an ID, so it is cleared here to make the scan use the file path as
    // the ID.
    noID.messageID.clear();
    noID.date = "Sun, 3 Mar 2024 08:00:00 +0100";
    const fs::path third = tree.message(box, "300", noID.build(), "Messages", true);

    const std::vector<Message> messages = scanned();
    ASSERT_EQ(messages.size(), 2u);
    // Newer days come first, so the message of 4 March precedes the one of 3 March.
    const Message& a = messages[0];
    EXPECT_EQ(a.id, "dup@x");
    EXPECT_EQ(a.file, first);
    EXPECT_FALSE(a.partial);
    EXPECT_EQ(a.day, "2024-03-04");
    EXPECT_EQ(a.dateHeader, "Mon, 4 Mar 2024 08:00:00 +0100");
    EXPECT_EQ(a.from, "Eva Horváthová <Eva@Klinika.SK>");
    EXPECT_EQ(a.fromAddress, "eva@klinika.sk");
    EXPECT_EQ(a.subject, "Očkovanie");
    EXPECT_EQ(a.thread(), "očkovanie");
    // Unicode word boundaries make "klinika" after the "@" of the address part of one word.
    EXPECT_EQ(a.medicalWords, (std::vector<std::string>{"očkovanie", "očkovania", "lekára"}));
    EXPECT_EQ(a.kind, Kind::medical);
    EXPECT_TRUE(a.canImport());
    // Characters are counted, not bytes: the text has 26 characters but takes 29 bytes, as "í",
    // "č" and "á" need two each.
    EXPECT_EQ(a.bodyCharacters, 26);

    std::vector<std::tuple<std::string, bool, bool>> attachments;
    for (const Attachment& x : a.attachments) attachments.emplace_back(x.name, x.decorative, x.isCalendar);
    EXPECT_EQ(attachments, (std::vector<std::tuple<std::string, bool, bool>>{
                               {"small.png", true, false},
                               {"inline.png", true, false},
                               {"photo.jpg", false, false},
                               {"logo.pdf", true, false},
                               {"invite.ics", false, true},
                               {"Správa.pdf", false, false},
                           }));
    EXPECT_EQ(a.attachments[2].bytes, 12'000);
    EXPECT_EQ(a.attachments[2].type, "image/jpeg");
    // Decorative files and calendar entries are left out, so of the six only photo.jpg and
    // Správa.pdf remain.
    ASSERT_EQ(a.realAttachments().size(), 2u);
    EXPECT_EQ(a.realAttachments()[1].name, "Správa.pdf");

    const Message& b = messages[1];
    EXPECT_EQ(b.id, third.string());
    EXPECT_TRUE(b.partial);
}

TEST_F(Classification, SortedByDayThenSubjectDescending) {
    TestMail older = mail("Zubár", "lekár");
    older.date = "1 Jan 2023";
    TestMail a = mail("Alergia", "lekár");
    TestMail c = mail("Cukor", "lekár");
    TestMail undated = mail("Bez dátumu", "lekár");
    // A date that cannot be read does not drop the message; it is placed after all dated ones.
    undated.date = "someday";
    for (const TestMail& m : {older, a, c, undated}) add(m);
    std::vector<std::string> subjects;
    for (const Message& m : scanned()) subjects.push_back(m.subject);
    // Alergia and Cukor share the builder's default date, so the subject decides between them, and
    // in descending order Cukor comes first.
    EXPECT_EQ(subjects, (std::vector<std::string>{"Cukor", "Alergia", "Zubár", "Bez dátumu"}));
}

TEST_F(Classification, ExportedTextsAreRecognised) {
    writeExported("2024-03-05 - Výsledky.txt", exported("Tue, 5 Mar 2024 10:00:00 +0100", "Výsledky", "<one@x>"));
    // The second Message-ID stands after the blank line, in the body. Reading must stop at that
    // line, or the file would be recorded under the ID of the forwarded message.
    writeExported("2024-03-05 - Výsledky (2).txt",
                  exported("Tue, 5 Mar 2024 11:00:00 +0100", "Výsledky", "") +
                      "\nForwarded:\nMessage-ID: forwarded@x\nSubject: Iné\n");
    // Neither this file nor the next may count: this one lacks the opening words "E-mail from",
    // and the other has them but is not a .txt file.
    writeExported("notes.txt", "Just notes\nMessage-ID: <stray@x>\n");
    writeExported("2024-03-05 - report.pdf", "E-mail from nowhere\nMessage-ID: pdf@x\n");
    const Existing found = existing(destination);
    EXPECT_EQ(found.byID, (std::map<std::string, std::string>{{"<one@x>", "2024-03-05 - Výsledky.txt"}}));
    ASSERT_EQ(found.byHeader.size(), 1u);
    const auto& names = found.byHeader.at(headerKey("2024-03-05", "Výsledky"));
    // The hour is not part of the key, so both files fall under one day and subject. The file that
    // has an ID is listed here too.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_TRUE(existing(temp / "absent").byID.empty());
}

TEST_F(Classification, ImportedStatusFromStateIDsAndHeaderKeys) {
    // Three messages of one day with one subject, two exported files of that day and subject.
    for (const char* id : {"<s1@x>", "<s2@x>", "<s3@x>"}) add(mail("Výsledky krvi", "vyšetrenie a lekár", id));
    writeExported("2024-03-05 - Výsledky krvi.txt", exported("Tue, 5 Mar 2024", "Výsledky krvi"));
    writeExported("2024-03-05 - Výsledky krvi (2).txt", exported("Tue, 5 Mar 2024", "Výsledky krvi"));
    // Saved before although it has no medical terms.
    add(mail("Hello", "nothing", "<hello@x>"));
    writeExported("2024-03-05 - Hello.txt", exported("Tue, 5 Mar 2024", "Hello", "hello@x"));

    std::map<std::string, Status> byID;
    for (const Message& m : scanned()) byID[m.id] = m.status;
    // The files are handed out in folder listing order, one message each.
    const std::set<std::string> files = {byID["s1@x"].text, byID["s2@x"].text};
    EXPECT_EQ(files, (std::set<std::string>{"2024-03-05 - Výsledky krvi.txt", "2024-03-05 - Výsledky krvi (2).txt"}));
    EXPECT_EQ(byID["s1@x"].which, Status::Case::imported);
    EXPECT_EQ(byID["s2@x"].which, Status::Case::imported);
    // Both files have been handed out by then, so the third message stays new although its day and
    // subject match.
    EXPECT_EQ(byID["s3@x"], Status::newMessage());
    // An earlier export outranks the keywords: without it the message would be left out for having
    // no medical terms.
    EXPECT_EQ(byID["hello@x"], Status::imported("2024-03-05 - Hello.txt"));
}

TEST_F(Classification, AFileKnownByIDIsNotClaimedByAnotherMessage) {
    // The never-exported message comes first in path order; the exported one is known to the
    // import state, and its file must not be given to the first one as well.
    add(mail("Kontrola", "vyšetrenie a lekár", "<never@x>"));
    add(mail("Kontrola", "vyšetrenie a lekár", "<saved@x>"));
    add(mail("Očkovanie", "vyšetrenie a lekár", "<byid@x>"));
    add(mail("Očkovanie", "vyšetrenie a lekár", "<other@x>"));
    // This file carries no Message-ID, so only the import state ties it to saved@x. By day and
    // subject alone it would fit never@x equally well.
    writeExported("2024-03-05 - Kontrola.txt", exported("Tue, 5 Mar 2024", "Kontrola"));
    // Here the link is the Message-ID inside the file. In both pairs, files claimed by ID must be
    // set aside before the rest are handed out by day and subject.
    writeExported("2024-03-05 - Očkovanie.txt", exported("Tue, 5 Mar 2024", "Očkovanie", "byid@x"));
    State state;
    state.imported["saved@x"] = "2024-03-05 - Kontrola.txt";

    std::map<std::string, Status> byID;
    for (const Message& m : scanned(state)) byID[m.id] = m.status;
    EXPECT_EQ(byID["saved@x"], Status::imported("2024-03-05 - Kontrola.txt"));
    EXPECT_EQ(byID["never@x"], Status::newMessage());
    EXPECT_EQ(byID["byid@x"], Status::imported("2024-03-05 - Očkovanie.txt"));
    EXPECT_EQ(byID["other@x"], Status::newMessage());
}

TEST_F(Classification, AnEmptySubjectIsRecognisedOnlyByID) {
    add(mail("", "vyšetrenie a lekár", "<empty1@x>"));
    add(mail("", "vyšetrenie a lekár", "<empty2@x>"));
    // The export writes "(no subject)" where the message has nothing. Its key therefore ends in
    // "nosubject", while the message's key ends right after the separator, so the two never meet
    // and only the ID can link them.
    writeExported("2024-03-05 - (no subject).txt", exported("Tue, 5 Mar 2024", "(no subject)", "empty1@x"));
    std::map<std::string, Status> byID;
    for (const Message& m : scanned()) byID[m.id] = m.status;
    EXPECT_EQ(byID["empty1@x"], Status::imported("2024-03-05 - (no subject).txt"));
    EXPECT_EQ(byID["empty2@x"], Status::newMessage());
}
