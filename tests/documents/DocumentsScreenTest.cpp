/*
 * Drives the Documents screen with its menus, panes and sheets on a model, for many tests over a
 * scanned folder of two text files. Input arrives as clicks, key presses or values assigned to the
 * model, and the results are read from the widgets, the model and the files on disk. Changes to
 * the library come back to the list through a reload, so tests wait for that before they read a
 * row again. Where no file matters, rows or mail are assigned to the model directly and the screen
 * follows at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QThreadPool>
#include <QToolButton>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Documents/BulkActionsPane.hpp"
#include "Zeltara/Documents/DataQualitySheet.hpp"
#include "Zeltara/Documents/DocumentActionsMenu.hpp"
#include "Zeltara/Documents/DocumentSheets.hpp"
#include "Zeltara/Documents/DocumentTableModel.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Documents/RenameSheet.hpp"
#include "Zeltara/Documents/TagEditor.hpp"
#include "Zeltara/Documents/TitleCellDelegate.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/documents/DocumentSamples.hpp"
#include "tests/support/DrawnTexts.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"
#include "tests/support/XlsxWriter.hpp"

namespace {

using namespace zeltara::documents;
using zeltara::AppModel;
using zeltara::DocRow;
using zelt::test::waitUntil;

// A model on a scanned Medical folder of two letters in one folder.
struct OpenLibrary {
    zelt::test::TempDir medical;
    zeltara::test::ShellHarness harness;
    // Refers into the harness, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    AppModel& model = *harness.model;
    std::shared_ptr<zelt::Library> library;

    explicit OpenLibrary(std::optional<std::string> storedKind = std::nullopt,
                         zeltara::LaunchArguments arguments = zeltara::LaunchArguments())
        : harness(std::move(arguments)) {
        // Stored before a screen is built, so that the screen meets it as a choice left from an
        // earlier run.
        if (storedKind) harness.stored.set("documents.kind", *storedKind);
        zelt::test::put(medical / "Letters/Cardiology.txt", "Cardiology letter\nBlood pressure 128/82\n");
        zelt::test::put(medical / "Letters/Other.txt", "Another letter\n");
        library = std::make_shared<zelt::Library>(zelt::LibraryPaths(medical.path()), false);
        // Scanned before the model gets the library, so that the first reload already finds both
        // letters.
        library->scan();
        model.library = library;
        model.reload();
        // The fatal ASSERT macros cannot be used in a constructor, so a timeout is recorded as a
        // failure here and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return model.documents().size() == 2; }));
    }
    // Work on the global thread pool may still use the library or its folder, so it has to finish
    // before the members are destroyed.
    ~OpenLibrary() { QThreadPool::globalInstance()->waitForDone(); }

    // Looks a document up by file name, since the tests do not fix the ids. An unknown name fails
    // the test and gives an empty id.
    std::string idOf(const std::string& filename) const {
        for (const DocRow& row : model.documents()) {
            if (row.filename == filename) return row.id;
        }
        ADD_FAILURE() << filename;
        return {};
    }
    // Reloads and waits until `done` holds for the new list.
    bool reloaded(const std::function<bool()>& done) {
        // Also waits for the reload to end: if `done` alone were enough, a reload still under way
        // could replace the rows while the test reads them.
        return waitUntil([&] { return !model.isReloading() && done(); });
    }
};

// A spreadsheet imported as a measurement log has been read: its row in the list carries no
// status chip, and its pane's header says "imported", not that its type is unsupported.
TEST(DocumentsScreen, AnImportedLogShowsAsImportedNotAsUnsupported) {
    OpenLibrary open;
    zelt::test::XlsxBook book;
    // The cells are written as inline strings, so the sheet's XML carries all of its text itself.
    std::string rows;
    for (const auto& line : std::vector<std::vector<std::string>>{
             {"Date", "Systolic", "Diastolic"}, {"2024-03-01", "128", "82"}, {"2024-03-02", "131", "84"}}) {
        rows += "<row>";
        for (const std::string& cell : line) rows += "<c t=\"inlineStr\"><is><t>" + cell + "</t></is></c>";
        rows += "</row>";
    }
    book.sheets = {{"xl/worksheets/sheet1.xml", rows}};
    std::filesystem::create_directories(open.medical / "Measurements");
    zelt::test::writeXlsx(open.medical / "Measurements/Tlak.xlsx", book);
    // The order matters: the scan brings the new file into the library, the import reads its
    // values, and the reload afterwards shows the list both results.
    open.library->scan();
    // Two dated lines with a systolic and a diastolic value each make 2 × 2 = 4 measurements; the
    // header line adds none.
    EXPECT_EQ(zelt::TableImport::run(*open.library, open.medical / "Measurements/Tlak.xlsx").added, 4);
    open.model.reload();
    ASSERT_TRUE(open.reloaded([&] { return open.model.documents().size() == 3; }));
    const std::string log = open.idOf("Tlak.xlsx");
    // Without these two the checks below would prove little: the status is still unsupported, and
    // it is the importedLog flag that must change what is shown.
    ASSERT_TRUE(open.model.document(log)->importedLog);
    ASSERT_EQ(open.model.document(log)->status, zelt::IndexStatus::unsupported);

    DocumentsScreen screen(open.model);
    screen.resize(1366, 768);
    screen.show();
    QTableView* table = screen.table();
    // The table shows screen.rows() in the same order, so the index found here is the row to
    // click. It stays -1 when the document is not listed.
    int row = -1;
    for (std::size_t i = 0; i < screen.rows().size(); ++i)
        if (screen.rows()[i].id == log) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(row, DocumentTableModel::titleColumn)).center());
    ASSERT_EQ(open.model.selectedDocIDs(), std::set<std::string>{log});
    // The pane takes the id first and its content later, so both are awaited before it is drawn.
    ASSERT_TRUE(waitUntil([&] { return screen.detailPane()->documentID() == log && screen.detailPane()->isLoaded(); }));
    QApplication::processEvents();

    // The cells of a table are painted and are not labels that could be searched, so the view is
    // rendered into a device that collects the texts drawn.
    zelt::test::DrawnTexts list(table->viewport()->size());
    table->viewport()->render(&list);
    EXPECT_TRUE(list.joined().contains(QStringLiteral("Tlak.xlsx"))) << list.joined().toStdString();
    EXPECT_FALSE(list.joined().contains(QStringLiteral("unsupported"))) << list.joined().toStdString();
    zelt::test::DrawnTexts pane(screen.detailPane()->size());
    screen.detailPane()->render(&pane);
    // Split into the single drawn texts, so that "imported" has to stand by itself and a longer
    // sentence with the word in it does not count.
    const QStringList said = pane.joined().split(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral("imported"))) << pane.joined().toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("unsupported"))) << pane.joined().toStdString();
}

TEST(DocumentsScreen, AStoredMessagesKindWithoutMailListsEveryDocument) {
    OpenLibrary open("messages");
    DocumentsScreen screen(open.model);
    EXPECT_TRUE(open.model.emails().empty());
    EXPECT_TRUE(screen.kindPicker()->isHidden());
    // The stored kind would leave nothing to show, and the hidden picker no way to change it, so
    // the filter falls back to "all" as long as there is no mail.
    EXPECT_EQ(screen.filter().kind, "all");
    EXPECT_EQ(screen.rows().size(), 2u);
    EXPECT_EQ(screen.footer()->text(), QStringLiteral("2 documents"));
}

TEST(DocumentsScreen, FiltersSelectionAndRightSide) {
    OpenLibrary open;
    DocumentsScreen screen(open.model);
    screen.resize(1300, 800);
    screen.show();
    EXPECT_EQ(screen.scopePicker()->currentText(), QStringLiteral("Active (2)"));
    // Page 0 is the one for no selection; the last check of this test comes back to it with an id
    // that has no document.
    EXPECT_EQ(screen.rightSide()->currentIndex(), 0);

    screen.setFilterText(QStringLiteral("zzz"));
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_EQ(screen.emptyTable()->title(), QStringLiteral("No matches"));
    EXPECT_EQ(screen.footer()->text(), QStringLiteral("0 documents"));
    // The text filter changes the rows and the footer, but the scope still counts the 2 documents
    // of the library.
    EXPECT_EQ(screen.scopePicker()->currentText(), QStringLiteral("Active (2)"));

    // The selection stays shown while the filter hides its rows.
    const std::string cardiology = open.idOf("Cardiology.txt");
    const std::string other = open.idOf("Other.txt");
    open.model.selectedDocIDs = std::set<std::string>{cardiology, other};
    EXPECT_EQ(screen.rightSide()->currentWidget(), screen.bulkPane());
    EXPECT_TRUE(screen.bulkPane()->findChild<QLabel*>()->text() == QStringLiteral("2 documents selected"));
    // Space and Return do nothing with two documents selected.
    screen.setFilterText(QString());
    // Both need exactly one selected document and return false otherwise, even though the rows are
    // visible again.
    EXPECT_FALSE(screen.previewSelected());
    EXPECT_FALSE(screen.openSelected());

    // An id without a document is ignored by the pane, though Space then needs one id.
    open.model.selectedDocIDs = std::set<std::string>{other, "gone"};
    EXPECT_EQ(screen.rightSide()->currentWidget(), screen.detailPane());
    EXPECT_FALSE(screen.previewSelected());
    open.model.selectedDocIDs = std::set<std::string>{other};
    EXPECT_TRUE(screen.previewSelected());
    // The preview is a request in the model: the path of the file is put there for the window to
    // show.
    EXPECT_EQ(open.model.quickLookURL(), open.medical / "Letters/Other.txt");

    open.model.selectedDocIDs = std::set<std::string>{"gone"};
    EXPECT_EQ(screen.rightSide()->currentIndex(), 0);
}

TEST(DocumentsScreen, OnePaneFollowsTheSelectionWithTheScreensTagEditorAndMenu) {
    OpenLibrary open;
    DocumentsScreen screen(open.model);
    zeltara::DocumentDetailPane* pane = screen.detailPane();
    const std::string cardiology = open.idOf("Cardiology.txt");
    const std::string other = open.idOf("Other.txt");
    open.model.selectedDocIDs = std::set<std::string>{cardiology};
    EXPECT_EQ(screen.rightSide()->currentWidget(), pane);
    EXPECT_EQ(pane->documentID(), cardiology);
    // Moves away from the starting tab, so that the return to "en" below shows that the pane was
    // started afresh. "details" serves the same end further down.
    pane->setTab("data");

    // Another document: the same pane, started afresh.
    open.model.selectedDocIDs = std::set<std::string>{other};
    // The widget is reused and not rebuilt, so pointers to the pane stay valid while the selection
    // changes.
    EXPECT_EQ(screen.detailPane(), pane);
    EXPECT_EQ(pane->documentID(), other);
    EXPECT_EQ(pane->tab(), "en");
    EXPECT_NE(pane->findChild<TagEditor*>(), nullptr);
    const auto buttons = pane->findChildren<QToolButton*>();
    const auto manage = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->text() == "Manage"; });
    ASSERT_NE(manage, buttons.end());
    EXPECT_TRUE((*manage)->isEnabled());

    // Several documents or none: the pane lets go, so choosing one again starts afresh.
    pane->setTab("details");
    open.model.selectedDocIDs = std::set<std::string>{cardiology, other};
    EXPECT_EQ(screen.rightSide()->currentWidget(), screen.bulkPane());
    // Letting go means an empty document id. Without it, choosing the same document again would
    // look like no change and keep the old tab.
    EXPECT_EQ(pane->documentID(), std::nullopt);
    open.model.selectedDocIDs = std::set<std::string>{other};
    EXPECT_EQ(pane->tab(), "en");
    open.model.selectedDocIDs = std::set<std::string>{};
    EXPECT_EQ(screen.rightSide()->currentIndex(), 0);
    EXPECT_EQ(pane->documentID(), std::nullopt);
}

TEST(DocumentsScreen, TheDocumentLaunchArgumentSelectsItsRowAndChoosesTheTab) {
    // The argument gives a file name, whereas the selection holds ids, so the name has to be
    // matched against the list.
    OpenLibrary open(std::nullopt, zeltara::LaunchArguments(std::map<std::string, std::string>{
                                       {"document", "Other.txt"}, {"documentTab", "data"}}));
    DocumentsScreen screen(open.model);
    const std::string other = open.idOf("Other.txt");
    EXPECT_EQ(open.model.selectedDocIDs(), std::set<std::string>{other});
    // The selection is checked in the table as well as in the model, because the two are separate
    // and have to be kept in step.
    const auto rows = screen.table()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(screen.rows().at(static_cast<std::size_t>(rows.front().row())).id, other);
    EXPECT_EQ(screen.rightSide()->currentWidget(), screen.detailPane());
    EXPECT_EQ(screen.detailPane()->documentID(), other);
    EXPECT_EQ(screen.detailPane()->tab(), "data");
}

// Asked from the document's menu: the question names the file in the text, and the window's
// title stays short whatever the file is called (the title bar cut a long name's question).
TEST(DocumentsScreen, TrashConfirmationNamesTheFileAndCancelEmptiesTheTargets) {
    OpenLibrary open;
    QWidget window;
    DocumentActionsMenu menu(open.model, {open.idOf("Other.txt")});
    // The last entry is Move to Trash. It moves nothing yet, but fills the targets and raises the
    // flag that asks for the confirmation.
    menu.actions().last()->trigger();
    ASSERT_TRUE(open.model.showTrashConfirm());
    auto* box = qobject_cast<QMessageBox*>(trashConfirmation(open.model, window));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(box->text(), QStringLiteral("Move \u201COther.txt\u201D to the Trash?"));
    box->reject();
    // Lets anything that was queued by closing the box run before the model is read.
    QApplication::processEvents();
    // Both the targets and the flag have to be reset: leftover targets would join the next
    // question, and a flag still set would not change when it is raised again.
    EXPECT_TRUE(open.model.trashTargets().empty());
    EXPECT_FALSE(open.model.showTrashConfirm());
    EXPECT_EQ(open.model.documents().size(), 2u);
}

TEST(RenameSheet, RefusalsShowTheLibraryTextAndKeepTheSheetOpen) {
    OpenLibrary open;
    const std::string id = open.idOf("Cardiology.txt");
    RenameSheet sheet(open.model, id);
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Cardiology.txt"));
    // Spaces and a line break count as an empty name, so the button is off before the library is
    // asked at all.
    sheet.nameField()->setText(QStringLiteral("  \n"));
    EXPECT_FALSE(sheet.renameButton()->isEnabled());

    struct Case {
        const char* name;
        const char* alert;
    };
    // "Other" has no extension, yet it collides with Other.txt, because the extension of the
    // renamed file is kept.
    for (const Case& c : {Case{"a/b", "Enter a file name without slashes."}, Case{".hidden", "Enter a file name without slashes."},
                          Case{"Other", "A file named \u201COther.txt\u201D already exists in that folder."}}) {
        // Cleared for each case, so that the alert compared below comes from this name and not
        // from the one before.
        open.model.alertMessage = std::nullopt;
        sheet.nameField()->setText(QString::fromUtf8(c.name));
        sheet.apply();
        ASSERT_TRUE(waitUntil([&] { return !sheet.isRenaming(); }));  // renamed in the background
        EXPECT_EQ(open.model.alertMessage(), std::string(c.alert)) << c.name;
        // Rejected is also the value of a dialog that has not been closed, so this shows that the
        // refusal did not accept the sheet. The next line shows that the typed name is still there
        // to be corrected.
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_EQ(sheet.nameField()->text(), QString::fromUtf8(c.name));
    }
    EXPECT_TRUE(std::filesystem::exists(open.medical / "Letters/Cardiology.txt"));

    open.model.alertMessage = std::nullopt;
    // Typed without an extension again: the file becomes "2024 heart.txt".
    sheet.nameField()->setText(QStringLiteral("2024 heart"));
    sheet.apply();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isRenaming(); }));
    EXPECT_EQ(open.model.alertMessage(), std::nullopt);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::exists(open.medical / "Letters/2024 heart.txt"));
    // Found under the id it had before, so a rename changes the file name of the document and not
    // its identity.
    EXPECT_TRUE(open.reloaded([&] { return open.model.document(id) && open.model.document(id)->filename == "2024 heart.txt"; }));
}

TEST(RenameSheet, TheSuggestionFillsTheFieldOnlyUntilTheUserTypes) {
    OpenLibrary open;
    RenameSheet untouched(open.model, open.idOf("Other.txt"));
    // Hands the answer to the sheet directly, so the test decides whether it comes before or after
    // the field has changed.
    untouched.suggestionArrived(std::string("2024-0305-other.txt"));
    EXPECT_EQ(untouched.nameField()->text(), QStringLiteral("2024-0305-other.txt"));
    // The field already holds the suggestion, so there is nothing left for the button to offer.
    EXPECT_TRUE(untouched.suggestionButton()->isHidden());

    RenameSheet typed(open.model, open.idOf("Other.txt"));
    // The field no longer holds the name it started with, so the late suggestion must not
    // overwrite it and is offered on the button instead.
    typed.nameField()->setText(QStringLiteral("mine"));
    typed.suggestionArrived(std::string("2024-0305-other.txt"));
    EXPECT_EQ(typed.nameField()->text(), QStringLiteral("mine"));
    EXPECT_FALSE(typed.suggestionButton()->isHidden());
    EXPECT_EQ(typed.suggestionButton()->text(), QStringLiteral("Use suggested: 2024-0305-other.txt"));
    typed.suggestionButton()->click();
    EXPECT_EQ(typed.nameField()->text(), QStringLiteral("2024-0305-other.txt"));
}

TEST(DocumentEditing, TagsAndIgnoreGoToTheLibraryAndReload) {
    OpenLibrary open;
    const std::string id = open.idOf("Other.txt");
    const std::vector<std::string> ids{id, open.idOf("Cardiology.txt")};
    // The editor gets a copy of the row as it is now; later states are read from the model after
    // each reload.
    TagEditor editor(open.model, {*open.model.document(id)});
    // The typed text is split at the comma and trimmed, so "bp, Home" is stored as "bp,Home", with
    // the letter case kept.
    editor.addField()->setText(QStringLiteral("bp, Home"));
    editor.addTyped();
    EXPECT_TRUE(editor.addField()->text().isEmpty());
    ASSERT_TRUE(open.reloaded([&] { return open.model.document(id)->tags == std::optional<std::string>("bp,Home"); }));
    editor.removeTag("home");  // removal ignores letter case
    ASSERT_TRUE(open.reloaded([&] { return open.model.document(id)->tags == std::optional<std::string>("bp"); }));

    // The menu is plain data here: the entry is looked up by its kind and carried out by
    // performAction, without a menu widget.
    const auto menu = actionMenu(ids, open.model.documents(), open.model.allTags(), false);
    const auto ignore = std::find_if(menu.begin(), menu.end(), [](const ActionEntry& e) { return e.kind == ActionKind::ignore; });
    ASSERT_NE(ignore, menu.end());
    performAction(open.model, *ignore, ids);
    ASSERT_TRUE(open.reloaded([&] { return open.model.document(id)->status == zelt::IndexStatus::ignored; }));
    // Built again from the reloaded rows, because the entries depend on the status: with both
    // documents ignored, the way back is offered.
    const auto again = actionMenu(ids, open.model.documents(), open.model.allTags(), false);
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](const ActionEntry& e) { return e.kind == ActionKind::stopIgnoring; }));

    // The kind is all that a rename needs. The action just asks for the sheet, and the file is
    // renamed when that sheet is applied.
    ActionEntry rename;
    rename.kind = ActionKind::rename;
    performAction(open.model, rename, {id});
    EXPECT_EQ(open.model.docSheet(), zeltara::DocSheet::rename(id));
}

// A tag typed for two documents, one of whose records was damaged since the list was read: the
// alert names that one and why, its record is left as it was, and the other is tagged.
TEST(DocumentEditing, ATagForDocumentsOneOfWhoseRecordsStoppedReadingIsSaidAndTheOtherTagged) {
    OpenLibrary open;
    const std::string other = open.idOf("Other.txt");
    const std::string cardiology = open.idOf("Cardiology.txt");
    const std::filesystem::path record = open.library->recordPath(cardiology);
    const std::string bytes = zelt::readFile(record).value_or("");
    ASSERT_FALSE(bytes.empty());
    // Half of the record is cut away behind the model's back. The list still has the row it read
    // earlier, so the editor accepts the document and the damage shows when the tag is written.
    zelt::writeFileAtomically(record, bytes.substr(0, bytes.size() / 2));
    // Keeps the damaged bytes, to compare them with the file after the edit.
    const std::optional<std::string> damaged = zelt::readFile(record);

    TagEditor editor(open.model, {*open.model.document(other), *open.model.document(cardiology)});
    // Real key events and Return, so this also covers the way from the field to the editor's
    // action, which the test above calls itself.
    QTest::keyClicks(editor.addField(), "bp");
    QTest::keyClick(editor.addField(), Qt::Key_Return);
    const std::string said = "Zelt could not read the records of 1 of 2 documents, so these were left unchanged: "
                             "\u201CLetters/Cardiology.txt\u201D (damaged). The rest were changed.";
    // The alert counts 1 of 2 and names the file with its folder, so the user can tell which
    // document was left out.
    EXPECT_TRUE(waitUntil([&] { return open.model.alertMessage() == said; })) << open.model.alertMessage().value_or("no alert");
    ASSERT_TRUE(open.reloaded([&] { return open.model.document(other)->tags == std::optional<std::string>("bp"); }));
    EXPECT_EQ(open.model.document(cardiology)->tags, std::nullopt);
    // Byte for byte the same: a record that cannot be read is not replaced by a new one, which
    // would lose what might still be recovered from it.
    EXPECT_EQ(zelt::readFile(record), damaged);
}

TEST(DocumentEditing, WithoutALibraryTheLibraryEntriesDoNothing) {
    zeltara::test::ShellHarness harness;
    AppModel& model = *harness.model;
    ActionEntry ignore;
    ignore.kind = ActionKind::ignore;
    performAction(model, ignore, {"a"});
    ActionEntry look;
    look.kind = ActionKind::quickLook;
    performAction(model, look, {"a"});
    // Neither entry has a library to work on, and both return quietly: no alert, and no preview
    // requested.
    EXPECT_EQ(model.alertMessage(), std::nullopt);
    EXPECT_EQ(model.quickLookURL(), std::nullopt);
}

TEST(DataQualitySheet, ExpansionAndFindingActions) {
    OpenLibrary open;
    zelt::DataQuality::Section dates{"dates", "Dates that cannot be right", "calendar.badge.exclamationmark", "why", {}};
    dates.findings.push_back({"d1", "Dated 2099", "", open.idOf("Other.txt"), 2, {}});
    zelt::DataQuality::Section units{"uncharted", "Units", "ruler", "why", {}};
    // These findings carry a metric and no document, unlike the dated one above, which has a
    // document and page 2. That difference decides where choose() leads.
    for (int i = 0; i < 7; ++i) units.findings.push_back({"u" + std::to_string(i), "x", "", {}, {}, std::string("Glucose")});

    DataQualitySheet sheet(open.model);
    // Puts a ready review into the sheet, so the test depends neither on a background check nor on
    // what the two letters contain.
    sheet.showReview({dates, units});
    EXPECT_FALSE(sheet.loading());
    // One section starts open and the other closed, so toggling both below swaps them and shows
    // each direction once.
    EXPECT_EQ(sheet.expanded(), std::set<std::string>{"dates"});
    sheet.toggle("uncharted");
    sheet.toggle("dates");
    EXPECT_EQ(sheet.expanded(), std::set<std::string>{"uncharted"});

    // A comparison left over from another metric. It has to be cleared, or Glucose would open side
    // by side with Ferritin.
    open.model.compareMetric = std::string("Ferritin");
    sheet.choose(units.findings[0]);
    EXPECT_EQ(open.model.selection(), zeltara::SidebarItem::labs);
    EXPECT_EQ(open.model.selectedMetric(), std::string("Glucose"));
    EXPECT_EQ(open.model.compareMetric(), std::nullopt);

    // A finding with a document leads to the list instead, selects that document and asks for the
    // page it was found on.
    sheet.choose(dates.findings[0]);
    EXPECT_EQ(open.model.selection(), zeltara::SidebarItem::documents);
    EXPECT_EQ(open.model.selectedDocIDs(), std::set<std::string>{open.idOf("Other.txt")});
    EXPECT_EQ(open.model.requestedPage(), std::optional<std::int64_t>(2));
}

}  // namespace

namespace {

TEST(DocumentsScreen, TheKindPickerAppearsWithMailAndAppliesOnlyThen) {
    OpenLibrary open("messages");
    DocumentsScreen screen(open.model);
    const std::string mail = open.idOf("Other.txt");
    // Mail is keyed by document id, so this entry turns Other.txt into a message without importing
    // anything, and the stored kind "messages" comes into force.
    open.model.emails = zeltara::documents::Envelopes{{mail, zeltara::test::envelope("a@b.example", "Results")}};
    EXPECT_FALSE(screen.kindPicker()->isHidden());
    EXPECT_EQ(screen.kindPicker()->currentText(), QStringLiteral("Messages & attachments (1)"));
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_EQ(screen.rows().front().id, mail);
    screen.setKindFilter("documents");
    // The choice is written to the settings at once, not when the screen closes.
    EXPECT_EQ(open.harness.stored.string("documents.kind"), std::string("documents"));
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_EQ(screen.rows().front().id, open.idOf("Cardiology.txt"));
    // With the last message gone the kind stops applying although "documents" was chosen, so the
    // message's former row is listed again as well.
    open.model.emails = zeltara::documents::Envelopes{};
    EXPECT_EQ(screen.rows().size(), 2u);
}

TEST(DocumentsScreen, HeaderClicksSortAndTheMenuFollowsTheSelection) {
    OpenLibrary open;
    DocumentsScreen screen(open.model);
    // Sorts through the view, as a click on the header does, so the order has to travel from the
    // table to screen.rows().
    screen.table()->sortByColumn(DocumentTableModel::titleColumn, Qt::AscendingOrder);
    ASSERT_EQ(screen.rows().size(), 2u);
    EXPECT_EQ(screen.rows().front().filename, "Cardiology.txt");
    screen.table()->sortByColumn(DocumentTableModel::titleColumn, Qt::DescendingOrder);
    EXPECT_EQ(screen.rows().front().filename, "Other.txt");

    DocumentActionsMenu menu(open.model, {open.idOf("Other.txt")});
    QStringList titles;
    for (QAction* action : menu.actions()) {
        // Separators are actions too and are skipped, so that the first and last titles are those
        // of real entries.
        if (!action->isSeparator()) titles << action->text();
    }
    EXPECT_EQ(titles.first(), QStringLiteral("Quick Look"));
    EXPECT_EQ(titles.last(), QStringLiteral("Move to Trash\u2026"));
    // The action carries this mark as a dynamic property, which code that draws the menu can read
    // without knowing the entry's label.
    EXPECT_TRUE(menu.actions().last()->property("destructive").toBool());
}

}  // namespace

namespace {

TEST(TitleCellDelegate, EachMarkCarriesItsTooltip) {
    zeltara::documents::Envelopes emails{{"m", zeltara::test::envelope("Ward <w@x.example>", "Results")}};
    std::map<std::string, std::string> attachments;
    DocRow row = zeltara::test::doc("m", "Results", "2024-01-02", zelt::IndexStatus::failed);
    row.aboutOther = "Ema";
    const TitleCell cell = titleCell(row, {emails, attachments}, {});
    QStringList tips;
    QString chip;
    // Asks for the parts of the cell in a 500 × 40 rectangle without painting, so texts and
    // tooltips can be compared directly.
    for (const auto& part : TitleCellDelegate::layout(cell, QStringLiteral("Results"), QRect(0, 0, 500, 40), false, QPalette())) {
        if (!part.tooltip.isEmpty()) tips << part.tooltip;
        if (part.kind == TitleCellDelegate::Part::Kind::capsule) chip = part.text;
    }
    // The list is compared as a whole, so the order of the marks counts and an extra tooltip would
    // fail too.
    EXPECT_EQ(tips, (QStringList{QStringLiteral("E-mail from Ward"),
                                 QStringLiteral("Looks like someone else's record \u2014 left out of your data"),
                                 QStringLiteral("From Ward <w@x.example>\nSubject: Results")}));
    EXPECT_EQ(chip, QStringLiteral("failed"));
}

}  // namespace

namespace {

// Three dated letters, newest first in the table.
std::vector<DocRow> threeLetters(const std::string& middleTitle) {
    // The ids stay a, b and c in each call and just the title of b varies, so a second call looks
    // like a reload of the same documents.
    return {zeltara::test::doc("a", "Allergy", "2024-03-01"), zeltara::test::doc("b", middleTitle, "2024-02-01"),
            zeltara::test::doc("c", "Cardiology", "2024-01-01")};
}

void press(QWidget& widget, Qt::Key key) {
    // Sent straight to the widget and handled before the call returns, so the key arrives whether
    // or not the window is active.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
}

TEST(DocumentsScreen, TheKeyboardGoesOnFromTheSameDocumentAfterAReload) {
    zeltara::test::ShellHarness harness;
    AppModel& model = *harness.model;
    model.documents = threeLetters("Blood count");
    DocumentsScreen screen(model);
    screen.resize(1300, 800);
    screen.show();
    QTableView& table = *screen.table();
    table.setFocus();
    // Making the cell current also selects its row, and the selection reaches the model as the id
    // b.
    table.setCurrentIndex(table.model()->index(1, DocumentTableModel::titleColumn));
    ASSERT_EQ(model.selectedDocIDs(), std::set<std::string>{"b"});

    // A rename reloads the list: the table is reset, yet Down still moves to the next row.
    model.documents = threeLetters("Blood count 2024");
    // A model reset clears the view's current index, so the screen has to set it again from the
    // selected document; otherwise Down would not go on from row 1.
    EXPECT_EQ(table.currentIndex().row(), 1);
    press(table, Qt::Key_Down);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"c"});

    // The current row follows its document when a new order moves it.
    screen.setSortOrder({SortKey{SortColumn::date, true}});
    // With the oldest letter first, c moves from row 2 to row 0, and the current index has to move
    // with it.
    EXPECT_EQ(screen.rows().at(static_cast<std::size_t>(table.currentIndex().row())).id, "c");

    // A selection made elsewhere is where the keyboard goes on from.
    model.selectedDocIDs = std::set<std::string>{"a"};
    // The order is now c, b, a, so Up from a in row 2 reaches b. Had the table still stood on c in
    // row 0, there would be no row above to go to.
    press(table, Qt::Key_Up);
    EXPECT_EQ(model.selectedDocIDs(), std::set<std::string>{"b"});
}

TEST(DocumentsScreen, TheTypePickerDividesAllTypesFromTheTypes) {
    zeltara::test::ShellHarness harness;
    std::vector<DocRow> rows = threeLetters("Blood count");
    rows[0].documentType = "lab_report";
    rows[1].documentType = "discharge_letter";
    harness.model->documents = rows;
    DocumentsScreen screen(*harness.model);
    QComboBox& type = *screen.typePicker();
    // "All types", the separator and the two types in use make 4; the third letter has no type and
    // adds no entry.
    ASSERT_EQ(type.count(), 4);
    EXPECT_EQ(type.itemText(0), QStringLiteral("All types"));
    // A separator is an item of the combo box as well and takes up index 1. Qt marks it with this
    // text in the accessible description role.
    EXPECT_EQ(type.itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    // The types are sorted by label and not by the order of the rows, where the lab report comes
    // first.
    EXPECT_EQ(type.itemText(2), QStringLiteral("Discharge Letter"));
    EXPECT_EQ(type.itemText(3), QStringLiteral("Lab Report"));
}

// The list keeps about its ideal width on a small screen and takes a share of a wider one, so
// that titles are not cut beside a pane with room to spare; the pane keeps the larger part.
TEST(DocumentsScreen, TheListTakesAShareOfAWideWindow) {
    zeltara::test::ShellHarness harness;
    harness.model->documents = threeLetters("Blood count");
    DocumentsScreen screen(*harness.model);
    screen.resize(1160, 700);  // the screen's part of a 1366 × 768 window
    screen.show();
    // The widths are set when the layout runs, so the events are handled before each measurement.
    QApplication::processEvents();
    const int small = screen.table()->width();
    EXPECT_GE(small, 300);
    EXPECT_LE(small, 420);
    screen.resize(2350, 1300);  // of a 2560 × 1440 window
    QApplication::processEvents();
    const int wide = screen.table()->width();
    EXPECT_GE(wide, 600);
    // The rest has to be more than twice as wide as the list, which keeps the list below a third:
    // under 784 of 2350 pixels.
    EXPECT_GT(screen.width() - wide, 2 * wide);
}

}  // namespace

namespace {

TEST(TitleCellDelegate, OnASelectedRowEveryMarkTakesTheSelectionsTextColour) {
    DocRow failed = zeltara::test::doc("f", "Results", "2024-01-02", zelt::IndexStatus::failed);
    failed.aboutOther = "Ema";
    failed.tags = "bp";
    // The second row has a plain processed status, so the hint about someone else's record is also
    // checked without a status chip beside it.
    DocRow notYours = zeltara::test::doc("n", "Letter", "2024-01-03");
    notYours.aboutOther = "Ema";
    QPalette palette;
    // A colour that is unlikely to occur otherwise, so a part that has it must have taken it from
    // the selection.
    palette.setColor(QPalette::HighlightedText, QColor(1, 2, 3));
    const zeltara::documents::Envelopes emails;
    const std::map<std::string, std::string> attachments;
    for (const DocRow& row : {failed, notYours}) {
        const TitleCell cell = titleCell(row, {emails, attachments}, {});
        const auto parts = TitleCellDelegate::layout(cell, QString::fromStdString(row.title), QRect(0, 0, 500, 40), true, palette);
        // Without any parts the loop below would check nothing and pass.
        ASSERT_FALSE(parts.empty());
        for (const auto& part : parts) EXPECT_EQ(part.color, QColor(1, 2, 3)) << row.id << ' ' << part.text.toStdString();
        // Unselected, the marks keep their own colours.
        const auto plain = TitleCellDelegate::layout(cell, QString::fromStdString(row.title), QRect(0, 0, 500, 40), false, palette);
        EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const auto& part) { return part.color != QColor(1, 2, 3); }));
    }
}

}  // namespace
