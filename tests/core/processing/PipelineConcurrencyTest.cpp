// One `process` call at a time per pipeline; run under ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "ZeltCore/processing/PipelineBusy.hpp"
#include "tests/core/processing/PipelineFixture.hpp"

using namespace zelt;

class PipelineConcurrency : public test::PipelineFixture {};

TEST_F(PipelineConcurrency, ASecondCallWhileOneRunsIsRefusedAndTouchesNothing) {
    const RecordFile running = addDocument("Notes/first.txt", FileType::text, "Hemoglobín 141 g/L\n");
    const RecordFile waiting = addDocument("Notes/second.txt", FileType::text, "Kontrola o 3 mesiace.\n");
    library.index(waiting.id);

    // The first run is held at its page request until the second call has been made.
    std::promise<void> arrived;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    model.beforePage = [&](int) {
        if (held.exchange(true)) return;
        arrived.set_value();
        released.wait();
    };
    std::thread first([&] { pipeline.process(running.id); });
    arrived.get_future().wait();

    EXPECT_THROW(pipeline.process(waiting.id), PipelineBusy);
    EXPECT_EQ(library.loadRecord(waiting.id)->status, DocumentStatus::new_);
    EXPECT_EQ(library.db().query("SELECT status FROM documents WHERE id = ?", {waiting.id}).front().string("status"),
              "new");

    release.set_value();
    first.join();
    EXPECT_EQ(library.loadRecord(running.id)->status, DocumentStatus::processed);

    // Once the first run has ended, the pipeline takes the next document.
    pipeline.process(waiting.id);
    EXPECT_EQ(library.loadRecord(waiting.id)->status, DocumentStatus::processed);
}
