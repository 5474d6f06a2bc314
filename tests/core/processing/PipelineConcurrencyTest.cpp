// One `process` call at a time per pipeline, and copies of one model client waiting at once; run
// under ThreadSanitizer by scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

TEST(ModelServiceNoticeConcurrency, CopiesOfOneClientShareTheWatchForSilence) {
    test::FakeModelServer server;
    std::mutex seenLock;
    std::set<std::string> seen;
    server.respondWith([&](const test::FakeModelServer::Request& request) {
        // Each question is turned away once, then answered after a short silence: by the
        // question, not by the order of arrival, so that no copy is turned away more often than
        // its retries allow however the threads are scheduled.
        {
            std::lock_guard guard(seenLock);
            if (seen.insert(request.json.value("input", "")).second) return test::FakeModelServer::Reply::error(503, "busy");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return test::FakeModelServer::Reply::json({{"ok", 1}});
    });
    std::mutex lock;
    std::vector<std::string> notices;
    const OpenAIClient client(server.apiKey(),
                              {.baseURL = server.baseURL(),
                               .waiter = [](std::chrono::seconds, std::stop_token) {},
                               .timeouts = {.tick = std::chrono::milliseconds(1)},
                               .onNotice = [&](const std::string& notice) {
                                   std::lock_guard guard(lock);
                                   notices.push_back(notice);
                               },
                               .stillWaitingAfter = std::chrono::milliseconds(5)});
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([copy = client, i] {
            for (int round = 0; round < 3; ++round) {
                const std::string question = "hi " + std::to_string(i) + "." + std::to_string(round);
                EXPECT_EQ(copy.post("responses", {{"model", "gpt-5-mini"}, {"input", question}}), (nlohmann::json{{"ok", 1}}));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::lock_guard guard(lock);
    EXPECT_FALSE(notices.empty());
}
