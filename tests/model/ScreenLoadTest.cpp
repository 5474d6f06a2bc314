// The screens' one load helper on a model with a small library: which load's result is shown,
// when a hidden owner loads, failures, and the wait for the library.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/ReadOrNothing.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/JobGate.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {
namespace {

using Load = ScreenLoad<std::string>;

const char* const endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";

// An owner whose visibility the test sets, and the results applied to it.
struct Owner {
    QObject object;
    bool shown = true;
    std::vector<std::string> applied;

    Load* watch(AppModel& model, Load::MakeLoader makeLoader) {
        return new Load(
            model, object, [this] { return shown; }, std::move(makeLoader),
            [this](std::string result) { applied.push_back(std::move(result)); });
    }
    void show() {
        shown = true;
        QEvent event(QEvent::Show);
        QCoreApplication::sendEvent(&object, &event);
    }
};

// Loads that count the library's documents.
Load::MakeLoader counting() {
    return [] {
        return [](const ReadContext& read) {
            return std::to_string(read.db.scalar("SELECT COUNT(*) FROM documents", {})) + " documents";
        };
    };
}

struct TwoLetters : Harness {
    TwoLetters() {
        put("a.txt", "alpha");
        put("b.txt", "beta");
        startAndSettle();
    }
};

TEST(ScreenLoad, TheNewestLoadWinsAndASupersededOneIsInterruptedAndDropped) {
    TwoLetters harness;
    AppModel& model = *harness.model;
    Owner owner;
    owner.shown = false;
    // The key the owner loads for, taken when each load starts.
    std::string key = "old";
    std::atomic<bool> oldStarted{false};
    std::atomic<bool> oldInterruptedOnItsConnection{false};
    Load* load = owner.watch(model, [&key, &oldStarted, &oldInterruptedOnItsConnection] {
        return [key, &oldStarted, &oldInterruptedOnItsConnection](const ReadContext& read) -> std::string {
            if (key == "new") return "new";
            oldStarted = true;
            // Runs until something ends it; the safeguard keeps a fault from hanging the suite.
            const auto deadline = std::chrono::steady_clock::now() + zelt::test::patience;
            try {
                read.db.each(
                    endless, {}, [](const std::vector<std::string>&, const zelt::Row&) { return true; },
                    [deadline] { return std::chrono::steady_clock::now() > deadline; });
            } catch (const zelt::DatabaseError&) {
                oldInterruptedOnItsConnection = read.db.isInterrupted();
                throw;
            }
            return "old";
        };
    });
    owner.show();
    ASSERT_TRUE(waitUntil([&] { return oldStarted.load(); }));
    EXPECT_TRUE(load->isLoading());

    key = "new";
    load->invalidate();
    ASSERT_TRUE(waitUntil([&] { return !owner.applied.empty() && oldInterruptedOnItsConnection; }));
    zelt::test::drainJobs();
    EXPECT_EQ(owner.applied, std::vector<std::string>{"new"});
    EXPECT_FALSE(load->isLoading());
    // Being superseded is no failure of the library.
    EXPECT_FALSE(logHas(model, "Reading the library failed"));

    // A load that finishes after a newer one was asked for is dropped, even without a query to
    // interrupt; nothing is wanted once the owner cancels.
    load->setLoader([](const ReadContext& read) {
        while (!read.stop.stop_requested()) std::this_thread::yield();
        return std::string("late");
    });
    load->invalidate();
    load->cancel();
    zelt::test::drainJobs();
    EXPECT_EQ(owner.applied, std::vector<std::string>{"new"});
}

TEST(ScreenLoad, AKeyedLoadDropsTheResultOfAnOlderKeyAndLoadsTheCurrentOne) {
    TwoLetters harness;
    AppModel& model = *harness.model;
    QObject object;
    std::vector<std::string> applied;
    std::string key = "a";
    zelt::test::JobGate gate;
    auto* load = new ScreenLoad<std::string, std::string>(
        model, object, [] { return true; }, [&key] { return key; },
        [&gate](const std::string& loadKey) {
            return [loadKey, &gate](const ReadContext&) {
                // The first key's load waits until the owner has moved on.
                if (loadKey == "a") gate.wait();
                return "loaded " + loadKey;
            };
        },
        [&applied](std::string result) { applied.push_back(std::move(result)); });
    load->invalidate();
    EXPECT_EQ(load->loadsStarted(), 1u);
    load->keyChanged();  // the same key: the running load stands
    EXPECT_EQ(load->loadsStarted(), 1u);

    // The key changes without the owner asking for a load; the result for "a" comes too late.
    key = "b";
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !applied.empty(); }));
    EXPECT_EQ(applied, std::vector<std::string>{"loaded b"});
    EXPECT_EQ(load->loadsStarted(), 2u);

    load->keyChanged();  // unchanged since the last load
    EXPECT_EQ(load->loadsStarted(), 2u);
    key = "c";
    load->keyChanged();
    ASSERT_TRUE(waitUntil([&] { return applied.size() == 2; }));
    EXPECT_EQ(applied.back(), "loaded c");
    EXPECT_EQ(load->loadsStarted(), 3u);
}

TEST(ScreenLoad, AHiddenOwnerOnlyMarksItselfStaleAndLoadsOnceWhenShown) {
    TwoLetters harness;
    AppModel& model = *harness.model;
    Owner owner;
    owner.shown = false;
    Load* load = owner.watch(model, counting());
    for (int reload = 0; reload < 3; ++reload) model.revision = model.revision() + 1;
    zelt::test::drainJobs();
    EXPECT_EQ(load->loadsStarted(), 0u);
    EXPECT_TRUE(load->isStale());

    owner.show();
    ASSERT_TRUE(waitUntil([&] { return !owner.applied.empty(); }));
    EXPECT_EQ(owner.applied, std::vector<std::string>{"2 documents"});
    EXPECT_EQ(load->loadsStarted(), 1u);
    EXPECT_FALSE(load->isStale());
    owner.show();  // shown again with nothing new: no load
    EXPECT_EQ(load->loadsStarted(), 1u);

    // While shown, each reload loads again.
    harness.put("c.txt", "gamma");
    model.scan();
    ASSERT_TRUE(waitUntil([&] { return owner.applied.back() == "3 documents"; }));
}

// A failed read is told in the activity log in words; SQLite's message and the statement are
// in the log file alone.
TEST(ScreenLoad, ReadFailuresGoToTheLogAndTheOwnerGetsWhatCouldBeRead) {
    TwoLetters harness;
    AppModel& model = *harness.model;
    Owner owner;
    Load* load = owner.watch(model, [] {
        return [](const ReadContext& read) {
            const auto rows = zelt::readOrNothing(read.db, "SELECT * FROM no_such_table", {}, &read.failures);
            return std::to_string(rows.size()) + " rows, " +
                   std::to_string(read.db.scalar("SELECT COUNT(*) FROM documents", {})) + " documents";
        };
    });
    owner.show();
    ASSERT_TRUE(waitUntil([&] { return !owner.applied.empty(); }));
    EXPECT_EQ(owner.applied.back(), "0 rows, 2 documents");
    EXPECT_TRUE(logHas(model, "Reading the library failed: The library's database could not be read."));
    EXPECT_TRUE(logFileHas(model, "Reading the library failed: SQLite prepare failed: no such table: no_such_table"));
    EXPECT_FALSE(logHas(model, "SQLite"));

    // A failure the loader lets through leaves the owner with an empty result.
    load->setLoader([](const ReadContext& read) {
        read.db.query("SELECT missing_column FROM documents", {});
        return std::string("never");
    });
    load->invalidate();
    ASSERT_TRUE(waitUntil([&] { return owner.applied.size() == 2; }));
    EXPECT_EQ(owner.applied.back(), "");
    EXPECT_TRUE(logFileHas(model, "Reading the library failed: SQLite prepare failed: no such column: missing_column"));
    EXPECT_FALSE(logHas(model, "SQLite"));
}

TEST(ScreenLoad, ItWaitsWhileTheLibraryOpensAndWithoutOneTheOwnerGetsNothing) {
    struct Case {
        const char* name;
        bool needsSetup;
        bool openFails;
        std::string expected;
    };
    for (const Case& c : {Case{"opens", false, false, "1 documents"}, Case{"welcome", true, false, ""},
                          Case{"open fails", false, true, ""}}) {
        Harness harness;
        harness.put("a.txt", "alpha");
        harness.needsSetup = c.needsSetup;
        if (c.openFails) {
            // A Medical folder whose data folder is a file cannot be opened.
            harness.put("Zelt", "not a folder");
        }
        AppModel& model = harness.start();
        Owner owner;
        std::atomic<bool> hadLibrary{false};
        owner.watch(model, [&] {
            return [&hadLibrary](const ReadContext& read) {
                hadLibrary = true;
                return std::to_string(read.db.scalar("SELECT COUNT(*) FROM documents", {})) + " documents";
            };
        });
        ASSERT_TRUE(waitUntil([&] { return !owner.applied.empty() && !model.isOpening(); })) << c.name;
        if (c.expected.empty()) {
            EXPECT_EQ(owner.applied, std::vector<std::string>{""}) << c.name;
            EXPECT_FALSE(hadLibrary) << c.name;
            EXPECT_EQ(c.openFails, model.loadError().has_value()) << c.name;
        } else {
            // Nothing was applied before the library was there to read.
            EXPECT_NE(owner.applied.front(), "") << c.name;
            harness.settle();
            ASSERT_TRUE(waitUntil([&] { return owner.applied.back() == c.expected; })) << c.name;
        }
    }
}

}  // namespace
}  // namespace zeltara::test
