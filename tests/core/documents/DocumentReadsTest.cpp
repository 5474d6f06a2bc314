/*
 * Checks the functions that read documents out of the database: the list with its typed columns,
 * the mail documents and the signature that tells whether a scan changed anything. Rows are
 * written through the fixture or plain SQL and read back through DocumentReads. Two kinds of
 * trouble are kept apart: a row with an unknown value is left out and reported in ReadFailures,
 * while a statement that fails throws DatabaseError. The last test holds the imaging and health
 * reads to the same rule.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ZeltCore/documents/DocumentReads.hpp"
#include "ZeltCore/health/HealthImportReads.hpp"
#include "ZeltCore/imaging/ImagingReads.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

using test::FixtureLibrary;

// Row b precedes a because "2024-02" is later than "2024-01-01" even without a day. Row a has no
// title and shows its file name, "a.pdf" from "x/a.pdf".
TEST(DocumentReads, ListedRowsCarryTheirColumnsNewestFirstWithoutMissingOnes) {
    FixtureLibrary fixture;
    fixture.add(test::DocumentRow{.id = "a", .path = "x/a.pdf", .date = "2024-01-01", .statusDetail = "note",
                                  .summary = "Fine", .documentType = "lab_report"});
    fixture.add(test::DocumentRow{.id = "b", .path = "Mail/2024-02-01 - b.txt", .title = "B", .date = "2024-02"});
    // Being left out for this status is normal, so it must not show up in failures, which is
    // checked to be empty below.
    fixture.add(test::DocumentRow{.id = "m", .path = "m.pdf", .status = "missing"});
    // The empty piece between the two commas has to vanish when tagList() splits the text, leaving
    // x and y.
    fixture.db().execute("UPDATE documents SET tags = 'x,,y', page_count = 3 WHERE id = 'a';");

    ReadFailures failures;
    const std::vector<DocRow> rows = DocumentReads::listed(fixture.db(), &failures);
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "b");
    EXPECT_EQ(rows[1].id, "a");
    EXPECT_EQ(rows[1].title, "a.pdf");
    EXPECT_EQ(rows[1].path, "x/a.pdf");
    EXPECT_EQ(rows[1].fileType, FileType::pdf);
    EXPECT_EQ(rows[1].status, IndexStatus::processed);
    EXPECT_EQ(rows[1].statusDetail, "note");
    EXPECT_EQ(rows[1].summary, "Fine");
    EXPECT_EQ(rows[1].documentType, "lab_report");
    EXPECT_EQ(rows[1].pageCount, 3);
    EXPECT_EQ(rows[1].tagList(), (std::vector<std::string>{"x", "y"}));

    // Of the documents here just b lies under Mail/. The last field is the file name taken from
    // the path, not the title "B".
    const std::vector<MailDocument> mail = DocumentReads::mailDocuments(fixture.db());
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0], (MailDocument{"b", "Mail/2024-02-01 - b.txt", "2024-02-01 - b.txt"}));

    // The signature must be stable while nothing changes, or callers would see changes that didn't
    // happen, and must differ once a column such as page_count goes from 3 to 4.
    const std::string before = DocumentReads::scanSignature(fixture.db());
    EXPECT_EQ(DocumentReads::scanSignature(fixture.db()), before);
    fixture.db().execute("UPDATE documents SET page_count = 4 WHERE id = 'a';");
    EXPECT_NE(DocumentReads::scanSignature(fixture.db()), before);
}

TEST(DocumentReads, StatusAndFileTypeAreReadIntoTheirEnumsAndAnUnknownTextLeavesTheRowOutWithAWord) {
    FixtureLibrary fixture;
    // The stored text doubles as the document's id, so each row can be found again below.
    // "missing" isn't among them because listed() leaves such rows out.
    const std::vector<std::pair<std::string, IndexStatus>> statuses = {
        {"new", IndexStatus::new_},         {"unsupported", IndexStatus::unsupported},
        {"processing", IndexStatus::processing}, {"processed", IndexStatus::processed},
        {"failed", IndexStatus::failed},    {"locked", IndexStatus::locked},
        {"ignored", IndexStatus::ignored},  {"duplicate", IndexStatus::duplicate}};
    for (const auto& [text, status] : statuses) {
        fixture.add(test::DocumentRow{.id = text, .path = text + ".pdf", .status = text});
    }
    const std::vector<std::pair<std::string, FileType>> types = {
        {"image", FileType::image},   {"text", FileType::text}, {"csv", FileType::csv},
        {"office", FileType::office}, {"unsupported", FileType::unsupported}};
    // "unsupported" is both a status and a file type; without the prefix the two rows would share
    // an id, and the differing extension keeps their paths apart too.
    for (const auto& [text, type] : types) {
        fixture.add(test::DocumentRow{.id = "type-" + text, .path = text + ".bin", .fileType = text});
    }
    // Written by something other than this program: not a status or type it knows.
    fixture.add(test::DocumentRow{.id = "odd-status", .path = "a.pdf", .status = "archived"});
    // Differs from a known type in case alone: the stored text has to match exactly.
    fixture.add(test::DocumentRow{.id = "odd-type", .path = "b.pdf", .fileType = "PDF"});

    std::map<std::string, DocRow> byID;
    ReadFailures failures;
    for (const DocRow& row : DocumentReads::listed(fixture.db(), &failures)) byID.emplace(row.id, row);
    // The list is short: the reader is told which rows it lacks, so it is not shown as whole.
    EXPECT_EQ(failures, (ReadFailures{DocumentReads::unknownRow("a.pdf"), DocumentReads::unknownRow("b.pdf")}));
    // Eight statuses and five types make 13 rows; the two odd ones are not counted.
    EXPECT_EQ(byID.size(), statuses.size() + types.size());
    for (const auto& [text, status] : statuses) {
        ASSERT_TRUE(byID.contains(text)) << text;
        EXPECT_EQ(byID.at(text).status, status) << text;
        // The way back gives the same text, so a status that is read and written again stays
        // unchanged.
        EXPECT_EQ(toString(status), text);
    }
    for (const auto& [text, type] : types) {
        ASSERT_TRUE(byID.contains("type-" + text)) << text;
        EXPECT_EQ(byID.at("type-" + text).fileType, type) << text;
    }
    EXPECT_FALSE(byID.contains("odd-status"));
    EXPECT_FALSE(byID.contains("odd-type"));
}

// The database is a new file without the tables these reads select from, so their statements fail.
TEST(DocumentReads, AFailingStatementIsReportedNotReadAsNothing) {
    test::TempDir dir;
    Database bare(dir.path() / "bare.sqlite", false);
    // Wrapping the calls in functions delays them until EXPECT_THROW runs them, and the name tells
    // which read failed to throw. A null failures pointer is passed where one is accepted: the
    // exception doesn't depend on a collector.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"listed", [&] { DocumentReads::listed(bare, nullptr); }},
        {"mailDocuments", [&] { DocumentReads::mailDocuments(bare); }},
        {"scanSignature", [&] { DocumentReads::scanSignature(bare); }},
        {"studies", [&] { ImagingReads::studies(bare, nullptr); }},
        {"newestExportDate", [&] { HealthImportReads::newestExportDate(bare); }},
        {"lastImportedFile", [&] { HealthImportReads::lastImportedFile(bare); }},
    };
    for (const auto& [name, read] : reads) EXPECT_THROW(read(), DatabaseError) << name;
}

}  // namespace
}  // namespace zelt
