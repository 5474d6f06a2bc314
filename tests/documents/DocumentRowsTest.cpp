#include <gtest/gtest.h>

#include "Zeltara/Documents/DocumentRows.hpp"
#include "tests/documents/DocumentSamples.hpp"

namespace {

using namespace zeltara::documents;
using zeltara::DocRow;
using zeltara::test::doc;
using zeltara::test::envelope;

std::vector<std::string> ids(const std::vector<DocRow>& rows) {
    std::vector<std::string> out;
    for (const DocRow& row : rows) out.push_back(row.id);
    return out;
}

// A letter, a lab report, an e-mail with one attachment, a second e-mail of the same
// conversation, an ignored document and a version of another.
struct Library {
    std::vector<DocRow> documents;
    Envelopes emails;
    std::map<std::string, std::string> attachmentOf;
    MailLookup mail{emails, attachmentOf};

    Library() {
        DocRow letter = doc("letter", "Cardiology letter", "2024-03-05");
        letter.provider = "Dr. Novák";
        letter.tags = "Heart,follow-up";
        letter.documentType = "letter";
        DocRow lab = doc("lab", "blood count", "2023");
        lab.documentType = "lab_report";
        lab.specialty = "Haematology lab";
        lab.tags = "heart";
        DocRow mail = doc("mail", "Results by e-mail", "2024-03-07");
        DocRow attached = doc("attached", "Result PDF", "2024-03-07");
        attached.filename = "result.pdf";
        DocRow reply = doc("reply", "Re: Results", "2024-03-08");
        DocRow ignored = doc("ignored", "Old scan", std::nullopt, zelt::IndexStatus::ignored);
        DocRow version = doc("version", "Letter photo", "2024-03-05", zelt::IndexStatus::duplicate);
        DocRow waiting = doc("waiting", "Waiting", "2022-01-02", zelt::IndexStatus::new_);
        documents = {letter, lab, mail, attached, reply, ignored, version, waiting};
        emails["mail"] = envelope("Lab Ward <results@ward.example>", "Your results");
        emails["reply"] = envelope("Tomáš <me@home.example>", "Re: Your results");
        attachmentOf["attached"] = "mail";
    }

    std::vector<std::string> listed(DocumentFilter filter) const {
        return ids(documentRows(documents, filter, mail, defaultSortOrder()));
    }
};

DocumentFilter everything() {
    DocumentFilter filter;
    filter.scope = "all";
    return filter;
}

TEST(DocumentRows, ScopesAndTheirCountsIgnoreTheOtherFilters) {
    Library library;
    DocumentFilter filter;
    EXPECT_EQ(library.listed(filter), (std::vector<std::string>{"reply", "mail", "attached", "letter", "lab", "waiting"}));
    filter.scope = "attention";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"waiting"});
    filter.scope = "ignored";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"ignored"});
    filter.scope = "duplicates";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"version"});
    filter.scope = "anything else";
    EXPECT_EQ(library.listed(filter).size(), 8u);

    // The counts come from the whole list; "active" is the model's own number.
    EXPECT_EQ(scopeCount("active", library.documents, 42), 42);
    EXPECT_EQ(scopeCount("attention", library.documents, 0), 1);
    EXPECT_EQ(scopeCount("duplicates", library.documents, 0), 1);
    EXPECT_EQ(scopeCount("all", library.documents, 0), 8);
}

TEST(DocumentRows, TextFilterIsUntrimmedCaseInsensitiveAndAccentSensitive) {
    Library library;
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        // A single space is a filter: only texts with a space stay.
        {" ", {"reply", "mail", "attached", "letter", "version", "lab", "ignored"}},
        {"CARDIO", {"letter"}},
        {"novák", {"letter"}},
        {"novak", {}},  // accents are significant
        {"haematology", {"lab"}},
        {"follow-up", {"letter"}},  // the whole tags text
        // An e-mail by its raw sender address and by its subject; its attachment only by its own fields.
        {"results@ward", {"mail"}},
        {"your results", {"reply", "mail"}},
        {"result.pdf", {"attached"}},
    };
    for (const Case& c : cases) {
        DocumentFilter filter = everything();
        filter.text = c.text;
        EXPECT_EQ(library.listed(filter), c.expected) << "\"" << c.text << "\"";
    }
}

TEST(DocumentRows, TypeKindTagAndConversationFilters) {
    Library library;
    DocumentFilter filter = everything();
    filter.type = "lab_report";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"lab"});  // documents without a type drop out

    filter = everything();
    filter.kind = "documents";
    EXPECT_EQ(library.listed(filter), (std::vector<std::string>{"letter", "version", "lab", "waiting", "ignored"}));
    filter.kind = "messages";
    EXPECT_EQ(library.listed(filter), (std::vector<std::string>{"reply", "mail", "attached"}));

    filter = everything();
    filter.thread = library.emails.at("mail").thread();
    ASSERT_EQ(library.emails.at("reply").thread(), *filter.thread);
    EXPECT_EQ(library.listed(filter), (std::vector<std::string>{"reply", "mail", "attached"}));
    filter.thread = "another conversation";
    EXPECT_TRUE(library.listed(filter).empty());

    // Tags differing in case are different tags.
    filter = everything();
    filter.tag = "heart";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"lab"});
    filter.tag = "Heart";
    EXPECT_EQ(library.listed(filter), std::vector<std::string>{"letter"});
}

TEST(DocumentRows, AHiddenKindPickerNeverHidesDocuments) {
    // A "messages" choice stored while the library had e-mail must not empty the list once
    // the picker is gone (no e-mail left), since nothing on screen could undo it.
    EXPECT_EQ(effectiveKind("messages", false), "all");
    EXPECT_EQ(effectiveKind("documents", false), "all");
    EXPECT_EQ(effectiveKind("messages", true), "messages");

    Library library;
    library.emails.clear();
    library.attachmentOf.clear();
    DocumentFilter filter = everything();
    filter.kind = effectiveKind("messages", !library.emails.empty());
    EXPECT_EQ(library.listed(filter).size(), 8u);
}

TEST(DocumentRows, SortingComparesPlainTextAndIsStable) {
    std::vector<DocRow> rows{doc("a", "beta", "2024-03-05"), doc("b", "Zulu", std::nullopt), doc("c", "alpha", "2024"),
                             doc("d", "Äpfel", "2024-03"), doc("e", "same", "2024-03-05")};
    sortRows(rows, defaultSortOrder());
    // Newest first, a partial date after the fuller dates it prefixes, undated last; equal
    // dates keep the list's order.
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"a", "e", "d", "c", "b"}));
    sortRows(rows, {{SortColumn::date, true}});
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"b", "c", "d", "a", "e"}));
    // Upper-case Latin before lower case, and both before a letter outside ASCII.
    sortRows(rows, {{SortColumn::title, true}});
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"b", "c", "a", "e", "d"}));
}

TEST(DocumentRows, TypesSelectionAndLabels) {
    Library library;
    library.documents[0].documentType = "referral";
    library.documents[2].documentType = "lab_report";
    EXPECT_EQ(documentTypes(library.documents), (std::vector<std::string>{"lab_report", "referral"}));
    EXPECT_EQ(typeLabel("lab_report"), "Lab Report");
    EXPECT_EQ(typeLabel("DISCHARGE_summary"), "Discharge Summary");

    // Ids without a document drop out; the rest are newest first.
    EXPECT_EQ(ids(selectedDocuments({"lab", "gone", "reply", "letter"}, library.documents)),
              (std::vector<std::string>{"reply", "letter", "lab"}));
}

// Opening a document drops only the narrowings that hide it; the scope is the model's.
TEST(DocumentRows, RevealingDropsOnlyWhatHidesTheDocument) {
    Library library;
    const DocRow& letter = library.documents[0];
    DocumentFilter filter;
    filter.scope = "duplicates";
    filter.text = "novák";
    filter.type = "letter";
    filter.tag = "Heart";
    EXPECT_EQ(revealing(letter, filter, library.mail), filter);

    const DocumentFilter kept = filter;
    const auto with = [&](std::string text, std::string type, std::optional<std::string> tag) {
        DocumentFilter one = kept;
        one.text = std::move(text);
        one.type = std::move(type);
        one.tag = std::move(tag);
        return one;
    };
    struct Case {
        std::string text, type;
        std::optional<std::string> tag;
        DocumentFilter wanted;
    };
    const Case cases[] = {{"zzz", "letter", "Heart", with("", "letter", "Heart")},
                          {"novák", "lab_report", "Heart", with("novák", "all", "Heart")},
                          {"novák", "letter", "heart", with("novák", "letter", std::nullopt)},
                          {"zzz", "lab_report", "heart", with("", "all", std::nullopt)}};
    for (const Case& c : cases) {
        const DocumentFilter revealed = revealing(letter, with(c.text, c.type, c.tag), library.mail);
        EXPECT_EQ(revealed, c.wanted) << c.text << " " << c.type;
        DocumentFilter anyScope = revealed;
        anyScope.scope = "all";
        EXPECT_TRUE(passes(letter, anyScope, library.mail)) << c.text << " " << c.type;
    }
}

}  // namespace
