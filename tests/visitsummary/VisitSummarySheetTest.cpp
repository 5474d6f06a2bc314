/*
 * Drives the summary sheet as a user would, against a temporary library run by the harness. The
 * sheet builds its summary after it is shown, so a test first waits for summary() to hold a value,
 * or for the explanation that replaces it, and then copies, saves or shares. Saving and packaging
 * also finish later and report through message(), which the tests poll before they open the file.
 * Anything that must already be in the library or the settings is put there before startAndSettle
 * starts the model.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "ZeltCore/platform/PDFDocument.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/VisitSummary/SharePopover.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/SavePanel.hpp"

namespace zeltara::visitsummary {
namespace {

using namespace std::chrono_literals;

TEST(VisitSummarySheet, BuildsOnceShownAndSavesCopiesAndPackages) {
    zeltara::test::Harness harness;
    harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    // Nothing below works before this: the fit, the copied text and the files are all taken from
    // the finished summary.
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.summary().has_value(); }));
    EXPECT_EQ(sheet.pageFit(), (Fit{0, 1.0})) << "a short record fits at the loosest level";

    sheet.copyAsText();
    EXPECT_EQ(sheet.message(), "Copied");
    // Only the beginning is compared, so the copied text may carry more after the markdown.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QString::fromStdString(sheet.summary()->markdown())));

    const auto pdf = harness.dir / "Health summary.pdf";
    sheet.savePdf(pdf);
    // The message still reads "Copied" at this point, so the prefix can only match once this save
    // has finished.
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved "); })) << sheet.message().toStdString();
    EXPECT_EQ(sheet.message(), "Saved Health summary.pdf");
    const auto document = zelt::PDFDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);

    // The parent folder does not exist and saving does not create it, which makes the write fail
    // without touching permissions.
    const auto unwritable = harness.dir / "no such folder" / "x.pdf";
    sheet.savePdf(unwritable);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Could not save: "); }));

    const auto zip = harness.dir / "package.zip";
    sheet.sharePackage(zip, true);
    // This message is set before sharePackage returns; the result replaces it later.
    EXPECT_EQ(sheet.message(), "Preparing the package\u2026");
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved package.zip"); }))
        << sheet.message().toStdString();
    EXPECT_TRUE(zeltara::test::logHas(model, "Share package written to " + zip.string()));
    zelt::ZipArchive archive(zip);
    // The top folder in the archive carries the summary's own date, so the name is built from
    // generatedOn and not from today's date.
    EXPECT_TRUE(archive.contains("Health summary " + sheet.summary()->generatedOn + "/Health summary.pdf"));

    // Share Package… opens the choices in a window of its own, titled as its heading is, not
    // with the application's name that every untitled window shares.
    QPushButton* share = nullptr;
    // The button is found by its visible text, in which the ellipsis is the single character
    // U+2026 and not three dots.
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Share Package\u2026")) share = button;
    ASSERT_NE(share, nullptr);
    // click() does nothing on a disabled button, so the test waits until the sheet has enabled it.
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
    // Level 3 proves that the hook works, because the first test shows the same short record
    // fitting at level 0 when left alone. The argument arrives as text and has to come out as a
    // number in three places: the options read from the defaults, the preview's fit and the
    // request used for PDFs.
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
    // The database must exist before its table can be swapped, so the library is indexed first.
    // The block then closes this connection before the model opens the library.
    harness.index();
    {
        zelt::Library library(zelt::LibraryPaths(harness.root), false);
        library.db().execute("DROP TABLE health_profile");
        // The view takes the table's name, so a query for it still prepares. Running it fails,
        // because abs() of the smallest 64-bit integer overflows and SQLite reports an error.
        library.db().execute(
            "CREATE VIEW health_profile AS SELECT 'DateOfBirth' AS key, abs(-9223372036854775807 - 1) AS value");
    }
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    // The view exists from the start, hidden; its becoming visible is the sign that the read has
    // failed.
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
    // Called directly, because disabled buttons alone would not show that the method itself
    // refuses to write without a summary.
    sheet.savePdf(pdf);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(zeltara::test::logHas(model, "Reading the library failed: The library's database could not be read."))
        << testing::PrintToString(model.log());
}

// Two processed documents the page cites: a lab report with a current medication and a
// letter with an active condition.
void indexTwoCitedDocuments(zeltara::test::Harness& harness) {
    harness.put("Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    harness.put("Letters/2026-09-01 Cardiology.txt", "Cardiology letter\nHypertension\n");
    harness.index();
    // Opened after harness.index() has created the records, and closed when the function returns,
    // before the caller starts the model.
    zelt::Library library(zelt::LibraryPaths(harness.root), false);
    for (const std::string& id : library.allRecordIDs()) {
        // The folder in the path decides which content a record gets, so the order of the ids does
        // not matter.
        const bool lab = library.loadRecord(id)->path.starts_with("Labs/");
        zelt::Extraction extraction;
        extraction.title = lab ? "Blood count" : "Cardiology letter";
        extraction.documentType = lab ? "lab_report" : "letter";
        extraction.language = "en";
        extraction.primaryDate = lab ? "2026-10-01" : "2026-09-01";
        extraction.summaryEn = extraction.title + ".";
        extraction.checkups = std::vector<zelt::ExtractedCheckup>{};
        if (lab) {
            extraction.medications.push_back({.name = "Ramipril", .dose = "5 mg", .status = "current", .date = "2026-10-01"});
        } else {
            extraction.conditions.push_back({.name = "Hypertension", .status = "active", .date = "2026-09-01"});
        }
        library.write(extraction, library.extractionPath(id));
        library.records().update(id, [](zelt::RecordFile& record) {
            record.status = zelt::DocumentStatus::processed;
            record.pageCount = 1;
            zelt::ProcessingInfo info;
            // A fixed instant, so the record does not depend on the clock.
            info.processedAt = zelt::Instant(std::chrono::seconds(1'790'000'000));
            info.pipelineVersion = 1;
            record.processing = info;
            return true;
        });
        // Indexing again comes last, once the extraction and the processed status are both stored,
        // so that the database takes in the two together.
        library.index(id);
    }
}

// A chosen document whose file is gone by the time the package is made is left out of it, and
// the sheet's message after Create Package… says which one and why, as the package's contents
// and the log do; the ones that are there are packed.
TEST(VisitSummarySheet, TheShareMessageNamesAChosenDocumentWhoseFileIsGone) {
    zeltara::test::Harness harness;
    indexTwoCitedDocuments(harness);
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.summary().has_value(); }));
    const std::vector<ShareDocument> cited = sheet.citedDocuments();
    ASSERT_EQ(cited.size(), 2u) << sheet.summary()->markdown();
    // The iterator points into cited, which therefore has to stay alive and unchanged to the end
    // of the test, where the title and path are still read through it.
    const auto letter = std::find_if(cited.begin(), cited.end(), [](const ShareDocument& d) { return d.path.starts_with("Letters/"); });
    ASSERT_NE(letter, cited.end());

    QPushButton* share = nullptr;
    for (QPushButton* button : sheet.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Share Package\u2026")) share = button;
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return share->isEnabled() && share->isVisible(); }));
    QTest::mouseClick(share, Qt::LeftButton);
    SharePopover* choices = nullptr;
    for (QWidget* child : sheet.findChildren<QWidget*>())
        if (auto* popover = dynamic_cast<SharePopover*>(child)) choices = popover;
    ASSERT_NE(choices, nullptr);
    // Nothing has been ticked yet, so this also shows that the cited documents start out chosen.
    EXPECT_EQ(choices->countText(), QStringLiteral("2 of 2 documents"));
    QPushButton* create = nullptr;
    for (QPushButton* button : choices->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Create Package\u2026")) create = button;
    ASSERT_NE(create, nullptr);

    // The letter's file is removed after it was chosen.
    std::filesystem::remove(harness.root / letter->path);
    const auto zip = harness.dir / "package.zip";
    // The click opens a save panel, which the helper answers with the zip path; it returns false
    // if no panel appeared.
    ASSERT_TRUE(zelt::test::clickAndChooseInTheSavePanel(*create, zip)) << "no save panel was shown";
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved "); }))
        << sheet.message().toStdString();
    // The sheet's message and the log share this path and reason; the message puts the title in
    // front and the reason in brackets.
    const std::string gone = letter->path + ": it is no longer there";
    // Two documents were chosen and one is missing, so both counts are 1 and take the singular,
    // unlike "0 documents" in the next test.
    EXPECT_EQ(sheet.message().toStdString(), "Saved package.zip (summary + 1 document). 1 chosen document was left out: " +
                                                 letter->title + " (" + gone + ").");
    EXPECT_TRUE(zeltara::test::logHas(model, "Share package written to " + zip.string() + "; chosen and left out: " + gone));

    zelt::ZipArchive archive(zip);
    const std::string top = "Health summary " + sheet.summary()->generatedOn + "/";
    // Documents are stored by file name alone: the library's "Labs/" folder does not appear in the
    // archive.
    EXPECT_TRUE(archive.contains(top + "Source documents/2026-10-01 Blood count.txt"));
    EXPECT_FALSE(archive.contains(top + "Source documents/2026-09-01 Cardiology.txt"));
    // ends_with pins the list of missing documents as the very last part of the contents, with no
    // line break after it.
    EXPECT_TRUE(archive.read(top + "Contents.txt", 10000)
                    .ends_with("Chosen but not included:\n- 2026-09-01 Cardiology.txt "
                               "\u2014 " + letter->title + " (2026-09-01): it is no longer there"));
}

TEST(VisitSummarySheet, ThePackageHookWritesAsSoonAsTheSummaryIsBuilt) {
    zeltara::test::Harness harness;
    const auto zip = harness.dir / "hook.zip";
    // Has to be stored before the model starts. No button is pressed in this test: showing the
    // sheet is enough to write the package.
    harness.stored.set("testSharePackage", zip.string());
    AppModel& model = harness.startAndSettle();
    VisitSummarySheet sheet(model);
    sheet.show();
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return std::filesystem::exists(zip); }));
    // The file can exist before the sheet has reported it, so the message needs a wait of its own.
    ASSERT_TRUE(zeltara::test::waitUntil([&] { return sheet.message().startsWith("Saved hook.zip"); }));
    // The library is empty, so no document is cited; the package is still written, with the
    // summary alone.
    EXPECT_EQ(sheet.message(), "Saved hook.zip (summary + 0 documents)");
}

}  // namespace
}  // namespace zeltara::visitsummary
