/*
 * Pins the words of the Documents screen: counts, banners, empty states, picker entries, questions
 * about the Trash and the parts of a title cell. The functions turn plain rows and maps into
 * strings or small structs, so no window, model or library is needed. Mail is given as two maps,
 * envelopes by document id and the message id for each attachment's document id, which a
 * MailLookup brings together.
 */
#include <gtest/gtest.h>

#include "Zeltara/Documents/DocumentTexts.hpp"
#include "tests/documents/DocumentSamples.hpp"

namespace {

using namespace zeltara::documents;
using zeltara::DocRow;
using zeltara::test::doc;
using zeltara::test::envelope;

TEST(DocumentTexts, CountsBannersFootersAndEmptyStates) {
    EXPECT_EQ(duplicatesBannerText(1), "1 possible duplicate \u2014 the same visit may be counted twice.");
    EXPECT_EQ(duplicatesBannerText(3), "3 possible duplicates \u2014 the same visit may be counted twice.");
    // The banner needs at least one duplicate and the active scope; in "all" it stays away even
    // with one.
    EXPECT_TRUE(showsDuplicatesBanner(1, "active"));
    EXPECT_FALSE(showsDuplicatesBanner(1, "all"));
    EXPECT_FALSE(showsDuplicatesBanner(0, "active"));
    EXPECT_EQ(footerText(0), "0 documents");
    EXPECT_EQ(footerText(1), "1 document");
    EXPECT_EQ(footerText(2), "2 documents");

    EXPECT_EQ(emptyTable("").title, "No documents here");
    // A single space counts as a search and is quoted as typed; the empty string gets the general
    // title instead.
    EXPECT_EQ(emptyTable(" ").description, "No document matches \u201C \u201D in this list.");
    EXPECT_EQ(noSelection(12).description,
              "12 active documents. Select several (Ctrl-click) to tag, merge, ignore or trash them together.");
    EXPECT_EQ(tagMenuLabel(std::nullopt), "Tags");
    EXPECT_EQ(tagMenuLabel(std::string("Heart")), "#Heart");
}

TEST(DocumentTexts, PickerItems) {
    const std::vector<DocRow> documents{doc("a", "A"), doc("b", "B", std::nullopt, zelt::IndexStatus::ignored),
                                        doc("c", "C", std::nullopt, zelt::IndexStatus::failed)};
    // The failed row is the one that needs attention and the ignored row has a scope of its own,
    // while All counts all three.
    const std::vector<PickerItem> scopes = scopeItems(documents, 1);
    ASSERT_EQ(scopes.size(), 5u);
    EXPECT_EQ(scopes[0], (PickerItem{"Active (1)", "active"}));
    EXPECT_EQ(scopes[1], (PickerItem{"Needs attention (1)", "attention"}));
    EXPECT_EQ(scopes[2], (PickerItem{"Ignored (1)", "ignored"}));
    EXPECT_EQ(scopes[3], (PickerItem{"Versions (0)", "duplicates"}));
    EXPECT_EQ(scopes[4], (PickerItem{"All (3)", "all"}));

    Envelopes emails{{"m1", envelope("a@b", "x")}, {"m2", envelope("a@b", "y")}};
    std::map<std::string, std::string> attachments{{"p", "m1"}};
    const MailLookup mail{emails, attachments};
    // Messages and attachments are added up, 2 + 1 = 3, whereas the tooltip below counts them
    // apart.
    EXPECT_EQ(kindItems(mail)[2], (PickerItem{"Messages & attachments (3)", "messages"}));
    EXPECT_EQ(kindTooltip(mail), "Documents, or e-mail correspondence imported from Mail (2 messages) with its 1 attachment");
}

TEST(DocumentTexts, TrashTitleNamesTheFileNotTheTitle) {
    DocRow row = doc("a", "Blood count");
    row.filename = "scan 14.pdf";
    // One id with its row names the file. Without a row, or with two ids, the question falls back
    // to a count, even though a row is passed in the last case.
    EXPECT_EQ(trashQuestion({"a"}, row), "Move \u201Cscan 14.pdf\u201D to the Trash?");
    EXPECT_EQ(trashQuestion({"gone"}, std::nullopt), "Move 1 document to the Trash?");
    EXPECT_EQ(trashQuestion({"a", "b"}, row), "Move 2 documents to the Trash?");
}

// A document whose file is missing leaves only its folder in the Trash: the confirmation names
// no file that is not moved; a document the list does not have is named by its folder alone.
TEST(DocumentTexts, TrashedItemsOfAMissingDocumentAreItsFolderAlone) {
    DocRow row = doc("0123456789abcdef", "Blood count");
    row.filename = "scan 14.pdf";
    EXPECT_EQ(trashedItems(row.id, row), (TrashedItems{"scan 14.pdf", "0123456789abcdef"}));
    // The row keeps its file name and just the status changes, so it is the status that takes the
    // file out of the items.
    row.status = zelt::IndexStatus::missing;
    const TrashedItems missing = trashedItems(row.id, row);
    EXPECT_EQ(missing, (TrashedItems{std::nullopt, "0123456789abcdef"}));
    EXPECT_EQ(trashExplanation({missing}),
              "The document's file is missing; its transcription, translation and extracted data go to the "
              "Trash as the folder \u201C0123456789abcdef\u201D. You can restore it from there.");
    EXPECT_EQ(trashedItemLines({missing, trashedItems("fedcba9876543210", std::nullopt)}),
              "\u201C0123456789abcdef\u201D\n\u201Cfedcba9876543210\u201D");
}

TEST(DocumentTexts, TitleCells) {
    Envelopes emails{{"mail", envelope("Lab Ward <results@ward.example>", "Your results")},
                     {"reply", envelope("me@home.example", "Re: Your results")}};
    // "orphan" belongs to a message that is not among the envelopes, for the fallback checked
    // below.
    std::map<std::string, std::string> attachments{{"pdf", "mail"}, {"orphan", "unknown"}};
    const MailLookup mail{emails, attachments};
    // Sizes are keyed by the envelope's thread. The 2 is set by hand here and comes back in the
    // badge "2 in conversation".
    const std::map<std::string, std::int64_t> sizes{{emails.at("mail").thread(), 2}};

    DocRow letter = doc("letter", "Letter", "2024-03-05", zelt::IndexStatus::failed);
    letter.language = "sk";
    letter.docDateSource = "filename";
    // The empty tag between the commas is dropped, which leaves #a and #b.
    letter.tags = "a,,b";
    const TitleCell plain = titleCell(letter, mail, sizes);
    EXPECT_EQ(plain.mark, TitleCell::Mark::none);
    EXPECT_EQ(plain.description, "letter.pdf");
    EXPECT_EQ(plain.languageCode, std::string("SK"));
    EXPECT_TRUE(plain.dateFromFilename);
    EXPECT_EQ(plain.tags, (std::vector<std::string>{"#a", "#b"}));
    EXPECT_EQ(plain.statusChip, zelt::IndexStatus::failed);
    // The spoken label joins title, date, language and status, with the language by its name where
    // the cell shows the code SK.
    EXPECT_EQ(plain.accessibilityLabel, "Letter, 5 Mar 2024, Slovak, failed");

    const TitleCell email = titleCell(doc("mail", "Results"), mail, sizes);
    EXPECT_EQ(email.mark, TitleCell::Mark::email);
    EXPECT_EQ(email.markTooltip, "E-mail from Lab Ward");
    EXPECT_EQ(email.description, "Lab Ward \u00B7 Your results");
    EXPECT_EQ(email.descriptionTooltip, "From Lab Ward <results@ward.example>\nSubject: Your results");
    EXPECT_EQ(email.conversationBadge, std::string("2 in conversation"));
    // A processed document has no chip; a status is shown where it differs from the normal case,
    // as with failed above and ignored below.
    EXPECT_EQ(email.statusChip, std::nullopt);
    EXPECT_EQ(email.date, "Undated");
    // Without a date or a language the label keeps their places, with "Undated" and a dash.
    EXPECT_EQ(email.accessibilityLabel, "E-mail from Lab Ward: Results, Undated, \u2014");

    const TitleCell attachment = titleCell(doc("pdf", "Result"), mail, sizes);
    EXPECT_EQ(attachment.mark, TitleCell::Mark::attachment);
    EXPECT_EQ(attachment.description, "attached to: Your results");
    // The message is unknown, so there is no subject to show and the description is the file name,
    // as for a plain document.
    EXPECT_EQ(titleCell(doc("orphan", "Lost"), mail, sizes).description, "orphan.pdf");

    DocRow other = doc("other", "Ema's blood count", "2024", zelt::IndexStatus::processed);
    other.aboutOther = "Ema";
    EXPECT_TRUE(titleCell(other, mail, sizes).notYours);
    // Ignoring outranks the hint that the record is about someone else: that mark goes, and the
    // row is dimmed with an "ignored" chip instead.
    other.status = zelt::IndexStatus::ignored;
    const TitleCell ignored = titleCell(other, mail, sizes);
    EXPECT_FALSE(ignored.notYours);
    EXPECT_TRUE(ignored.dimmed);
    EXPECT_EQ(ignored.statusChip, zelt::IndexStatus::ignored);
}

}  // namespace
