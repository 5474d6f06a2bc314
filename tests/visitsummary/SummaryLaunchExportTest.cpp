#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZeltCore/platform/PDFDocument.hpp"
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
// unattended caller tells the two apart by the exit status and standard error.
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
        QObject context;
        AppModel& model = harness.start();
        testing::internal::CaptureStderr();
        exportSummaryIfAsked(model, context, 0ms);
        const std::string wrote = "Wrote visit summary to " + target.string();
        const std::string failed = "Visit summary export failed: ";
        const bool ended = test::waitUntil([&] { return harness.terminated > 0 || !harness.exits.empty(); }, 30s);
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
        } else {
            EXPECT_EQ(harness.terminated, 0);
            EXPECT_EQ(harness.exits, std::vector<int>{1});
            EXPECT_NE(errors.find(failed), std::string::npos) << errors;
            EXPECT_TRUE(test::logHas(model, failed));
            EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
        }
    }
}

}  // namespace
}  // namespace zeltara::visitsummary
