#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/core/library/ScanLibrary.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/RecordFixture.hpp"

// A record made anew in place of one that could not be read is made as what it was: a processed
// document stays processed, with its processed date and model, so that it is not sent to the
// model again.

using namespace zelt;
namespace fs = std::filesystem;
using test::idOf;
using test::put;
using test::ScanLibrary;

namespace {

const Instant processedMoment = Instant(std::chrono::seconds(1'690'000'000));
const Instant renderedMoment = Instant(std::chrono::seconds(1'650'000'000));

// What a processing run that got to its end leaves: page files naming their model, the
// extraction, the English rendering, and the record with its processing block.
void processedByHand(Library& library, const std::string& id) {
    PageFile page = test::makePage(1, "sk", "Hemoglobín 141 g/L", "Haemoglobin 141 g/L");
    page.model = "ocr-model";
    page.pipelineVersion = 1;
    library.write(page, library.pagePath(id, 1));
    library.write(test::makeExtraction("Blood count"), library.extractionPath(id));
    const fs::path rendering = library.paths().recordDir(id) / "document.en.md";
    writeFileAtomically(rendering, "# Blood count (English)\n");
    const timeval times[2] = {{1'650'000'000, 0}, {1'650'000'000, 0}};
    ASSERT_EQ(::utimes(rendering.c_str(), times), 0);
    library.records().update(id, [](RecordFile& record) {
        record.status = DocumentStatus::processed;
        record.pageCount = 1;
        ProcessingInfo info;
        info.ocrModel = "ocr-model";
        info.extractionModel = "extraction-model";
        info.processedAt = processedMoment;
        info.pipelineVersion = 1;
        info.inputTokens = 1200;
        info.outputTokens = 300;
        record.processing = info;
        return true;
    });
}

// The processing block a record made anew gets where the index tells it: no extraction model or
// tokens, which are known nowhere else.
ProcessingInfo told(Instant at) {
    ProcessingInfo info;
    info.ocrModel = "ocr-model";
    info.processedAt = at;
    info.pipelineVersion = 1;
    return info;
}

}  // namespace

// Documents in every state a processing run leaves, their records cut short (a failed sync, a
// disk error). Each record made anew has the status, detail, processed date, OCR model, page
// count and first sight the index's row holds; where the row tells no processing (the index lost
// it, or it says "ignored"), the document's own files tell it. Only a document that waited for
// processing before waits again; none is counted new.
TEST_F(ScanLibrary, ARecordMadeAnewKeepsItsProcessingState) {
    struct Case {
        const char* path;
        std::function<void(const std::string& id)> arrange;
        DocumentStatus status;
        std::optional<std::string> detail;
        std::optional<ProcessingInfo> processing;
        std::optional<std::int64_t> pageCount;
        const char* indexed;
    };
    const auto processed = [&](const std::string& id) { processedByHand(library, id); };
    const std::vector<Case> cases{
        {"processed.pdf", processed, DocumentStatus::processed, std::nullopt, told(processedMoment), 1, "processed"},
        {"failed-again.pdf",
         [&](const std::string& id) {
             processedByHand(library, id);
             library.records().update(id, [](RecordFile& record) {
                 record.status = DocumentStatus::failed;
                 record.statusDetail = "The model service did not answer.";
                 return true;
             });
         },
         DocumentStatus::failed, "The model service did not answer.", told(processedMoment), 1, "failed"},
        {"ignored.pdf",
         [&](const std::string& id) {
             processedByHand(library, id);
             library.updateUserEdits(id, [](UserEdits& edits) { edits.ignored = true; });
         },
         DocumentStatus::processed, std::nullopt, told(processedMoment), 1, "ignored"},
        {"row-lost.pdf", processed, DocumentStatus::processed, std::nullopt, told(renderedMoment), std::nullopt,
         "processed"},
        {"cut-off-run.pdf",
         [&](const std::string& id) {
             library.write(test::makePage(1, "sk", "strana 1"), library.pagePath(id, 1));
             library.records().update(id, [](RecordFile& record) {
                 record.status = DocumentStatus::processing;
                 return true;
             });
         },
         DocumentStatus::new_, std::nullopt, std::nullopt, std::nullopt, "new"},
        {"waiting.pdf", [](const std::string&) {}, DocumentStatus::new_, std::nullopt, std::nullopt, std::nullopt,
         "new"},
    };
    for (const Case& c : cases) put(medical / c.path, c.path);
    const Instant firstSight = test::scanMoment;
    ASSERT_EQ(scan().added, static_cast<std::int64_t>(cases.size()));
    for (const Case& c : cases) {
        const std::string id = idOf(c.path);
        c.arrange(id);
        library.index(id);
        const std::string bytes = *readFile(library.recordPath(id));
        writeFileAtomically(library.recordPath(id), bytes.substr(0, bytes.size() / 2));
    }
    // The index loses one row (a database put back from an older copy).
    library.db().run("DELETE FROM documents WHERE id = ?", {idOf("row-lost.pdf")});

    const ScanSummary summary = library.scan([] { return test::scanMoment + std::chrono::hours(24 * 30); });
    EXPECT_EQ(summary.added, 0);
    EXPECT_EQ(summary.madeAnew.size(), cases.size());
    const std::vector<std::string> pending = Pipeline::pendingIDs(library.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RecordFile made = record(c.path);
        EXPECT_EQ(made.status, c.status);
        EXPECT_EQ(made.statusDetail, c.detail);
        EXPECT_EQ(made.processing, c.processing);
        EXPECT_EQ(made.pageCount, c.pageCount);
        EXPECT_EQ(indexedStatus(c.path), c.indexed);
        const bool waits = c.status == DocumentStatus::new_ || c.status == DocumentStatus::failed;
        EXPECT_EQ(std::find(pending.begin(), pending.end(), idOf(c.path)) != pending.end(), waits);
        // The row lost with the index took the first sight with it.
        if (std::string(c.path) != "row-lost.pdf") {
            EXPECT_EQ(made.addedAt, firstSight);
        }
    }
}
