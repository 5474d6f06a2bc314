#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/VisitSummary/SharePopover.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::visitsummary {
namespace {

using namespace std::chrono_literals;

TEST(VisitSummarySheet, BuildsOnceShownAndSavesCopiesAndPackages) {
    zeltara::test::Harness harness;
    harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.summary().has_value(); }));
    EXPECT_EQ(sheet.pageFit(), (Fit{0, 1.0})) << "a short record fits at the loosest level";

    sheet.copyAsText();
    EXPECT_EQ(sheet.message(), "Copied");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QString::fromStdString(sheet.summary()->markdown())));

    const auto pdf = harness.dir / "Health summary.pdf";
    sheet.savePdf(pdf);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved "); })) << sheet.message().toStdString();
    EXPECT_EQ(sheet.message(), "Saved Health summary.pdf");
    const auto document = zelt::PDFDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);

    const auto unwritable = harness.dir / "no such folder" / "x.pdf";
    sheet.savePdf(unwritable);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Could not save: "); }));

    const auto zip = harness.dir / "package.zip";
    sheet.sharePackage(zip, true);
    EXPECT_EQ(sheet.message(), "Preparing the package\u2026");
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved package.zip"); }))
        << sheet.message().toStdString();
    EXPECT_TRUE(zeltara::test::logHas(model, "Share package written to " + zip.string()));
    zelt::ZipArchive archive(zip);
    EXPECT_TRUE(archive.contains("Health summary " + sheet.summary()->generatedOn + "/Health summary.pdf"));

    // Share Package… opens the choices in a window of its own, titled as its heading is, not
    // with the application's name that every untitled window shares.
    QPushButton* share = nullptr;
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Share Package\u2026")) share = button;
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return share->isEnabled() && share->isVisible(); }));
    share->click();
    QWidget* choices = nullptr;
    for (QWidget* child : sheet.findChildren<QWidget*>())
        if (child->isWindow() && dynamic_cast<SharePopover*>(child)) choices = child;
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->windowTitle(), QStringLiteral("Share with your doctor"));
    choices->close();
}

// The level hook lays out the preview, Save, Share and the unattended export alike.
TEST(VisitSummarySheet, TheLevelHookReachesEveryOutput) {
    zeltara::test::Harness harness(zeltara::test::Arguments{{"summaryLevel", "3"}});
    harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    AppModel& model = harness.startAndSettle();
    EXPECT_EQ(summaryFitOptions(model.defaults()).forcedLevel, 3) << "the unattended export's fit";
    VisitSummarySheet sheet(model);
    sheet.show();
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.summary().has_value(); }));
    EXPECT_EQ(sheet.pageFit().level, 3);
    EXPECT_EQ(sheet.pdfRequest().fit.forcedLevel, 3) << "Save and Share";
}

// A read of the summary that fails without the database being damaged (here the profile's, a
// statement that fails as it runs) leaves the library open, and the sheet shows no page: it
// says why in the words of the unattended export, and nothing can be copied, saved, shared or
// printed. The failure is in the activity log too.
TEST(VisitSummarySheet, ASummaryWithAReadThatFailedShowsNoPage) {
    zeltara::test::Harness harness;
    harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    harness.index();
    {
        zelt::Library library(zelt::LibraryPaths(harness.root), false);
        library.db().execute("DROP TABLE health_profile");
        library.db().execute(
            "CREATE VIEW health_profile AS SELECT 'DateOfBirth' AS key, abs(-9223372036854775807 - 1) AS value");
    }
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    auto* why = sheet.findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"));
    ASSERT_NE(why, nullptr);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return why->isVisible(); })) << testing::PrintToString(model.log());
    EXPECT_EQ(why->title(), QStringLiteral("The Summary Could Not Be Read"));
    EXPECT_TRUE(why->description().endsWith(QStringLiteral("The library's database could not be read.")))
        << why->description().toStdString();
    EXPECT_FALSE(sheet.summary().has_value());
    EXPECT_TRUE(model.library()) << "a failure that is no damage leaves the library open";
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        EXPECT_EQ(button->isEnabled(), button->text() == QStringLiteral("Done")) << button->text().toStdString();
    const auto pdf = harness.dir / "Health summary.pdf";
    sheet.savePdf(pdf);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(zeltara::test::logHas(model, "Reading the library failed: The library's database could not be read."))
        << testing::PrintToString(model.log());
}

TEST(VisitSummarySheet, ThePackageHookWritesAsSoonAsTheSummaryIsBuilt) {
    zeltara::test::Harness harness;
    const auto zip = harness.dir / "hook.zip";
    harness.stored.set("testSharePackage", zip.string());
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return std::filesystem::exists(zip); }));
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved hook.zip"); }));
    EXPECT_EQ(sheet.message(), "Saved hook.zip (summary + 0 documents)");
}

}  // namespace
}  // namespace zeltara::visitsummary
