#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/LeftLibraries.hpp"

namespace zeltara::visitsummary {
namespace {

using namespace std::chrono_literals;

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Started before the library opens, as at launch: the export waits for it, then writes the
// checked page or logs why it could not. Either way the application then ends, and an
// unattended caller tells the two apart by the exit status and standard error. With no other
// Zelt on the library, the run first opens it as Zelt does, whose scan indexes a file added
// since the last scan; the model of the run, which only reads, starts no scan of its own.
TEST(SummaryLaunchExport, WritesTheCheckedPageOnceTheLibraryIsOpenOrLogsTheFailure) {
    struct Case {
        const char* name;
        bool writable;
    };
    for (const Case& c : {Case{"a writable file", true}, Case{"a missing folder", false}}) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir out;
        const auto target = c.writable ? out / "Health summary.pdf" : out / "missing" / "Health summary.pdf";
        test::Harness harness({{"exportSummary", target.string()}});
        harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        harness.index();
        harness.put("Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");
        QObject context;
        AppModel& model = harness.start();
        testing::internal::CaptureStderr();
        exportSummaryIfAsked(model, context, 0ms);
        const std::string wrote = "Wrote visit summary to " + target.string();
        const std::string failed = "Visit summary export failed: ";
        const bool ended = test::waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        if (c.writable) {
            EXPECT_TRUE(harness.endedByQuitting())
                << harness.terminated << " terminations, " << harness.exits.size() << " exits";
            EXPECT_EQ(errors.find(failed), std::string::npos) << errors;
            EXPECT_TRUE(test::logHas(model, wrote));
            EXPECT_TRUE(isCompleteSummaryPdf(bytesOf(target)));
            const auto document = zelt::PDFDocument::open(target);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->pageCount(), 1);
            EXPECT_FALSE(model.isScanning());
            EXPECT_FALSE(test::logHas(model, "Scan"));
            zelt::Library after(zelt::LibraryPaths(harness.root), true);
            EXPECT_EQ(after.db().scalar("SELECT COUNT(*) FROM documents", {}), 2);
        } else {
            EXPECT_EQ(harness.terminated, 0);
            EXPECT_EQ(harness.exits, std::vector<int>{1});
            EXPECT_NE(errors.find(failed), std::string::npos) << errors;
            EXPECT_TRUE(test::logHas(model, failed));
            EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
        }
    }
}

// An unattended run ends whatever keeps the library from opening: a damaged database, a
// Medical folder that is not there (which is never made), or no folder chosen yet. It ends
// with status 1 and the reason on standard error, and writes nothing.
TEST(SummaryLaunchExport, EndsWithTheReasonWhenTheLibraryCannotBeOpened) {
    struct Case {
        const char* name;
        std::function<void(test::Harness&)> arrange;
        std::vector<std::string> said;  // on standard error
    };
    const std::vector<Case> cases{
        {"a damaged database",
         [](test::Harness& h) {
             h.put("Labs/2026-10-01 Blood count.txt", "Blood count\n");
             h.put("Zelt/Data/health.sqlite", std::string(4096, '\x5a') + "not a database");
         },
         {"Visit summary export failed: Could not open the library: The library's database is damaged or not a "
          "database."}},
        {"a Medical folder that is not there",
         [](test::Harness& h) {
             h.env.locate = [&h] { return zelt::LibraryPaths(h.dir / "Nowhere" / "Medical"); };
         },
         {"Visit summary export failed: Could not open the library: The Medical folder ",
          "Nowhere/Medical does not exist."}},
        {"no folder chosen yet", [](test::Harness& h) { h.needsSetup = true; },
         {"Visit summary export failed: No Medical folder has been chosen yet"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir out;
        const auto target = out / "Health summary.pdf";
        test::Harness harness({{"exportSummary", target.string()}});
        c.arrange(harness);
        QObject context;
        testing::internal::CaptureStderr();
        AppModel& model = harness.start();
        exportSummaryIfAsked(model, context, 0ms);
        const bool ended = test::waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended) << "the run never ended";
        if (!ended) continue;
        EXPECT_EQ(harness.exits, std::vector<int>{1});
        EXPECT_EQ(harness.terminated, 0);
        for (const std::string& text : c.said) EXPECT_NE(errors.find(text), std::string::npos) << errors;
        EXPECT_EQ(errors.find("SQLite"), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(std::filesystem::exists(harness.dir / "Nowhere"));
    }
}

// The version the library's index is at; none where there is no index to read.
std::optional<std::int64_t> indexVersion(const std::filesystem::path& root) {
    try {
        zelt::Database db(zelt::LibraryPaths(root).databasePath(), true);
        return db.scalar("PRAGMA user_version", {});
    } catch (const zelt::DatabaseError&) {
        return std::nullopt;
    }
}

// With no other Zelt on the library, a library that cannot be read as it is (indexed by an
// older version, left unfinished by a crash, never opened, an empty database file) is first
// opened as the application opens it, which brings it up to date, and the summary is written;
// the model starts no scan of its own. Beside a running Zelt the run only reads: what it cannot read as it
// is, it refuses, with the reason that holds, and the library stays as it was.
TEST(SummaryLaunchExport, BringsTheLibraryUpToDateOnlyWhenNoOtherZeltHasItOpen) {
    std::shared_ptr<void> runningZelt;
    struct Case {
        const char* name;
        std::function<void(test::Harness&)> arrange;
        std::optional<std::string> said;  // on standard error; none: the summary is written
    };
    const auto indexed = [](test::Harness& h) {
        h.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
        h.index();
    };
    const std::vector<Case> cases{
        {"a library indexed by an older version",
         [&](test::Harness& h) {
             indexed(h);
             zelt::test::indexedByAnOlderVersion(h.root);
         },
         std::nullopt},
        {"a library a crash left unfinished",
         [&](test::Harness& h) {
             indexed(h);
             zelt::test::leftByACrash(h.root);
         },
         std::nullopt},
        {"a folder Zelt has never opened",
         [](test::Harness& h) { h.put("Labs/2026-10-01 Blood count.txt", "Blood count\n"); }, std::nullopt},
        {"an empty database file", [](test::Harness& h) { h.put("Zelt/Data/health.sqlite", ""); }, std::nullopt},
        {"an older library beside a running Zelt",
         [&](test::Harness& h) {
             indexed(h);
             runningZelt = zelt::LibrarySession::open(zelt::LibraryPaths(h.root));
             zelt::test::indexedByAnOlderVersion(h.root);
         },
         "Visit summary export failed: Could not open the library: The library was indexed by an older version of "
         "Zelt"},
        {"an empty database file beside a Zelt that opens it",
         [&](test::Harness& h) {
             h.put("Zelt/Data/health.sqlite", "");
             auto lock = std::make_shared<zelt::LibraryLock>(*zelt::LibraryLock::open(zelt::LibraryPaths(h.root)));
             lock->share();
             runningZelt = lock;
         },
         "Visit summary export failed: Could not open the library: Zelt has not indexed the Medical folder "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::TempDir out;
        const auto target = out / "Health summary.pdf";
        test::Harness harness({{"exportSummary", target.string()}});
        c.arrange(harness);
        harness.put("Labs/2026-10-02 Urine.txt", "Urine\nProtein negative\n");
        const auto database = zelt::LibraryPaths(harness.root).databasePath();
        std::error_code none;  // a folder never opened has no database yet
        const auto written = std::filesystem::last_write_time(database, none);
        QObject context;
        testing::internal::CaptureStderr();
        AppModel& model = harness.start();
        exportSummaryIfAsked(model, context, 0ms);
        const bool ended = test::waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); });
        const std::string errors = testing::internal::GetCapturedStderr();
        runningZelt.reset();
        EXPECT_TRUE(ended) << "the run never ended";
        if (!ended) continue;
        EXPECT_FALSE(model.isScanning());
        EXPECT_FALSE(test::logHas(model, "Scan"));
        EXPECT_EQ(errors.find("SQLite"), std::string::npos) << errors;
        if (!c.said) {
            EXPECT_TRUE(harness.endedByQuitting())
                << harness.terminated << " terminations, " << harness.exits.size() << " exits";
            EXPECT_TRUE(isCompleteSummaryPdf(bytesOf(target))) << errors;
            EXPECT_EQ(indexVersion(harness.root), std::int64_t{zelt::Schema::version});
            EXPECT_FALSE(std::filesystem::exists(database.string() + "-journal"));
        } else {
            EXPECT_EQ(harness.exits, std::vector<int>{1});
            EXPECT_NE(errors.find(*c.said), std::string::npos) << errors;
            EXPECT_FALSE(std::filesystem::exists(target));
            EXPECT_EQ(std::filesystem::last_write_time(database), written) << "the run wrote the database";
        }
    }
}

}  // namespace
}  // namespace zeltara::visitsummary
