#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zelt {
namespace {

class RecordConcurrency : public test::PipelineFixture {};

// The user edits a document while it is processed again and again, and the folder is scanned
// meanwhile: every edit and every run's results reach the record file, and its rows match it.
TEST_F(RecordConcurrency, AnEditAndAProcessingRunOfOneDocumentKeepBothChanges) {
    constexpr int runs = 12;
    constexpr int edits = 120;
    // Made by the scan, so that the concurrent scans know the file as this record's.
    test::put(medical / "Labs" / "note.txt", "Hemoglobin 140 g/L");
    library.scan();
    ASSERT_EQ(library.allRecordIDs().size(), 1U);
    const RecordFile record = *library.loadRecord(library.allRecordIDs().front());

    std::atomic<bool> processing{true};
    std::thread processor([&] {
        for (int run = 0; run < runs; ++run) pipeline.process(record.id, {.force = true});
        processing = false;
    });
    std::thread scanner([&] {
        while (processing) library.scan();
    });
    std::vector<std::string> expectedTags;
    for (int edit = 0; edit < edits; ++edit) {
        const std::string tag = "tag" + numbers::integer(edit);
        expectedTags.push_back(tag);
        library.updateUserEdits(record.id, [&](UserEdits& user) { user.tags.push_back(tag); });
    }
    processor.join();
    scanner.join();

    const std::optional<RecordFile> saved = library.loadRecord(record.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user.tags, expectedTags);
    EXPECT_EQ(saved->status, DocumentStatus::processed);
    ASSERT_TRUE(saved->processing);
    // Each run adds its usage to what the record held: a lost save would lose a run's tokens.
    const TokenUsage perRun{model.pageUsage.input + model.extractionUsage.input,
                            model.pageUsage.output + model.extractionUsage.output};
    EXPECT_EQ(saved->processing->inputTokens, runs * perRun.input);
    EXPECT_EQ(saved->processing->outputTokens, runs * perRun.output);

    const auto rows = library.db().query("SELECT status, tags FROM documents WHERE id = ?", {record.id});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows.front().string("status"), "processed");
    EXPECT_EQ(rows.front().string("tags"), text::join(expectedTags, ","));
}

// Tags added to one document from several threads at once all stay.
TEST_F(RecordConcurrency, EditsFromSeveralThreadsAllStay) {
    const RecordFile record = addDocument("a.txt", FileType::text, "alpha");
    constexpr int threads = 4;
    constexpr int each = 30;
    std::vector<std::thread> editors;
    for (int t = 0; t < threads; ++t) {
        editors.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                library.addTags({"t" + numbers::integer(t) + "-" + numbers::integer(i)}, {record.id});
            }
        });
    }
    for (std::thread& editor : editors) editor.join();
    EXPECT_EQ(library.loadRecord(record.id)->user.tags.size(), static_cast<std::size_t>(threads * each));
}

// A document's lock holds up the writers of that document only, and every library opened on
// the folder shares the same locks.
TEST(RecordConcurrencyLocks, ADocumentsLockHoldsUpThatDocumentOnly) {
    test::TempDir dir;
    Library first(LibraryPaths(dir.path()), false);
    Library second(LibraryPaths(dir.path()), true);
    EXPECT_EQ(&first.recordLocks(), &second.recordLocks());

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        const RecordLocks::Hold hold = first.recordLocks().lock("a100000000000000");
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(second.recordLocks().tryLock("a100000000000000"));
    {
        const RecordLocks::Hold other = second.recordLocks().tryLock("b200000000000000");
        EXPECT_TRUE(other);
        // Re-entrant on the thread that holds it.
        EXPECT_TRUE(first.recordLocks().tryLock("b200000000000000"));
    }
    release = true;
    holder.join();
    EXPECT_TRUE(first.recordLocks().tryLock("a100000000000000"));
}

}  // namespace
}  // namespace zelt
