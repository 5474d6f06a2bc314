/*
 * Checks how likely duplicates are proposed, merged, dismissed and trashed, first with pure
 * helpers on hand-made rows, then through the dialogs on a model with a library in the harness's
 * folder. The library tests mostly share one fixture, which writes two files of the same content,
 * lets the model settle and keeps the id of each. Merges, moves and duplicate searches finish
 * later than the click that starts them, so the tests wait for a change in the model or the sheet
 * before they look at files or widgets. One test runs in a child process, because the screen size
 * has to be fixed before the application starts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "Zeltara/Documents/DocumentActionsMenu.hpp"
#include "Zeltara/Documents/DocumentSheets.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Documents/DuplicateGroups.hpp"
#include "Zeltara/Documents/LikelyDuplicatesSheet.hpp"
#include "Zeltara/Documents/MergeChoice.hpp"
#include "Zeltara/Documents/MergeSheet.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// Takes the three values the merge proposal weighs: status, type and page count. A page count of
// nullopt stays unset, so that the tests can show it is read as 0.
DocRow doc(std::string id, zelt::IndexStatus status, zelt::FileType fileType, std::optional<std::int64_t> pages) {
    DocRow row;
    row.id = id;
    row.filename = id + "." + std::string(zelt::toString(fileType));
    row.title = "Title of " + id;
    row.status = status;
    row.fileType = fileType;
    row.pageCount = pages;
    return row;
}

// Together the cases rank processed status above file type and file type above pages: a processed
// photo of 1 page beats a new PDF of 9, and a processed PDF of 1 page beats a processed image of
// 9. Equal rows leave the earlier id in front.
TEST(MergeChoice, ProposesTheProcessedPdfWithTheMostPages) {
    struct Case {
        const char* name;
        std::vector<DocRow> rows;
        std::string main;
    };
    const std::vector<Case> cases{
        {"a processed photo beats a new PDF",
         {doc("pdf", zelt::IndexStatus::new_, zelt::FileType::pdf, 9),
          doc("photo", zelt::IndexStatus::processed, zelt::FileType::image, 1)},
         "photo"},
        {"more pages win",
         {doc("three", zelt::IndexStatus::processed, zelt::FileType::pdf, 3),
          doc("five", zelt::IndexStatus::processed, zelt::FileType::pdf, 5)},
         "five"},
        {"the first of equals",
         {doc("first", zelt::IndexStatus::processed, zelt::FileType::pdf, 3),
          doc("second", zelt::IndexStatus::processed, zelt::FileType::pdf, 3)},
         "first"},
        {"no page count is 0",
         {doc("none", zelt::IndexStatus::processed, zelt::FileType::pdf, std::nullopt),
          doc("one", zelt::IndexStatus::processed, zelt::FileType::pdf, 1)},
         "one"},
        {"the highest score",
         {doc("a", zelt::IndexStatus::new_, zelt::FileType::image, 50),
          doc("b", zelt::IndexStatus::processed, zelt::FileType::pdf, 1),
          doc("c", zelt::IndexStatus::processed, zelt::FileType::image, 9)},
         "b"},
    };
    for (const Case& c : cases) {
        // The ids go in the order of the rows, so "the first of equals" means the first in this
        // list.
        std::vector<std::string> ids;
        for (const DocRow& row : c.rows) ids.push_back(row.id);
        EXPECT_EQ(MergeChoice::proposedMain(ids, c.rows), c.main) << c.name;
    }
    // Without rows there is nothing to compare and the first id stands; without ids the answer is
    // an empty string, which callers have to expect.
    EXPECT_EQ(MergeChoice::proposedMain({"gone", "also gone"}, {}), "gone");
    EXPECT_EQ(MergeChoice::proposedMain({}, {}), "");
}

TEST(MergeChoice, RowsFollowTheIdsAndCaptionsNameDatePagesStatusAndTitle) {
    const std::vector<DocRow> documents{doc("a", zelt::IndexStatus::new_, zelt::FileType::pdf, 2),
                                        doc("b", zelt::IndexStatus::processed, zelt::FileType::image, std::nullopt)};
    // The result follows the order of the ids, not that of the documents, and an id without a
    // document is dropped: three ids give the two rows b and a.
    const auto rows = MergeChoice::rows({"b", "missing", "a"}, documents);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].id, "b");
    EXPECT_EQ(rows[1].id, "a");
    EXPECT_EQ(MergeChoice::caption(rows[0]), "Undated · 0 pages · processed · Title of b");
    // A changed copy covers the other half of the caption: a formatted date in place of "Undated",
    // and "1 page" in the singular where 0 takes the plural.
    DocRow dated = rows[1];
    dated.docDate = "2024-03-05";
    dated.pageCount = 1;
    EXPECT_EQ(MergeChoice::caption(dated), "5 Mar 2024 · 1 page · new · Title of a");
}

TEST(DuplicateGroups, SkippedGroupsDisappearByTheirJoinedKey) {
    const std::vector<DuplicateGroups::Group> groups{{"a", "b"}, {"c", "d", "e"}};
    // The key is the ids of the group joined without a separator, so {"c", "d", "e"} gives "cde";
    // the set of skipped groups passed to visible() holds such keys.
    EXPECT_EQ(DuplicateGroups::key(groups[1]), "cde");
    EXPECT_EQ(DuplicateGroups::visible(groups, {}), groups);
    EXPECT_EQ(DuplicateGroups::visible(groups, {"ab"}), (std::vector<DuplicateGroups::Group>{{"c", "d", "e"}}));
    EXPECT_TRUE(DuplicateGroups::visible(groups, {"ab", "cde"}).empty());
    EXPECT_EQ(DuplicateGroups::caption(doc("x", zelt::IndexStatus::new_, zelt::FileType::pdf, std::nullopt)),
              "x.pdf · 0 pages");
}

// A library of two documents that look alike, with the Trash in the harness's folder; with
// `newer` letters of later dates, which the list shows above them.
struct TwoVersions {
    // Declared first and so destroyed last: XDG_DATA_HOME points into this harness's folder.
    Harness harness;
    zelt::test::ScopedEnvironment environment;
    // Ids of the plain-text and the RTF version, read from the list once the model has settled;
    // they stay empty if no row matches.
    std::string text;
    std::string rtf;

    explicit TwoVersions(int newer = 0) {
        // The home Trash lies under XDG_DATA_HOME, so this has to be set before anything is
        // trashed; otherwise the tests would fill the Trash of the user who runs them.
        environment.set("XDG_DATA_HOME", (harness.dir / "data").string());
        // The two files agree in date, title and text once the RTF markup is gone, which is what
        // makes them one group of likely duplicates.
        harness.put("2024-03-05 Blood count.txt", "Haemoglobin 138");
        harness.put("2024-03-05 Blood count.rtf", "{\\rtf1 Haemoglobin 138}");
        for (int i = 1; i <= newer; ++i) {
            // Two digits keep the date well formed: 7 becomes "07" and 12 stays "12". The month is
            // fixed to January, so newer must not go above 31.
            const std::string day = (i < 10 ? "0" : "") + std::to_string(i);
            // The number and the i dots after it give each letter a text and a length of its own
            // (the third reads "Letter 3..."), so that the letters do not form duplicate groups
            // among themselves.
            harness.put("Letters/2025-01-" + day + " Letter.md", "Letter " + std::to_string(i) + std::string(i, '.'));
        }
        harness.startAndSettle();
        for (const DocRow& row : harness.model->documents()) {
            if (row.fileType == zelt::FileType::text && row.filename.ends_with(".txt")) text = row.id;
            if (row.filename.ends_with(".rtf")) rtf = row.id;
        }
    }
    // Builds the path without looking whether anything is there; the test checks that.
    fs::path trashed(const std::string& name) const { return harness.dir / "data" / "Trash" / "files" / name; }
};

TEST(MergeSheet, MergesIntoTheChosenVersionAndTrashesTheOthersOnlyAfterwards) {
    TwoVersions library;
    AppModel& model = *library.harness.model;
    ASSERT_EQ(model.documents().size(), 2U);

    // A merge that fails (its main version has no record) moves nothing to the Trash.
    model.merge({library.text, library.rtf}, "no-such-document", true);
    // The alert is the sign that the failed merge is over. Looking at the files before it could
    // pass merely because the merge had not got that far.
    ASSERT_TRUE(waitUntil([&] { return model.alertMessage().has_value(); }));
    // The selection moves to the requested main version even though the merge failed.
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"no-such-document"});
    EXPECT_TRUE(fs::exists(library.harness.root / "2024-03-05 Blood count.txt"));
    EXPECT_TRUE(fs::exists(library.harness.root / "2024-03-05 Blood count.rtf"));
    // Not even the Trash folder exists yet, so nothing can have been moved and put back.
    EXPECT_FALSE(fs::exists(library.harness.dir / "data" / "Trash" / "files"));
    // Cleared so that the check after the second merge can only see an alert from that merge.
    model.alertMessage = std::nullopt;

    // Through the sheet: the user picks the other version and asks for the Trash.
    MergeSheet sheet(model, {library.rtf, library.text});
    const auto radios = sheet.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    // The buttons stand in the order of the ids given to the sheet, RTF first, so index 1 is the
    // plain-text version.
    radios[1]->setChecked(true);
    EXPECT_EQ(sheet.primary(), library.text);
    sheet.findChild<QCheckBox*>()->setChecked(true);
    sheet.findChild<QPushButton*>(QStringLiteral("merge"))->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The merge goes on after the sheet has closed; the chosen version becoming the whole
    // selection tells that it is done, and the file checks below depend on that.
    ASSERT_TRUE(waitUntil([&] { return model.selectedDocIDs() == std::set<std::string>{library.text}; }));
    EXPECT_FALSE(model.alertMessage()) << model.alertMessage().value_or("");
    EXPECT_TRUE(fs::exists(library.trashed("2024-03-05 Blood count.rtf")));
    EXPECT_TRUE(fs::exists(library.harness.root / "2024-03-05 Blood count.txt"));
}

// Move to Trash says which items to restore, by the names they have in the Trash: a document
// leaves two there, its file and the folder of its transcription, extracted data and edits,
// named by its id; restoring the file alone would bring it back as a new document. For several
// documents the box's details list the two items of each. What the box names is what lands in
// the Trash.
TEST(TrashConfirmation, NamesTheTwoItemsOfEachDocumentAsTheyLandInTheTrash) {
    TwoVersions library;
    AppModel& model = *library.harness.model;
    QWidget window;
    const std::string txt = "2024-03-05 Blood count.txt";
    const std::string rtf = "2024-03-05 Blood count.rtf";
    // Goes the user's way: the last menu entry is Move to Trash, which sets the targets and the
    // flag in the model, and the box is then built from the model. The result is null if the
    // dialog is not a message box, so callers check it before use.
    const auto askToTrash = [&](std::vector<std::string> ids) {
        documents::DocumentActionsMenu menu(model, std::move(ids));
        menu.actions().last()->trigger();
        EXPECT_TRUE(model.showTrashConfirm());
        auto* box = qobject_cast<QMessageBox*>(documents::trashConfirmation(model, window));
        if (box) box->show();
        return box;
    };
    // Finds the button by its label and sends a mouse click. A label that matches no button clicks
    // nothing, and the checks that follow then fail.
    const auto click = [](QMessageBox& box, const QString& title) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == title) QTest::mouseClick(button, Qt::LeftButton);
    };

    QMessageBox* several = askToTrash({library.text, library.rtf});
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->informativeText().toStdString(),
              "The source files and their transcriptions, translations and extracted data go to the Trash as two "
              "items each: the file and the folder named by its document's id (the details list them). You can "
              "restore a document from there by restoring both at once; a file alone comes back as a new document, "
              "without them.");
    // One line for each document, the file first and then the folder named by its id, with no line
    // break after the last.
    EXPECT_EQ(several->detailedText().toStdString(), "\u201C" + txt + "\u201D and \u201C" + library.text +
                                                         "\u201D\n\u201C" + rtf + "\u201D and \u201C" + library.rtf +
                                                         "\u201D");
    click(*several, QStringLiteral("Cancel"));
    // Cancel empties the targets, so the next question is about its own document alone.
    EXPECT_TRUE(model.trashTargets().empty());

    QMessageBox* one = askToTrash({library.text});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(
        one->informativeText().toStdString(),
        "The source file and its transcription, translation and extracted data go to the Trash as two items: \u201C" +
            txt + "\u201D and the folder \u201C" + library.text +
            "\u201D. You can restore the document from there by restoring both at once; the file alone comes "
            "back as a new document, without them.");
    // With a single document both names already stand in the text, so there are no details to
    // open.
    EXPECT_TRUE(one->detailedText().isEmpty());
    click(*one, QStringLiteral("Move to Trash"));
    // The move is over when the row has left the list; the Trash is read only after that.
    ASSERT_TRUE(waitUntil([&] { return model.documents().size() == 1; }));
    std::set<std::string> trashed;
    // Comparing the whole content of the folder, not just looking for two names, also shows that
    // nothing else was moved and that both items kept their names.
    for (const auto& entry : fs::directory_iterator(library.harness.dir / "data" / "Trash" / "files"))
        trashed.insert(entry.path().filename().string());
    EXPECT_EQ(trashed, (std::set<std::string>{txt, library.text}));
}

TEST(MergeSheet, WithoutRowsItProposesTheFirstIdAndWithoutIdsItCannotMerge) {
    Harness harness;
    AppModel& model = harness.start();
    // No document belongs to these ids, so there is no version to choose between, yet the merge
    // stays available with the first id as its main version.
    MergeSheet gone(model, {"x", "y"});
    EXPECT_EQ(gone.primary(), "x");
    EXPECT_TRUE(gone.findChildren<QRadioButton*>().isEmpty());
    EXPECT_TRUE(gone.findChild<QPushButton*>(QStringLiteral("merge"))->isEnabled());
    MergeSheet empty(model, {});
    EXPECT_FALSE(empty.findChild<QPushButton*>(QStringLiteral("merge"))->isEnabled());
}

TEST(LikelyDuplicatesSheet, ListsGroupsHidesDismissedOnesAndHandsAGroupToTheMergeSheet) {
    TwoVersions library;
    AppModel& model = *library.harness.model;
    // Held by pointer so that a second sheet can take its place below, as when the user opens it
    // again.
    auto sheet = std::make_unique<LikelyDuplicatesSheet>(model);
    // Until the load answers, the empty state shows.
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("noDuplicates"))->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !sheet->groups().empty(); }));
    ASSERT_EQ(sheet->groups().size(), 1U);
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("noDuplicates"))->isHidden());

    // Looked up by label. This relies on the single group asserted above; with several groups the
    // loop would keep the buttons of the last one.
    QPushButton* notDuplicates = nullptr;
    QPushButton* merge = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Not Duplicates")) notDuplicates = button;
        if (button->text() == QStringLiteral("Merge…")) merge = button;
    }
    ASSERT_TRUE(notDuplicates && merge);
    merge->click();
    // The button merges nothing itself: it puts a merge sheet with the ids of the group into the
    // model, for the window to present.
    ASSERT_TRUE(model.docSheet());
    EXPECT_EQ(model.docSheet()->kind, DocSheet::Kind::merge);
    EXPECT_EQ(model.docSheet()->ids, sheet->groups().front());

    notDuplicates->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->findChild<QWidget*>(QStringLiteral("noDuplicates"))->isHidden(); }));
    // Nothing was saved: a new presentation shows the group again.
    sheet = std::make_unique<LikelyDuplicatesSheet>(model);
    ASSERT_TRUE(waitUntil([&] { return sheet->groups().size() == 1; }));
}

// "Open" shows the document in the list even where the list's filter hid it: the filter that
// hides it goes, and its row is the selected and current one, scrolled into view below the
// many rows above it.
TEST(LikelyDuplicatesSheet, OpenShowsTheDocumentSelectedInTheList) {
    // 28 letters and the two versions make 30 rows, enough to push the versions below the visible
    // part of the list.
    TwoVersions library(28);
    AppModel& model = *library.harness.model;
    documents::DocumentsScreen screen(model);
    screen.resize(1366, 768);
    screen.show();
    // Leaves just the RTF version in the list, so the plain-text one that is opened below starts
    // out hidden.
    screen.setFilterText(QStringLiteral("rtf"));
    ASSERT_EQ(screen.rows().size(), 1U);
    ASSERT_EQ(screen.rows().front().id, library.rtf);

    LikelyDuplicatesSheet sheet(model);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.groups().size() == 1; }));
    // The Open button on the line of the plain-text version.
    QPushButton* open = nullptr;
    // Both versions of the group have an Open button with the same label, so the right one is told
    // by the file name on a label in the same line.
    for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
        if (button->text() != QStringLiteral("Open")) continue;
        for (const QLabel* label : button->parentWidget()->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral(".txt"))) open = button;
    }
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);

    EXPECT_EQ(model.selection(), SidebarItem::documents);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{library.text});
    EXPECT_TRUE(screen.searchField()->text().isEmpty());
    // All 30 rows are back, which shows that the filter itself was dropped and not merely widened
    // by one row.
    EXPECT_EQ(screen.rows().size(), 30U);
    const QModelIndexList selected = screen.table()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The table and screen.rows() share one order, so the selected row number leads to the
    // document's id.
    EXPECT_EQ(screen.rows().at(static_cast<std::size_t>(selected.front().row())).id, library.text);
    ASSERT_TRUE(screen.table()->currentIndex().isValid());
    EXPECT_EQ(screen.table()->currentIndex().row(), selected.front().row());
    EXPECT_FALSE(sheet.isVisible());
    QTableView* table = screen.table();
    // Guards the next check: sectionPosition counts from the top of the content, whatever the
    // scroll position, so a value beyond the viewport's height means the row cannot be seen
    // without scrolling.
    EXPECT_GT(table->verticalHeader()->sectionPosition(selected.front().row()), table->viewport()->height())
        << "the row starts out of view";
    // visualRect is in viewport coordinates and moves with the scrolling, so the row is in view
    // once its rectangle lies wholly inside. It is polled because the scrolling may follow the
    // click.
    EXPECT_TRUE(waitUntil([&] { return table->viewport()->rect().contains(table->visualRect(selected.front())); }))
        << "row " << selected.front().row() << " at " << table->visualRect(selected.front()).y() << " in a viewport "
        << table->viewport()->height() << " high";
}

// With many pairs the sheet fits the screen of a laptop, 1366 × 768, Done included, and its list
// scrolls: it grew when the pairs arrived, below the place it was given while it was small. Run
// in a child of this program whose offscreen screen has that size.
[[noreturn]] void showManyPairsOnALaptopScreenAndExit() {
    // The exit code tells the parent what went wrong: 0 all fits, 1 the layout does not, 2 the
    // screen has another size, 3 not all pairs were found.
    int code = 0;
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Makes sure the screen configuration took effect; on a larger screen the checks below
        // could pass without showing anything.
        if (available.size() != QSize(1366, 768)) {
            std::fprintf(stderr, "the screen is %d x %d\n", available.width(), available.height());
            std::_Exit(2);
        }
        Harness harness;
        const char* const tests[] = {"Blood count", "Liver panel", "Thyroid", "Lipids",  "Kidneys",  "Iron stores",
                                     "Urine",       "Vitamin D",   "Glucose", "Allergy", "Hormones", "Coagulation"};
        for (int month = 1; month <= 12; ++month) {
            // Each month has its own test, so the files pair up within a month and not across
            // months: month 3 gives "2024-03-05 Thyroid" as .txt and as .rtf.
            const std::string name = "2024-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-05 " +
                                     tests[month - 1];
            harness.put(name + ".txt", std::string(tests[month - 1]) + " 138");
            harness.put(name + ".rtf", "{\\rtf1 " + std::string(tests[month - 1]) + " 138}");
        }
        AppModel& model = harness.startAndSettle();
        QWidget window;
        window.setGeometry(available);
        window.show();
        // The window owns the sheet. Being declared after the harness, it is destroyed first and
        // takes the sheet with it while the model still exists.
        auto* sheet = new LikelyDuplicatesSheet(model, &window);
        // Opened before the pairs have arrived, so the sheet is placed while small and has to grow
        // afterwards, which is the case under test.
        sheet->open();
        if (!waitUntil([&] { return sheet->groups().size() == 12; })) {
            std::fprintf(stderr, "%zu pairs found\n", sheet->groups().size());
            std::_Exit(3);
        }
        // Lets the pending layout and resize events run before anything is measured.
        QApplication::processEvents();
        QPushButton* done = nullptr;
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Done")) done = button;
        // frameGeometry includes the window frame, and the button is mapped to global coordinates,
        // so both can be compared with the screen's rectangle.
        const QRect frame = sheet->frameGeometry();
        const QRect doneArea(done->mapToGlobal(QPoint(0, 0)), done->size());
        if (!available.contains(frame) || !available.contains(doneArea)) {
            std::fprintf(stderr, "the sheet at %d,%d %dx%d, Done at %d,%d, on a screen of %d x %d\n", frame.x(), frame.y(),
                         frame.width(), frame.height(), doneArea.x(), doneArea.y(), available.width(),
                         available.height());
            code = 1;
        }
        // A maximum above 0 means that the content is taller than its view, so the list gave way
        // and not the sheet.
        if (sheet->findChild<QScrollArea*>()->verticalScrollBar()->maximum() <= 0) {
            std::fprintf(stderr, "the list does not scroll\n");
            code = 1;
        }
    }
    // _Exit runs no destructors, so the block above is closed first to let the window and the
    // harness go.
    std::_Exit(code);
}

TEST(LikelyDuplicatesSheet, ManyPairsFitALaptopScreenDoneIncluded) {
    zelt::test::TempDir dir;
    const fs::path screen = dir / "screen.json";
    // Describes one screen of 1366 × 768 for Qt's offscreen platform. The stream is a temporary,
    // so the file is closed and complete at the end of the statement, before the child reads it.
    std::ofstream(screen) << R"({"screens":[{"name":"Laptop","x":0,"y":0,"width":1366,"height":768,)"
                          << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    zelt::test::ScopedEnvironment environment;
    // The child inherits this variable; the application of the running process has already made
    // its screen and is not changed by it.
    environment.set("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.string());
    // In this style the child starts the test program anew and so creates its application with the
    // variable set. A plain fork would carry on with the screen of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showManyPairsOnALaptopScreenAndExit(), ::testing::ExitedWithCode(0), "");
}

TEST(LikelyDuplicatesSheet, WithoutALibraryShowsTheEmptyState) {
    Harness harness;
    AppModel& model = harness.start();
    LikelyDuplicatesSheet sheet(model);
    EXPECT_TRUE(sheet.groups().empty());
    EXPECT_FALSE(sheet.findChild<QWidget*>(QStringLiteral("noDuplicates"))->isHidden());
}

}  // namespace
}  // namespace zeltara::test
