#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/model/ModelHarness.hpp"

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
// unattended caller tells the two apart by the exit status and standard error. Another Zelt
// may be running on the library: the run only reads it, so a file added since the last scan
// stays unindexed and nothing of the library is written.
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
        const auto database = std::filesystem::last_write_time(zelt::LibraryPaths(harness.root).databasePath());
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
            EXPECT_EQ(harness.terminated, 1);
            EXPECT_TRUE(harness.exits.empty());
            EXPECT_EQ(errors.find(failed), std::string::npos) << errors;
            EXPECT_TRUE(test::logHas(model, wrote));
            EXPECT_TRUE(isCompleteSummaryPdf(bytesOf(target)));
            const auto document = zelt::PDFDocument::open(target);
            ASSERT_TRUE(document);
            EXPECT_EQ(document->pageCount(), 1);
            EXPECT_FALSE(model.isScanning());
            EXPECT_FALSE(test::logHas(model, "Scan"));
            EXPECT_EQ(std::filesystem::last_write_time(zelt::LibraryPaths(harness.root).databasePath()), database);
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

}  // namespace
}  // namespace zeltara::visitsummary
