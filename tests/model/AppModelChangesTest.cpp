// The one path by which the screens change the library: in the background on the writer, one
// change at a time, then the alert and the reload; the main thread never waits for the writer.

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/UserEdits.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;

// A harness whose model has settled with a single document, so id is known before a test begins.
struct OneLetter : Harness {
    std::string id;
    OneLetter() {
        put("a.txt", "alpha");
        startAndSettle();
        id = model->documents().front().id;
    }
    // Looks at the documents the model has loaded, so a change shows here only after a reload. A
    // missing document and one without tags both give an empty result.
    std::optional<std::string> tags() const {
        const auto row = model->document(id);
        return row ? row->tags : std::nullopt;
    }
};

// Holds the writing connection from another thread (a long import's transaction) until told.
class BusyWriter {
public:
    // Returns only once the transaction is open, so a test can rely on the writer being busy from
    // the next line on.
    explicit BusyWriter(zelt::Database& db) {
        thread_ = std::thread([this, &db] {
            db.transaction([this] {
                // The lock is given up while waiting below, which lets the constructor and release
                // take it although the transaction stays open.
                std::unique_lock guard(lock_);
                holding_ = true;
                changed_.notify_all();
                // The safeguard lets a main thread that waits for the writer (the fault) go on.
                changed_.wait_for(guard, zelt::test::patience, [this] { return released_; });
            });
        });
        std::unique_lock guard(lock_);
        // Testing the flag covers the case where the thread signals before this wait begins.
        changed_.wait(guard, [this] { return holding_; });
    }
    // Releases before joining; otherwise the join would last until the safeguard runs out.
    ~BusyWriter() {
        release();
        thread_.join();
    }
    void release() {
        std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    bool released() {
        std::lock_guard guard(lock_);
        return released_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    // Both flags are read and written only while lock_ is held.
    bool holding_ = false;
    bool released_ = false;
    std::thread thread_;
};

TEST(AppModelChanges, AChangeDuringALongWriteReturnsAtOnceAndCompletesAfterIt) {
    OneLetter harness;
    AppModel& model = *harness.model;
    // Declared after the harness and so destroyed before it: the transaction ends while the
    // library still exists, even when an ASSERT leaves the test early.
    BusyWriter writer(model.library()->db());

    bool done = false;
    model.changeLibrary(
        [id = harness.id](zelt::Library& library, const std::stop_token&) { library.addTags({"bp"}, {id}); }, nullptr,
        [&](const AppModel::ChangeOutcome& outcome) { done = outcome.value.has_value(); });
    // Back at once, with the writer still busy: the window can show that a change is under way
    // and goes on handling its events.
    EXPECT_FALSE(writer.released());
    EXPECT_TRUE(model.isChanging());
    bool ticked = false;
    // A timer with no delay fires only from the event loop, so ticked proves that events are still
    // handled while the writer is held.
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_FALSE(done);

    // Taken before the writer is released, so that the reload caused by the change cannot be
    // missed.
    const std::int64_t before = model.revision();
    writer.release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(model.isChanging());
    EXPECT_FALSE(model.alertMessage());
    // Then one reload shows the change.
    ASSERT_TRUE(
        waitUntil([&] { return model.revision() > before && harness.tags() == std::optional<std::string>("bp"); }));
}

TEST(AppModelChanges, ChangesRunInTheOrderAskedAFailureAlertsAndEachReloads) {
    OneLetter harness;
    AppModel& model = *harness.model;
    const std::string id = harness.id;
    std::vector<std::string> finished;
    // Makes a follow-up that records its name and whether the change failed. The name is captured
    // by copy because the follow-up runs after note has returned.
    const auto note = [&](std::string name) {
        return [&finished, name](const AppModel::ChangeOutcome& outcome) {
            finished.push_back(name + (outcome.failure ? " failed" : ""));
        };
    };
    model.changeLibrary([id](zelt::Library& l, const std::stop_token&) { l.addTags({"a"}, {id}); }, nullptr,
                        note("add a"));
    model.changeLibrary([](zelt::Library&, const std::stop_token&) { throw std::runtime_error("The disk is full."); },
                        nullptr, note("fail"));
    model.changeLibrary([id](zelt::Library& l, const std::stop_token&) { l.removeTags({"a"}, {id}); }, nullptr,
                        note("remove a"));
    {
        // A follow-up whose owner is gone is skipped; its change is made all the same.
        QObject gone;
        // The object gone is destroyed at the end of this block, before waitUntil next handles
        // events. The follow-up then has no owner: "add b" is missing from finished, while the tag
        // b is still set.
        model.changeLibrary([id](zelt::Library& l, const std::stop_token&) { l.addTags({"b"}, {id}); }, &gone,
                            note("add b"));
    }
    const std::int64_t before = model.revision();
    ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));
    // The failure in second place does not hold up the changes after it.
    EXPECT_EQ(finished, (std::vector<std::string>{"add a", "fail failed", "remove a"}));
    // The alert carries the text of the exception and is not cleared by the changes that succeed
    // afterwards.
    EXPECT_EQ(model.alertMessage(), std::optional<std::string>("The disk is full."));
    ASSERT_TRUE(waitUntil([&] { return !model.isReloading() && model.revision() > before; }));
    // Tag a was added and removed again, so only b is left; had the removal run before the
    // addition, a would still be there.
    EXPECT_EQ(harness.tags(), std::optional<std::string>("b"));
}

TEST(AppModelChanges, AFailedSaveOfTheUsersEditsIsLoggedWithoutAlertOrReload) {
    OneLetter harness;
    AppModel& model = *harness.model;
    const std::int64_t before = model.revision();
    model.updateEdits(harness.id, [](zelt::UserEdits&) { throw std::runtime_error("The record is damaged."); });
    ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));
    EXPECT_TRUE(logHas(model, "Save failed: The record is damaged."));
    EXPECT_FALSE(model.alertMessage());
    // The absence of a reload cannot be waited for, so the event loop gets some time in which an
    // unwanted one would show.
    spin(100ms);
    EXPECT_EQ(model.revision(), before);

    // A later save goes through and does reload, so the failed one has not blocked the path.
    model.updateEdits(harness.id, [](zelt::UserEdits& edits) { edits.title = "Mine"; });
    ASSERT_TRUE(waitUntil([&] { return model.revision() > before && model.document(harness.id)->title == "Mine"; }));
}

TEST(AppModelChanges, WithoutALibraryNothingRunsAndTheFollowUpHearsAtOnce) {
    Harness harness;
    harness.needsSetup = true;
    AppModel& model = harness.start();
    bool heard = false;
    bool ran = false;
    model.changeLibrary([&](zelt::Library&, const std::stop_token&) { ran = true; }, nullptr,
                        [&](const AppModel::ChangeOutcome& outcome) {
                            // With no value, no failure and no stop, the outcome says that the
                            // change was never run.
                            heard = !outcome.value && !outcome.failure && !outcome.stopped;
                        });
    // Checked without handling events first, so the follow-up must have been called from within
    // changeLibrary.
    EXPECT_TRUE(heard);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(model.isChanging());
    // Starts as true, so that a false afterwards proves the callback was called.
    bool unlocked = true;
    model.unlock("0123456789abcdef", "sesame", nullptr, [&](bool result, std::optional<zelt::SecretsPlace>) { unlocked = result; });
    EXPECT_FALSE(unlocked);
}

}  // namespace
}  // namespace zeltara::test
