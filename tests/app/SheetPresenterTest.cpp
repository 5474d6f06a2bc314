/*
 * Tests the two-way link between requests held in AppModel fields and the dialogs a SheetPresenter
 * opens for them. A test writes a field, the matching SheetRow turns its value into an id and
 * makes a dialog, and closing that dialog runs the row's dismiss, which empties the field again.
 * The SheetPresenter tests use rows from FakeSheets, which log the dialogs made and the
 * dismissals, so a replaced sheet can be told from one the user closed. The SheetTable tests run
 * the real table on a small library, where contents arrive later and have to be waited for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "Zeltara/Documents/LikelyDuplicatesSheet.hpp"
#include "Zeltara/Documents/MergeSheet.hpp"
#include "Zeltara/Documents/RenameSheet.hpp"
#include "Zeltara/QuickLook/QuickLookSheet.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Shell/SheetTable.hpp"
#include "tests/app/ShellHarness.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// Sheets made by a fake factory: each remembers the request it was made for.
struct FakeSheets {
    std::vector<std::string> made;
    int dismissed = 0;

    // Wraps the row's dismiss so that each call is counted before the original runs. The lambda
    // keeps a copy of the old function, taken before the assignment, so it does not call itself.
    // It also holds a pointer to this FakeSheets, so the row must not be used after the object is
    // gone.
    SheetRow counted(SheetRow row) {
        row.dismiss = [this, dismiss = row.dismiss](AppModel& model) {
            ++dismissed;
            dismiss(model);
        };
        return row;
    }
    // The window is the dialog's parent and so deletes it at the latest when it goes itself. The
    // id becomes the object name, which lets a test ask which request a dialog was made for.
    QDialog* make(const std::string& id, QWidget& window) {
        made.push_back(id);
        auto* dialog = new QDialog(&window);
        dialog->setObjectName(QString::fromStdString(id));
        return dialog;
    }
    SheetRow preview() {
        return counted(valueSheet<fs::path>(
            "preview", &AppModel::quickLookURL, [](const fs::path& file) { return file.string(); },
            [this](AppModel&, const fs::path& file, QWidget& window) { return make(file.string(), window); }));
    }
    // A row of one kind of document sheet, as the window's table has them.
    SheetRow document(const char* name, DocSheet::Kind kind) {
        // Every document row watches the same docSheet signal, so a change of kind reaches all of
        // them.
        return counted({name, [](const AppModel& model) { return std::vector<const FieldSignal*>{model.docSheet.signal()}; },
                        [kind](const AppModel& model) -> std::optional<std::string> {
                            // A request of another kind counts as none for this row. Going from
                            // duplicates to merge therefore ends one row's request and starts the
                            // other's in a single write.
                            if (!model.docSheet() || model.docSheet()->kind != kind) return std::nullopt;
                            return model.docSheet()->id();
                        },
                        [this](AppModel& model, QWidget& window) { return make(model.docSheet()->id(), window); },
                        [](AppModel& model) { model.docSheet = std::nullopt; }});
    }
};

// Accepts a deleted dialog as well as a hidden one, since QPointer turns null on deletion and a
// closed dialog may still exist for a while.
bool closed(const QPointer<QDialog>& dialog) { return !dialog || dialog->isHidden(); }

TEST(SheetPresenter, PresentsWhileAskedReplacesOnANewRequestAndClearsOnlyWhatTheUserClosed) {
    ShellHarness harness;
    AppModel& model = *harness.model;
    QWidget window;
    FakeSheets fake;
    // Asked for before the window can carry it: shown once the event loop runs.
    model.quickLookURL = fs::path("/a.pdf");
    auto* presenter = new SheetPresenter(model, window, {fake.preview()});
    EXPECT_EQ(model.availableSheets(), std::set<std::string>{"preview"});
    EXPECT_EQ(presenter->sheet("preview"), nullptr);
    QApplication::processEvents();
    QPointer<QDialog> first = presenter->sheet("preview");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);

    // Replaced: the new request stays and gets a sheet of its own.
    model.quickLookURL = fs::path("/b.png");
    EXPECT_TRUE(closed(first));
    QPointer<QDialog> second = presenter->sheet("preview");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->objectName(), QStringLiteral("/b.png"));
    EXPECT_EQ(model.quickLookURL(), fs::path("/b.png"));

    // Closed by the user: the request ends.
    second->reject();
    EXPECT_EQ(model.quickLookURL(), std::nullopt);
    EXPECT_EQ(presenter->sheet("preview"), nullptr);
    // One dismissal in all: the user's reject. Had replacing a.pdf by b.png also run dismiss, the
    // count would be 2 here.
    EXPECT_EQ(fake.dismissed, 1);

    // The request ends: the sheet closes, and nothing more is written.
    model.quickLookURL = fs::path("/c.txt");
    QPointer<QDialog> third = presenter->sheet("preview");
    ASSERT_TRUE(third);
    model.quickLookURL = std::nullopt;
    EXPECT_TRUE(closed(third));
    EXPECT_EQ(fake.dismissed, 1);
    // One dialog for each request, in order: no request was shown twice.
    EXPECT_EQ(fake.made, (std::vector<std::string>{"/a.pdf", "/b.png", "/c.txt"}));
}

TEST(SheetPresenter, ASheetThatHandsOverToAnotherKeepsTheNewRequest) {
    ShellHarness harness;
    AppModel& model = *harness.model;
    QWidget window;
    FakeSheets fake;
    auto* presenter = new SheetPresenter(
        model, window,
        {fake.document("duplicates", DocSheet::Kind::duplicates), fake.document("merge", DocSheet::Kind::merge)});
    model.docSheet = DocSheet::duplicates();
    QPointer<QDialog> duplicates = presenter->sheet("duplicates");
    ASSERT_TRUE(duplicates);

    // The duplicates sheet asks for the merge sheet of a group.
    model.docSheet = DocSheet::merge({"a", "b"});
    EXPECT_TRUE(closed(duplicates));
    ASSERT_NE(presenter->sheet("merge"), nullptr);
    EXPECT_EQ(model.docSheet(), DocSheet::merge({"a", "b"}));
    // The dismiss of a document row clears docSheet whatever its kind, so running it for the
    // closed duplicates sheet would have wiped the merge request just written.
    EXPECT_EQ(fake.dismissed, 0);

    presenter->sheet("merge")->reject();
    EXPECT_EQ(model.docSheet(), std::nullopt);
    // Nothing comes back by itself.
    QApplication::processEvents();
    EXPECT_EQ(presenter->sheet("duplicates"), nullptr);
    EXPECT_EQ(fake.made, (std::vector<std::string>{"duplicates", "merge-a,b"}));
}

TEST(SheetPresenter, ARequestNoSheetCanShowEnds) {
    ShellHarness harness;
    AppModel& model = *harness.model;
    QWidget window;
    // The factory returns null, so no dialog exists whose closing could reset the flag; the
    // presenter has to do it.
    SheetRow row = flagSheet("nothing", &AppModel::showDataQuality, [](AppModel&, QWidget&) -> QDialog* { return nullptr; });
    new SheetPresenter(model, window, {row});
    model.showDataQuality = true;
    // Read with no event loop run in between: the flag must already be down when the assignment
    // returns.
    EXPECT_FALSE(model.showDataQuality());
}

// The window's own table, on a library: the real sheets.
struct Library {
    // Declared first and so destroyed last: the window goes while the model it shows is still
    // there.
    Harness harness;
    zelt::test::ScopedEnvironment environment;
    QWidget window;
    SheetPresenter* sheets = nullptr;

    Library() {
        // Set before the model starts, so that data looked up through this variable stays in the
        // harness's own folder.
        environment.set("XDG_DATA_HOME", (harness.dir / "data").string());
        // Same date, title and reading in two formats, which gives the duplicates sheet a group to
        // find.
        harness.put("2024-03-05 Blood count.txt", "Haemoglobin 138");
        harness.put("2024-03-05 Blood count.rtf", "{\\rtf1 Haemoglobin 138}");
        harness.startAndSettle();
        sheets = new SheetPresenter(*harness.model, window, sheetTable());
    }
};

TEST(SheetTable, TheDuplicatesSheetHandsAGroupToTheMergeSheet) {
    Library library;
    AppModel& model = *library.harness.model;
    model.docSheet = DocSheet::rename(model.documents().front().id);
    EXPECT_NE(qobject_cast<documents::RenameSheet*>(library.sheets->sheet("rename")), nullptr);

    // Written while the rename sheet is still open, so this also covers replacing one real sheet
    // by another.
    model.docSheet = DocSheet::duplicates();
    auto* duplicates = qobject_cast<LikelyDuplicatesSheet*>(library.sheets->sheet("duplicates"));
    ASSERT_NE(duplicates, nullptr);
    // The groups are not there as soon as the sheet opens, and there is no group to merge until
    // they are.
    ASSERT_TRUE(waitUntil([&] { return !duplicates->groups().empty(); }));
    for (QPushButton* button : duplicates->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Merge…")) button->click();
    }
    auto* merge = qobject_cast<MergeSheet*>(library.sheets->sheet("merge"));
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(library.sheets->sheet("duplicates"), nullptr);
    ASSERT_TRUE(model.docSheet());
    EXPECT_EQ(model.docSheet()->kind, DocSheet::Kind::merge);
    merge->reject();
    EXPECT_FALSE(model.docSheet());
}

TEST(SheetTable, QuickLookShowsTheFileAndSpaceOrEscapeEndsIt) {
    Library library;
    AppModel& model = *library.harness.model;
    // The second round opens the preview anew, which also shows that ending it with Space leaves
    // the request usable.
    for (const int key : {Qt::Key_Space, Qt::Key_Escape}) {
        model.quickLookURL = library.harness.root / "2024-03-05 Blood count.txt";
        auto* preview = qobject_cast<quicklook::QuickLookSheet*>(library.sheets->sheet("quickLook"));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->kind(), quicklook::PreviewKind::text);
        QApplication::setActiveWindow(preview);
        QTest::keyClick(preview, static_cast<Qt::Key>(key));
        // The request may end only after further events, so it is waited for; a failure prints the
        // key code.
        ASSERT_TRUE(waitUntil([&] { return !model.quickLookURL(); })) << key;
        EXPECT_EQ(library.sheets->sheet("quickLook"), nullptr);
    }
}

}  // namespace
}  // namespace zeltara::test
