// The Details tab (the user's title, date and notes of a document) on a model with a small
// library: a date that is no real day, and a record that does not read when the tab is built or
// stops reading before a Save.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/DocumentEditView.hpp"
#include "tests/documentdetail/PaneHarness.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {
namespace {

TEST(DocumentDetailPane, TheDetailsTabRefusesADateThatIsNoRealDayAndSavesAGoodOne) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    model.selection = SidebarItem::documents;
    const std::string id = harness.idOf("a.txt");
    DocumentEditView view(model, *model.document(id));
    auto fields = view.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    QLineEdit* title = fields[0];
    QLineEdit* date = fields[1];

    title->setText("  My blood count  ");
    date->setText("2021-02-30");
    EXPECT_FALSE(view.save());
    EXPECT_EQ(model.library()->loadRecord(id)->user.title, std::nullopt);  // nothing saved

    date->setText(" 2021-02 ");
    EXPECT_TRUE(view.save());
    ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));  // saved in the background
    const auto record = model.library()->loadRecord(id);
    EXPECT_EQ(record->user.title, "My blood count");
    EXPECT_EQ(record->user.date, "2021-02");

    // Elsewhere than the Documents screen Save does nothing.
    model.selection = SidebarItem::labs;
    title->setText("Other");
    EXPECT_FALSE(view.save());
    EXPECT_EQ(model.library()->loadRecord(id)->user.title, "My blood count");
}

// A record file that is there and does not read holds the user's edits all the same: the
// Details tab says which file and why, above fields that cannot be edited, and the log has it.
// Once the record reads again (a scan made it anew, its mode was put back), a Save from that
// tab, by button or by Ctrl+S, would write its empty fields over the edits: it saves nothing.
// The next reload builds the tab again, with the edits.
TEST(DocumentDetailPane, TheDetailsTabOfARecordThatDoesNotReadSaysWhyAndSavesNothingOverIt) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    model.selection = SidebarItem::documents;
    const std::string id = harness.idOf("a.txt");
    ASSERT_FALSE(id.empty());
    const auto library = model.library();
    const std::filesystem::path record = library->recordPath(id);
    library->updateUserEdits(id, [](zelt::UserEdits& edits) {
        edits.title = "My blood count";
        edits.notes = "fasting";
    });
    const std::string bytes = zelt::readFile(record).value_or("");
    ASSERT_FALSE(bytes.empty());
    const std::string in = " in \u201C" + library->paths().relative(library->paths().recordDir(id)) + "\u201D.";
    const std::string closed = " Your title, date and notes are not shown and cannot be saved until it reads again.";

    struct Case {
        std::string name;
        std::string reason;
        std::function<void()> damage;
        std::function<void()> mend;
    };
    std::optional<zelt::test::ModeForScope> mode;
    std::optional<zelt::test::StrictPermissions> strict;
    std::vector<Case> cases{{"cut short", "damaged",
                             [&] { zelt::test::writeBytes(record, bytes.substr(0, bytes.size() / 2)); },
                             [&] { zelt::test::writeBytes(record, bytes); }}};
    if (zelt::test::StrictPermissions probe; zelt::test::modesKeepOut(harness.dir.path())) {
        cases.push_back({"kept from Zelt by its mode", "permission denied",
                         [&] {
                             mode.emplace(record, std::filesystem::perms::none);
                             strict.emplace();
                         },
                         [&] {
                             strict.reset();
                             mode.reset();
                         }});
    }
    const auto clickTab = [](DocumentDetailPane& pane, const QString& title) {
        for (QAbstractButton* button : pane.findChildren<QAbstractButton*>())
            if (button->text() == title) QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto saveButton = [](DocumentEditView& view) -> QPushButton* {
        for (QPushButton* button : view.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Save")) return button;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        DocumentDetailPane pane(model);
        pane.resize(1100, 700);
        pane.show();
        pane.showDocument(QString::fromStdString(id));
        ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
        clickTab(pane, QStringLiteral("Details"));
        QPointer<DocumentEditView> view = pane.editView();
        ASSERT_NE(view, nullptr);
        auto* note = view->findChild<QLabel*>(QStringLiteral("recordProblem"));
        const std::string said = "Zelt could not read this document\u2019s record.json (" + c.reason + ")" + in + closed;
        EXPECT_EQ(note ? note->text().toStdString() : std::string(), said);
        EXPECT_TRUE(logHas(model, "Labs/a.txt: " + said));
        EXPECT_TRUE(logFileHas(model, "Labs/a.txt: " + said));

        auto fields = view->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);
        QTest::keyClicks(fields[0], "Typed over");
        EXPECT_EQ(fields[0]->text(), QString()) << "the field cannot be edited";
        c.mend();
        ASSERT_EQ(library->loadRecord(id)->user.title, "My blood count");
        ASSERT_NE(saveButton(*view), nullptr);
        EXPECT_FALSE(saveButton(*view)->isEnabled());
        QTest::mouseClick(saveButton(*view), Qt::LeftButton);
        QTest::keyClick(fields[0], Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(view) << "the tab was not built again before the save";
        EXPECT_FALSE(view->save());
        ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));
        const auto kept = library->loadRecord(id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->user.title, "My blood count");
        EXPECT_EQ(kept->user.notes, "fasting");
        EXPECT_EQ(zelt::readFile(record), bytes) << "nothing was written over the record";

        model.reload();
        ASSERT_TRUE(waitUntil([&] { return pane.editView() && pane.editView() != view.data(); }));
        EXPECT_EQ(pane.editView()->findChild<QLabel*>(QStringLiteral("recordProblem")), nullptr);
        EXPECT_EQ(pane.editView()->findChildren<QLineEdit*>().at(0)->text(), QStringLiteral("My blood count"));
        EXPECT_TRUE(saveButton(*pane.editView())->isEnabled());
    }
    QThreadPool::globalInstance()->waitForDone();
}

// The record read when the Details tab was built, and was removed or damaged before the user
// saved: the Save is said to have failed, in the log on screen and in zelt.log, with which
// record and why; the record is left as it was and the typed text stays for another try.
TEST(DocumentDetailPane, ASaveOnTheDetailsTabOfARecordThatStoppedReadingSaysItFailedAndWritesNothing) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    model.selection = SidebarItem::documents;
    const std::string id = harness.idOf("a.txt");
    ASSERT_FALSE(id.empty());
    const auto library = model.library();
    const std::filesystem::path record = library->recordPath(id);
    const std::string bytes = zelt::readFile(record).value_or("");
    ASSERT_FALSE(bytes.empty());

    const struct {
        const char* name;
        std::string said;
        std::function<void()> damage;
    } cases[] = {
        {"removed", "Save failed: Document Labs/a.txt was not found.", [&] { std::filesystem::remove(record); }},
        {"cut short",
         "Save failed: Zelt could not read the record of \u201CLabs/a.txt\u201D (damaged), so nothing was changed.",
         [&] { zelt::test::writeBytes(record, bytes.substr(0, bytes.size() / 2)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::writeBytes(record, bytes);
        DocumentDetailPane pane(model);
        pane.resize(1100, 700);
        pane.show();
        pane.showDocument(QString::fromStdString(id));
        ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
        for (QAbstractButton* button : pane.findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Details")) QTest::mouseClick(button, Qt::LeftButton);
        QPointer<DocumentEditView> view = pane.editView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->findChild<QLabel*>(QStringLiteral("recordProblem")), nullptr) << "it read when built";
        QPushButton* save = nullptr;
        for (QPushButton* button : view->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Save")) save = button;
        ASSERT_NE(save, nullptr);
        auto fields = view->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);

        c.damage();
        const std::optional<std::string> damaged = zelt::readFile(record);
        QTest::keyClicks(fields[0], "Typed title");
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return logHas(model, c.said); })) << "the failed save was said nowhere";
        ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));
        EXPECT_TRUE(logFileHas(model, c.said));
        EXPECT_EQ(zelt::readFile(record), damaged) << "nothing was written";
        ASSERT_TRUE(view);
        EXPECT_EQ(fields[0]->text(), QStringLiteral("Typed title"));
        EXPECT_NE(model.document(id)->title, "Typed title");
    }
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
}  // namespace zeltara::test
