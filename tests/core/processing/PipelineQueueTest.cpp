#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ZeltCore/platform/RenderError.hpp"
#include "tests/core/processing/PipelineFixture.hpp"

using namespace zelt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PipelineQueueTest : public test::PipelineFixture {
protected:
    // A document as the scan leaves it: its record saved and indexed.
    RecordFile add(const std::string& path, const std::string& fileType, const std::string& bytes,
                   const std::string& status = "new") {
        RecordFile record = addDocument(path, parse<FileType>(fileType).value(), bytes);
        record.status = parse<DocumentStatus>(status).value();
        library.saveRecord(record);
        library.index(record.id);
        return record;
    }

    RecordFile addProtectedPDF(const std::string& name, const std::string& status) {
        const std::filesystem::path plain = medical / ("plain-" + name);
        test::writeBytes(plain, test::pdfBytes({{.text = "one"}, {.text = "two"}}));
        test::encryptPDF(plain, medical / "encrypted.tmp", "Secret7");
        std::filesystem::remove(plain);
        const std::string bytes = readText(medical / "encrypted.tmp");
        std::filesystem::remove(medical / "encrypted.tmp");
        return add(name, "pdf", bytes, status);
    }

    std::optional<std::int64_t> indexedPageCount(const std::string& id) {
        const auto rows = library.db().query("SELECT page_count FROM documents WHERE id = ?", {id});
        return rows.empty() ? std::nullopt : rows.front().integer("page_count");
    }
};

TEST_F(PipelineQueueTest, PendingDocumentsByDateAndName) {
    const RecordFile dated = add("Labs/scan 2023-05-14.txt", "text", "x");
    const RecordFile older = add("visit 2021-01-02.txt", "text", "x", "failed");
    const RecordFile b = add("b.txt", "text", "x", "processing");
    const RecordFile a = add("a.txt", "text", "x");
    add("done.txt", "text", "x", "processed");
    add("gone.txt", "text", "x", "missing");
    add("odd.xyz", "unsupported", "x", "unsupported");
    addProtectedPDF("locked.pdf", "locked");

    EXPECT_THAT(Pipeline::pendingIDs(library.db()), ElementsAre(a.id, b.id, older.id, dated.id));
}

TEST_F(PipelineQueueTest, ALockedPDFOpensOnceItsPasswordIsKnown) {
    EXPECT_EQ(pipeline.retryLocked(), 0);

    const RecordFile locked = addProtectedPDF("report.pdf", "locked");
    const RecordFile damaged = add("damaged.pdf", "pdf", "%PDF-1.4 nothing", "locked");
    EXPECT_EQ(pipeline.retryLocked(), 0);
    EXPECT_EQ(library.loadRecord(locked.id)->status, DocumentStatus::locked);
    EXPECT_THAT(Pipeline::pendingIDs(library.db()), IsEmpty());

    Settings withPassword = settings();
    withPassword.pdfPasswords = {"wrong", "Secret7"};
    pipeline.setSettings(withPassword);
    // The pending list is only a read: on a read-only connection it opens no PDF and writes nothing.
    const auto written = std::filesystem::last_write_time(library.recordPath(locked.id));
    {
        Library reader(library.paths(), true);
        EXPECT_THAT(Pipeline::pendingIDs(reader.db()), IsEmpty());
    }
    EXPECT_EQ(std::filesystem::last_write_time(library.recordPath(locked.id)), written);
    EXPECT_EQ(library.loadRecord(locked.id)->status, DocumentStatus::locked);
    EXPECT_EQ(pipeline.retryLocked(), 1);
    const auto opened = library.loadRecord(locked.id);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, DocumentStatus::new_);
    EXPECT_EQ(opened->statusDetail, std::nullopt);
    EXPECT_EQ(opened->pageCount, 2);
    EXPECT_EQ(indexedPageCount(locked.id), 2);
    EXPECT_EQ(library.loadRecord(damaged.id)->status, DocumentStatus::locked);
    EXPECT_THAT(Pipeline::pendingIDs(library.db()), ElementsAre(locked.id));
}

TEST_F(PipelineQueueTest, PageCountsAfterAScan) {
    const RecordFile text = add("notes.txt", "text", "a note");
    const RecordFile csv = add("values.csv", "csv", "a;b");
    const RecordFile office = add("letter.docx", "office", "not even a zip");  // counted without reading it
    const RecordFile tiff = add("scan.tiff", "image", test::tiffBytes({{}, {}, {}}));
    const RecordFile pdf = addPDF("two.pdf", 2);
    library.index(pdf.id);
    const RecordFile locked = addProtectedPDF("protected.pdf", "new");
    const RecordFile damaged = add("damaged.pdf", "pdf", "%PDF-1.4 nothing");
    const RecordFile gone = add("gone.pdf", "pdf", "x", "missing");
    std::filesystem::remove(medical / "gone.pdf");
    const RecordFile badImage = add("broken.jpg", "image", "not a picture");
    add("odd.xyz", "unsupported", "x", "unsupported");

    // Records that stay as they are must not be written again.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const RecordFile* unchanged : {&damaged, &gone, &badImage})
        std::filesystem::last_write_time(library.recordPath(unchanged->id), old);

    pipeline.refreshPageCounts();

    struct Expected {
        const RecordFile* record;
        std::optional<std::int64_t> pages;
        std::string status;
    };
    for (const Expected& e : std::vector<Expected>{{&text, 1, "new"},
                                                   {&csv, 1, "new"},
                                                   {&office, 1, "new"},
                                                   {&tiff, 3, "new"},
                                                   {&pdf, 2, "new"},
                                                   {&locked, std::nullopt, "locked"},
                                                   {&damaged, std::nullopt, "new"},
                                                   {&gone, std::nullopt, "missing"},
                                                   {&badImage, std::nullopt, "new"}}) {
        SCOPED_TRACE(e.record->path);
        const auto saved = library.loadRecord(e.record->id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->pageCount, e.pages);
        EXPECT_EQ(toString(saved->status), e.status);
        EXPECT_EQ(indexedPageCount(e.record->id), e.pages);
    }
    EXPECT_EQ(library.loadRecord(locked.id)->statusDetail, RenderError::locked("protected.pdf").what());
    for (const RecordFile* unchanged : {&damaged, &gone, &badImage})
        EXPECT_EQ(std::filesystem::last_write_time(library.recordPath(unchanged->id)), old) << unchanged->path;

    // The locked PDF is tried again by the next refresh, and written again only when it changes.
    std::filesystem::last_write_time(library.recordPath(locked.id), old);
    pipeline.refreshPageCounts();
    EXPECT_EQ(std::filesystem::last_write_time(library.recordPath(locked.id)), old);
    EXPECT_EQ(library.loadRecord(locked.id)->status, DocumentStatus::locked);
}
