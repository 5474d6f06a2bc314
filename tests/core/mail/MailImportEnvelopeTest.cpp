/*
 * Checks how the header block of an exported mail text is read back into an Envelope, and how that
 * envelope then finds the attachment files saved beside the text. Parsing is tested first on
 * strings and then on files, where only the first 3,000 bytes are read. The last test sets an
 * attachment list by hand and matches it against file names, so it depends on neither parsing nor
 * the disk.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>

namespace fs = std::filesystem;
using namespace zelt::MailImport;
using zelt::test::TempDir;

namespace {

// Ends after a field line without the closing blank line, so a test can append further fields to
// the same block.
const std::string kHeader =
    "E-mail from the owner's \"INBOX\" mailbox (Apple Mail)\n"
    "From: \"Eva Horváthová\" <Eva@Klinika.sk>\n"
    "To: owner@example.com\n"
    "Date: Tue, 5 Mar 2024 10:00:00 +0100\n"
    "Subject: Re: Fwd: Výsledky\n"
    "Message-ID: a@b\n";

}  // namespace

TEST(MailEnvelope, ReadingTheHeaderBlock) {
    // The bracketed note after the names is cut off. Everything after the blank line is body, so
    // the forwarded fields must not replace the real ones.
    const auto envelope = envelopeFromText(
        kHeader + "Attachments: a.pdf | b, c.pdf (saved next to this file with the same date prefix)\n\n"
                  "From: forwarded@x\nSubject: Forwarded\nAttachments: evil.pdf\n");
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->from, "\"Eva Horváthová\" <Eva@Klinika.sk>");
    EXPECT_EQ(envelope->to, "owner@example.com");
    EXPECT_EQ(envelope->date, "Tue, 5 Mar 2024 10:00:00 +0100");
    EXPECT_EQ(envelope->subject, "Re: Fwd: Výsledky");
    EXPECT_EQ(envelope->attachmentList, "a.pdf | b, c.pdf");
    // With " | " as separator, a comma is part of the name, and "b, c.pdf" stays whole.
    EXPECT_EQ(envelope->attachments, (std::vector<std::string>{"a.pdf", "b, c.pdf"}));
    EXPECT_EQ(envelope->thread(), "výsledky");
    EXPECT_EQ(envelope->sender(), "Eva Horváthová");

    // Only the opening characters "E-mail from" are compared, so "fromage" passes. Without a " | "
    // the list is split at commas, the names are trimmed and empty ones dropped.
    const auto commas = envelopeFromText("E-mail fromage\nAttachments: x.pdf,  y.pdf , \nSubject: s");
    ASSERT_TRUE(commas);
    EXPECT_EQ(commas->attachments, (std::vector<std::string>{"x.pdf", "y.pdf"}));
    EXPECT_EQ(commas->subject, "s");

    EXPECT_FALSE(envelopeFromText("From: a\nSubject: b\n"));
    EXPECT_FALSE(envelopeFromText(""));
    // A recognised text without fields gives an empty envelope, which differs from the nullopt for
    // a text that is no export.
    EXPECT_EQ(envelopeFromText("E-mail from x"), Envelope{});
}

TEST(MailEnvelope, Sender) {
    // The display name is used without its quotes. If it is missing or empty, the address in angle
    // brackets is taken in lower case, while a bare address stays as written.
    const struct {
        const char* from;
        const char* sender;
    } cases[] = {
        {"\"Eva Horváthová\" <eva@x.sk>", "Eva Horváthová"},
        {"'Lab' <lab@x.sk>", "Lab"},
        {"<Lab@X.SK>", "lab@x.sk"},
        {"\"\" <Lab@X.SK>", "lab@x.sk"},
        {"Lab@X.sk", "Lab@X.sk"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Envelope envelope;
        envelope.from = c.from;
        EXPECT_EQ(envelope.sender(), c.sender) << c.from;
    }
}

TEST(MailEnvelope, ReadingAFileLooksAtItsBeginningOnly) {
    TempDir temp;
    EXPECT_FALSE(envelope(temp / "missing.txt"));
    // A directory is treated like a missing file and gives no envelope.
    EXPECT_FALSE(envelope(temp.path()));

    // Header and padding fill 2,999 bytes and the line break is the 3,000th, so "Attachments"
    // begins just past the part that is read.
    const std::string padding(3000 - kHeader.size() - 1, 'x');
    std::ofstream(temp / "late.txt") << kHeader << padding << "\nAttachments: late.pdf\n";
    const auto late = envelope(temp / "late.txt");
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->attachments.empty());

    // A character cut at the 3,000th byte becomes a replacement character.
    const std::string cut = kHeader + "Attachments: " + std::string(3000 - kHeader.size() - 14, 'a') + "ž";
    // The label takes 13 bytes, so the last "a" is byte 2,999 and the two bytes of "ž" fall on
    // both sides of the limit.
    std::ofstream(temp / "cut.txt") << cut;
    const auto cutEnvelope = envelope(temp / "cut.txt");
    ASSERT_TRUE(cutEnvelope);
    EXPECT_TRUE(cutEnvelope->attachmentList.ends_with("a\xEF\xBF\xBD"));
}

TEST(MailEnvelope, AttachmentFilesMatchEachListedName) {
    Envelope envelope;
    // Saved names are cut to 120 characters, so of these 130 letters 120 remain and the extension
    // is lost.
    const std::string longName = std::string(130, 'L') + ".pdf";
    envelope.attachmentList = "report.pdf | Výsledky 10:30.pdf | Caf\x65\xCC\x81.pdf | " + longName;
    // The near misses must all be refused: endings of a listed name ("t.pdf", "port.pdf"), another
    // day, the mail's own text and a bracketed suffix that is no number. Accepted are numbered
    // copies, other letter case, a hyphen for the colon and "é" as one character instead of "e"
    // with a combining accent.
    const std::vector<std::string> names = {
        "2024-03-05 - report.pdf",
        "2024-03-05 - Výsledky vyšetrenia.txt",
        "2024-03-05 - t.pdf",
        "2024-03-05 - port.pdf",
        "2024-03-04 - report.pdf",
        "2024-03-05 - report (2).pdf",
        "2024-03-05 - REPORT.PDF",
        "2024-03-05 - Výsledky 10-30.pdf",
        "2024-03-05 - Café.pdf",
        "2024-03-05 - " + std::string(120, 'L'),
        "2024-03-05 - " + std::string(120, 'L') + " (3)",
        "2024-03-05 - report.pdf.TXT",
        "2024-03-05 - report (x).pdf",
    };
    EXPECT_EQ(attachmentFiles(envelope, "2024-03-05", names),
              (std::vector<std::string>{"2024-03-05 - report.pdf", "2024-03-05 - report (2).pdf",
                                        "2024-03-05 - REPORT.PDF", "2024-03-05 - Výsledky 10-30.pdf",
                                        "2024-03-05 - Café.pdf", "2024-03-05 - " + std::string(120, 'L'),
                                        "2024-03-05 - " + std::string(120, 'L') + " (3)"}));

    // The set overload must find the same seven files; they come back in the set's sorted order
    // instead of the list's.
    const std::set<std::string> set(names.begin(), names.end());
    const std::vector<std::string> fromSet = attachmentFiles(envelope, "2024-03-05", set);
    EXPECT_EQ(fromSet.size(), 7u);
    EXPECT_TRUE(std::is_sorted(fromSet.begin(), fromSet.end()));

    // A single name containing ", " is one name; with no list there is nothing.
    Envelope comma;
    comma.attachmentList = "a, b.pdf";
    EXPECT_EQ(attachmentFiles(comma, "2024-03-05", std::vector<std::string>{"2024-03-05 - a, b.pdf", "2024-03-05 - b.pdf"}),
              (std::vector<std::string>{"2024-03-05 - a, b.pdf", "2024-03-05 - b.pdf"}));
    EXPECT_TRUE(attachmentFiles(Envelope{}, "2024-03-05", names).empty());
}
