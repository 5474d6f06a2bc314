#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "tests/core/processing/PipelineFixture.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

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

// A scan that meets a document being processed, or one whose lock another thread holds (it
// never waits for one), leaves its record as it is, moved or gone, so the run's or the
// editor's own writes are neither overwritten by the scan's nor overwrite them; the next scan
// catches up.
TEST(RecordConcurrencyLocks, AScanLeavesABusyDocumentsRecordAlone) {
    // Keeps the documents busy until the returned function is called.
    using Busy = std::function<std::function<void()>(Library&, const std::vector<std::string>&)>;
    const Busy processing = [](Library& library, const std::vector<std::string>& ids) -> std::function<void()> {
        for (const std::string& id : ids) library.recordLocks().beginProcessing(id);
        return [&library, ids] {
            for (const std::string& id : ids) library.recordLocks().endProcessing(id);
        };
    };
    const Busy locked = [](Library& library, const std::vector<std::string>& ids) -> std::function<void()> {
        // One thread per lock: a thread never holds two documents' locks.
        auto held = std::make_shared<std::atomic<std::size_t>>(0);
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto holders = std::make_shared<std::vector<std::thread>>();
        for (const std::string& id : ids) {
            holders->emplace_back([&library, id, held, release] {
                const RecordLocks::Hold hold = library.recordLocks().lock(id);
                ++*held;
                while (!*release) std::this_thread::yield();
            });
        }
        while (*held < ids.size()) std::this_thread::yield();
        return [holders, release] {
            *release = true;
            for (std::thread& holder : *holders) holder.join();
        };
    };

    for (const auto& [name, busy] : {std::pair{"being processed", processing}, std::pair{"locked", locked}}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        test::put(dir / "a.txt", "alpha");
        test::put(dir / "b.txt", "beta");
        Library library(LibraryPaths(dir.path()), false);
        library.scan();
        const auto ids = library.allRecordIDs();
        ASSERT_EQ(ids.size(), 2U);
        const std::string moving = library.loadRecord(ids[0])->path == "a.txt" ? ids[0] : ids[1];
        const std::string going = moving == ids[0] ? ids[1] : ids[0];

        const std::function<void()> release = busy(library, {moving, going});
        std::filesystem::create_directories(dir / "sub");
        std::filesystem::rename(dir / "a.txt", dir / "sub" / "a.txt");
        std::filesystem::remove(dir / "b.txt");
        const ScanSummary during = library.scan();
        release();
        EXPECT_EQ(during.moved, 0);
        EXPECT_EQ(during.missing, 0);
        EXPECT_EQ(library.loadRecord(moving)->path, "a.txt");
        EXPECT_EQ(library.loadRecord(going)->status, DocumentStatus::new_);

        const ScanSummary after = library.scan();
        EXPECT_EQ(after.moved, 1);
        EXPECT_EQ(after.missing, 1);
        EXPECT_EQ(library.loadRecord(moving)->path, "sub/a.txt");
        EXPECT_EQ(library.loadRecord(going)->status, DocumentStatus::missing);
    }
}

}  // namespace
}  // namespace zelt
