#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/VisitSummary/SummaryPageView.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "tests/app/DamagedWindow.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

constexpr const char* summaryDay = "2026-11-20";

// 3,000 pseudo-random bytes written 100 bytes into a page a third of the way into the library's
// database, or into the nearest page to it where they leave the schema readable (the library
// opens and its screens show) while a read of the visit summary fails. False where no page near
// there does.
bool damagedWhereOnlyTheSummaryReads(const fs::path& root) {
    const zelt::LibraryPaths paths(root);
    const fs::path database = paths.databasePath();
    const std::optional<std::string> sound = zelt::readFile(database);
    if (!sound) return false;
    constexpr std::int64_t pageSize = 4096;
    const auto third = static_cast<std::int64_t>(sound->size()) / 3 / pageSize;
    std::string noise(3000, '\0');
    std::uint32_t seed = 103;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    const zelt::Date day = *zelt::calendar::localMidnight(2026, 11, 20);
    for (std::int64_t step = 0; step < 40; ++step) {
        const std::int64_t page = third + (step % 2 == 0 ? -step / 2 : (step + 1) / 2);
        std::string damaged = *sound;
        damaged.replace(static_cast<std::size_t>(page * pageSize + 100), noise.size(), noise);
        zelt::writeFileAtomically(database, damaged);
        try {
            zelt::Library library(paths, true);
            if (!zelt::VisitSummary::build(library, day).failures.empty()) return true;
        } catch (const std::exception&) {
            // The schema does not read: the library would not open.
        }
    }
    zelt::writeFileAtomically(database, *sound);
    return false;
}

// A library whose database opens and whose screens show, but a read of the visit summary finds
// it damaged (a blood pressure reading the page would lack): the sheet shows no page, so
// nothing can be copied, saved, shared or printed; it says what the unattended export says, the
// damaged database's words, and points to the rebuild, which the main window's page then offers
// to the keyboard. Once the index is made anew the summary is whole.
TEST(DamagedSummaryWindow, ASummaryWhoseReadFailsShowsNoPageAndSaysWhyWithTheRebuild) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    bool damaged = false;
    DamagedWindow d(
        [&](Harness& harness) {
            fs::copy(ZELT_SAMPLE_LIBRARY, harness.root, fs::copy_options::recursive);
            damaged = damagedWhereOnlyTheSummaryReads(harness.root);
        },
        true, Arguments{{"now", summaryDay}}, std::nullopt);
    ASSERT_TRUE(damaged) << "no page near a third of the way in fails the summary alone";
    ASSERT_TRUE(waitUntil([&] { return d.openAndSettled(std::nullopt); }))
        << d.model->loadError().value_or("no error") << "\n"
        << testing::PrintToString(d.model->log());

    const QString clipboard = QStringLiteral("left as it was");
    QGuiApplication::clipboard()->setText(clipboard);
    visitsummary::VisitSummarySheet* sheet = d.openSummary();
    ASSERT_NE(sheet, nullptr);
    auto* why = sheet->findChild<EmptyStateView*>(QStringLiteral("summaryUnavailable"));
    ASSERT_NE(why, nullptr);
    ASSERT_TRUE(waitUntil([&] { return why->isVisible(); })) << testing::PrintToString(d.model->log());
    const std::string said = why->description().toStdString();
    for (const char* meant : {"The library's database is damaged or not a database.", "“Rebuild the Index…”"})
        EXPECT_NE(said.find(meant), std::string::npos) << meant << ": " << said;
    for (const char* unsaid : {"SQLite", "malformed", "SELECT"})
        EXPECT_EQ(said.find(unsaid), std::string::npos) << said;
    EXPECT_FALSE(sheet->findChild<visitsummary::SummaryPageView*>()->isVisible());
    EXPECT_FALSE(sheet->summary().has_value());
    QPushButton* done = doneAlone(*sheet);
    ASSERT_NE(done, nullptr);
    // Neither the print key nor the actions themselves give anything.
    QTest::keyClick(sheet, Qt::Key_P, Qt::ControlModifier);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QPrintDialog*>(top) && top->isVisible()) << "a print dialog";
    const fs::path pdf = d.harness.dir / "Summary.pdf";
    const fs::path zip = d.harness.dir / "Package.zip";
    sheet->copyAsText();
    sheet->savePdf(pdf);
    sheet->sharePackage(zip, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clipboard);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(zip));
    EXPECT_TRUE(logHas(*d.model, "Reading the library failed: The library's database is damaged or not a database."))
        << testing::PrintToString(d.model->log());

    // Done, then the page's action, from the keyboard.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == done; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return d.window->sheets().sheet("visitSummary") == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return d.action().isVisible(); }));
    EXPECT_EQ(d.model->loadError(), "The library's database is damaged or not a database.");
    d.rebuild();
    ASSERT_TRUE(waitUntil([&] { return d.openAndSettled(std::nullopt); }))
        << d.model->loadError().value_or("no error") << "\n"
        << testing::PrintToString(d.model->log());
    sheet = d.openSummary();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->summary().has_value(); })) << testing::PrintToString(d.model->log());
    EXPECT_TRUE(sheet->summary()->failures.empty());
    EXPECT_TRUE(sheet->findChild<visitsummary::SummaryPageView*>()->isVisible());
    sheet->reject();
#endif
}

}  // namespace
}  // namespace zeltara::test
