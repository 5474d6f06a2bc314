// The document pane on a model with a small library: loads that finish out of order, the
// pane's state across documents and reloads, requested pages, locked PDFs and files that do not read.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <functional>
#include <memory>
#include <thread>

#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/DocumentDetail/DocumentEditView.hpp"
#include "Zeltara/DocumentDetail/StatusBanner.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "tests/documentdetail/PaneHarness.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/FailingDiskFile.hpp"
#include "tests/support/FakeSecretStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {
namespace {

using namespace std::chrono_literals;

// One page whose text names the load that produced it.
DocumentLoadResult page(const std::string& text) {
    DocumentLoadResult result;
    zelt::PageFile file;
    file.page = 1;
    file.transcription = text;
    result.pages.push_back(file);
    return result;
}

std::string shownText(const DocumentDetailPane& pane) {
    return pane.pages().empty() ? std::string("(none)") : pane.pages().front().transcription;
}

TEST(DocumentDetailPane, ALoadThatFinishesLateNeverOverwritesANewerOne) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    const std::string a = harness.idOf("a.txt");
    const std::string b = harness.idOf("b.txt");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());

    // Each load takes the reader in place when it starts: a slow one, then a quick one.
    const DocumentLoader slow = [](const ReadContext&, const DocumentLoadRequest& request) {
        std::this_thread::sleep_for(300ms);
        return page(request.id + " slow");
    };
    const DocumentLoader quick = [](const ReadContext&, const DocumentLoadRequest& request) {
        return page(request.id + " quick");
    };
    DocumentDetailPane pane(model);
    pane.show();  // it loads while on screen

    // A reload of the same document starts a second load that finishes first.
    pane.setLoader(slow);
    pane.showDocument(QString::fromStdString(a));
    pane.setLoader(quick);
    model.revision = model.revision() + 1;
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
    // Until the slow load, too, has ended and handed over what it read.
    zelt::test::drainJobs();
    EXPECT_EQ(shownText(pane), a + " quick");

    // Another document shown while the first one's load still runs.
    pane.showDocument(QString());
    pane.setLoader(slow);
    pane.showDocument(QString::fromStdString(a));
    pane.setLoader(quick);
    pane.showDocument(QString::fromStdString(b));
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
    zelt::test::drainJobs();
    EXPECT_EQ(pane.documentID(), b);
    EXPECT_EQ(shownText(pane), b + " quick");
}

TEST(DocumentDetailPane, StateKeepsForAReloadAndStartsAgainForAnotherDocument) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    // The page file that processing leaves for a text file.
    const std::string a = harness.idOf("a.txt");
    zelt::PageFile first;
    first.page = 1;
    first.source = "text";
    first.transcription = "Blood count\nHaemoglobin 138 g/L\n";
    model.library()->write(first, model.library()->pagePath(a, 1));

    DocumentDetailPane pane(model);
    pane.show();
    pane.showDocument(QString::fromStdString(a));
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
    EXPECT_EQ(pane.preview(), pane::Preview::text);  // a text file shows its first page as the preview
    EXPECT_EQ(shownText(pane), "Blood count\nHaemoglobin 138 g/L\n");
    // Built without the Documents screen's controls, the Manage menu has nothing to offer.
    const auto buttons = pane.findChildren<QToolButton*>();
    const auto manage = std::find_if(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->text() == "Manage"; });
    ASSERT_NE(manage, buttons.end());
    EXPECT_FALSE((*manage)->isEnabled());

    pane.setTab("data");
    pane.setPage(3);
    model.revision = model.revision() + 1;
    zelt::test::drainJobs();  // the reload has ended
    pane.showDocument(QString::fromStdString(harness.idOf("a.txt")));
    EXPECT_EQ(pane.tab(), "data");
    EXPECT_EQ(pane.page(), 3);

    pane.showDocument(QString::fromStdString(harness.idOf("b.txt")));
    EXPECT_EQ(pane.tab(), "en");
    EXPECT_EQ(pane.page(), 1);

    // Requested pages are raised to 1 and taken up once.
    model.requestedPage = std::int64_t{0};
    EXPECT_EQ(pane.page(), 1);
    EXPECT_EQ(model.requestedPage(), std::nullopt);
    model.requestedPage = std::int64_t{5};
    EXPECT_EQ(pane.page(), 5);
    EXPECT_EQ(model.requestedPage(), std::nullopt);

    pane.showDocument(QString());
    EXPECT_EQ(pane.documentID(), std::nullopt);
}

TEST(DocumentDetailPane, AWrongPasswordStaysTypedAndTheRightOneOpensThePDF) {
    zelt::test::ScopedEnvironment environment;
    Harness harness;
    environment.set("XDG_CONFIG_HOME", (harness.dir / "config").string());
    environment.set("Zelt_NO_KEYCHAIN", "1");
    const std::string id = startWithALockedPDF(harness);
    ASSERT_FALSE(id.empty());
    AppModel& model = *harness.model;

    DocumentDetailPane pane(model);
    pane.show();
    pane.showDocument(QString::fromStdString(id));
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
    EXPECT_EQ(pane.bannerKind(), BannerKind::locked);
    EXPECT_FALSE(pane.hasPDF());
    EXPECT_EQ(pane.preview(), pane::Preview::none);
    QLineEdit* field = pane.banner()->passwordField();
    ASSERT_NE(field, nullptr);

    field->setText("wrong");
    pane.unlock();
    ASSERT_TRUE(waitUntil([&] { return !model.isChanging(); }));
    EXPECT_EQ(model.alertMessage(), "That password didn't unlock the PDF.");
    EXPECT_EQ(field->text(), "wrong");
    EXPECT_TRUE(model.settings().pdfPasswords.empty());

    field->setText("sesame");
    pane.unlock();
    ASSERT_TRUE(waitUntil([&] { return pane.hasPDF() && pane.bannerKind() == BannerKind::unlocked; }));
    EXPECT_EQ(pane.preview(), pane::Preview::pdf);
    EXPECT_EQ(model.settings().pdfPasswords, std::vector<std::string>{"sesame"});
}

// Before Unlock the locked pane names no place for the password that it does not know; the
// password typed and unlocked is saved, and the banner that follows says where it went: the
// keyring that stored it, or the settings file ("~/…") when the keyring refused it or none
// answers.
TEST(DocumentDetailPane, AfterUnlockTheBannerSaysWhereThePasswordWent) {
    const std::string saved =
        "Enter the PDF's password above to read it. The password is saved and tried on other protected PDFs too";
    const std::string file = "~/config/Zelt/settings.json (mode 600)";
    const std::string tried = "; it is tried on other protected PDFs too.";
    const struct {
        const char* name;
        std::function<void(zelt::test::FakeSecretStore&)> prepare;
        std::string before;
        bool inKeyring;
        std::string after;
    } cases[] = {
        {"a keyring that stores it", [](zelt::test::FakeSecretStore&) {}, saved + ".", true,
         "Unlocked. The password was saved in the system keyring" + tried},
        {"a keyring that refuses it",
         [](zelt::test::FakeSecretStore& s) {
             for (const auto account : {zelt::SecretAccount::openAIKey, zelt::SecretAccount::pdfPasswords}) {
                 s.items[account].writeFails = true;
             }
         },
         saved + ".", false,
         "Unlocked. The system keyring did not store the password, so it was saved in " + file + tried},
        {"no keyring", [](zelt::test::FakeSecretStore& s) { s.serviceAvailable = false; },
         saved + "; no system keyring answers, so it goes to " + file + ".", false,
         "Unlocked. No system keyring answers, so the password was saved in " + file + tried},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zelt::test::ScopedEnvironment environment;
        Harness harness;
        environment.set("HOME", harness.dir.path().string());
        auto keyring = std::make_shared<zelt::test::FakeSecretStore>();
        c.prepare(*keyring);
        const std::filesystem::path support = harness.dir / "config" / "Zelt";
        harness.env.loadSettings = [keyring, support] { return zelt::Settings::load(support, *keyring); };
        harness.env.readSettings = [keyring, support] { return zelt::Settings::loadReadOnly(support, *keyring); };
        harness.env.saveSettings = [keyring, support](const zelt::Settings& settings) {
            return settings.save(support, *keyring);
        };
        const std::string id = startWithALockedPDF(harness);
        ASSERT_FALSE(id.empty());
        AppModel& model = *harness.model;

        DocumentDetailPane pane(model);
        pane.resize(1100, 700);
        pane.show();
        pane.showDocument(QString::fromStdString(id));
        const auto lockedNote = [&] {
            for (EmptyStateView* view : pane.findChildren<EmptyStateView*>()) {
                if (view->isVisible() && view->title() == QStringLiteral("Password-protected"))
                    return view->description().toStdString();
            }
            return std::string("(no locked pane)");
        };
        EXPECT_TRUE(waitUntil([&] { return lockedNote() == c.before; })) << lockedNote();

        ASSERT_EQ(pane.bannerKind(), BannerKind::locked);
        QTest::keyClicks(pane.banner()->passwordField(), QStringLiteral("sesame"));
        QPushButton* unlock = nullptr;
        for (QPushButton* button : pane.banner()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Unlock")) unlock = button;
        ASSERT_NE(unlock, nullptr);
        QTest::mouseClick(unlock, Qt::LeftButton);

        ASSERT_TRUE(waitUntil([&] { return pane.bannerKind() == BannerKind::unlocked && pane.hasPDF(); }));
        // A banner built anew (the reload that brings the PDF back) shows its widgets on the next
        // turn of the event loop.
        QWidget* note = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            note = pane.banner() ? pane.banner()->findChild<QWidget*>(QStringLiteral("passwordSaved")) : nullptr;
            return note && note->isVisible();
        }));
        EXPECT_EQ(note->findChildren<QLabel*>().back()->text().toStdString(), c.after);
        EXPECT_EQ(keyring->stored(zelt::SecretAccount::pdfPasswords).has_value(), c.inKeyring);
        EXPECT_EQ(zelt::Settings::load(support, *keyring).pdfPasswords, std::vector<std::string>{"sesame"});

        // Another document and back: the note belonged to that Unlock.
        pane.showDocument(QString());
        pane.showDocument(QString::fromStdString(id));
        EXPECT_NE(pane.bannerKind(), BannerKind::unlocked);
    }
}

// A document whose folder the last scan could not list cannot be read: "No preview" says why,
// not only the file's name, and "Process Now" is off and says the same.
TEST(DocumentDetailPane, ADocumentInAFolderThatCannotBeListedSaysWhyItHasNoPreview) {
    PaneHarness harness;  // Labs/a.txt and Labs/b.txt, not processed
    AppModel& model = *harness.model;
    const std::string a = harness.idOf("a.txt");
    // The scan reads on the pool: its threads are started anew from this one, which reads only
    // what the modes allow.
    QThreadPool::globalInstance()->waitForDone();
    const zelt::test::StrictPermissions strict;
    if (!zelt::test::modesKeepOut(harness.dir.path())) GTEST_SKIP() << "this test's user reads whatever the modes";
    const zelt::test::ModeForScope closed(harness.root / "Labs", std::filesystem::perms::none);
    model.scan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning() && !model.isReloading() && !model.unlistedFolders().empty(); }));

    DocumentDetailPane pane(model);
    pane.show();
    pane.showDocument(QString::fromStdString(a));
    ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
    EXPECT_EQ(pane.preview(), pane::Preview::none);
    const auto noPreview = [&] {
        for (EmptyStateView* view : pane.findChildren<EmptyStateView*>()) {
            if (view->isVisible() && view->title() == QStringLiteral("No preview")) return view->description().toStdString();
        }
        return std::string("(no \"No preview\")");
    };
    const std::string why = "Zelt cannot list the folder \u201CLabs\u201D (permission denied), so it cannot read this file.";
    EXPECT_TRUE(waitUntil([&] { return noPreview() == why; })) << noPreview();
    auto* process = pane.findChild<QPushButton*>(QStringLiteral("processNow"));
    ASSERT_NE(process, nullptr);
    EXPECT_FALSE(process->isEnabled());
    EXPECT_EQ(process->toolTip().toStdString(), why);
    QThreadPool::globalInstance()->waitForDone();
}

// What the visible "No preview" says under its title; a note where none shows.
std::string noPreviewOf(DocumentDetailPane& pane) {
    for (EmptyStateView* view : pane.findChildren<EmptyStateView*>()) {
        if (view->isVisible() && view->title() == QStringLiteral("No preview"))
            return view->description().toStdString();
    }
    return std::string("(no \"No preview\")");
}

// A PDF, a picture or an office file Zelt may not read (left by "sudo"), or one the disk fails
// to read, has no preview, and "No preview" says why in the words its processing gives, the
// scan's: not the file's name alone, nor an empty picture. A document the user makes readable
// again shows its preview at the next reload.
TEST(DocumentDetailPane, AFileThatCannotBeReadSaysWhyItHasNoPreview) {
    Harness harness;
    const std::vector<std::string> names{"report.pdf", "knee.jpg", "letter.docx"};
    for (const std::string& name : names) {
        harness.put("Closed/" + name, "closed " + name);
        harness.put("Failing/" + name, "failing " + name);
    }
    zelt::test::writePicture(harness.root / "Closed/knee.jpg",
                             zelt::test::splitPicture(40, 30, {200, 0, 0}, {0, 0, 200}));
    AppModel& model = harness.startAndSettle();
    ASSERT_EQ(model.documents().size(), 6U);
    const auto idOf = [&](const std::string& path) {
        for (const DocRow& row : model.documents())
            if (row.path == path) return row.id;
        return std::string();
    };
    // The pane's loads read on the pool: its threads are started anew from this one, which
    // reads only what the modes allow.
    QThreadPool::globalInstance()->waitForDone();
    const zelt::test::StrictPermissions strict;
    const bool modesKeepOut = zelt::test::modesKeepOut(harness.dir.path());
    std::vector<std::unique_ptr<zelt::test::ModeForScope>> closed;
    for (const std::string& name : names) {
        closed.push_back(
            std::make_unique<zelt::test::ModeForScope>(harness.root / "Closed" / name, std::filesystem::perms::none));
        std::filesystem::remove(harness.root / "Failing" / name);
        if (!zelt::test::failingDiskFile(harness.root / "Failing" / name)) GTEST_SKIP() << "no failing reads here";
    }

    DocumentDetailPane pane(model);
    pane.resize(1100, 700);
    pane.show();
    for (const char* folder : {"Closed", "Failing"}) {
        if (std::string(folder) == "Closed" && !modesKeepOut) continue;
        const std::string why =
            std::string(folder) == "Closed" ? "permission denied" : "the disk reported a read error";
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            pane.showDocument(QString::fromStdString(idOf(std::string(folder) + "/" + name)));
            EXPECT_TRUE(waitUntil([&] { return noPreviewOf(pane) == "Cannot read " + name + ": " + why; }))
                << noPreviewOf(pane);
            EXPECT_EQ(pane.preview(), pane::Preview::none);
        }
    }
    if (!modesKeepOut) return;

    // The picture made readable again: the next reload shows it.
    pane.showDocument(QString::fromStdString(idOf("Closed/knee.jpg")));
    ASSERT_TRUE(waitUntil([&] { return pane.preview() == pane::Preview::none && pane.isLoaded(); }));
    std::filesystem::permissions(harness.root / "Closed/knee.jpg",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    model.reload();
    EXPECT_TRUE(waitUntil([&] { return pane.preview() == pane::Preview::image; }));
    QThreadPool::globalInstance()->waitForDone();
}

// The visible empty state of the pane's tab, "title: description"; "" where the tab shows content.
std::string tabState(DocumentDetailPane& pane) {
    for (EmptyStateView* view : pane.findChildren<EmptyStateView*>()) {
        if (view->isVisible() && view->title() != QStringLiteral("No preview"))
            return view->title().toStdString() + ": " + view->description().toStdString();
    }
    return {};
}

// A processed document whose page file or extraction is damaged (cut short, or of the wrong
// shape) never shows "Not transcribed yet" or "No extracted data yet": the tab says which file
// of its record did not read, and the pages that did read still show. Files not written yet
// keep the empty states.
TEST(DocumentDetailPane, ADamagedPageFileOrExtractionIsSaidNeverShownAsNotDoneYet) {
    PaneHarness harness;
    AppModel& model = *harness.model;
    const std::string id = harness.idOf("a.txt");
    ASSERT_FALSE(id.empty());
    const auto library = model.library();
    const zelt::RecordStore& records = library->records();
    const std::string in = " in \u201C" + library->paths().relative(library->paths().recordDir(id)) + "\u201D.";
    const auto writePage = [&](int number) {
        zelt::PageFile page;
        page.page = number;
        page.transcription = "Haemoglobin 138 g/L, page " + std::to_string(number);
        library->write(page, records.pagePath(id, number));
    };
    const auto cutPage = [&](int number) { zelt::test::writeBytes(records.pagePath(id, number), "{\"page\": 1, \"tra"); };
    const auto damagedExtraction = [&](std::string bytes) {
        return [&, bytes] { zelt::test::writeBytes(records.extractionPath(id), bytes); };
    };
    zelt::Extraction extraction;
    extraction.title = "Blood count";
    extraction.documentType = "lab_report";
    extraction.language = "en";
    extraction.summaryEn = "Haemoglobin within range.";
    const std::string couldNot = "Zelt could not read this document\u2019s ";

    struct Case {
        std::string name;
        std::function<void()> arrange;  // on a record folder with an empty pages folder, no extraction
        std::string tab;
        std::string state;  // the tab's empty state, "title: description", or its title alone
        std::vector<std::int64_t> pages;
        std::string note;  // the line above the pages
    };
    const std::vector<Case> cases{
        {"no pages yet", [] {}, "en", "Not transcribed yet", {}, ""},
        {"its one page file cut short", [&] { cutPage(1); }, "en",
         "The page text could not be read: " + couldNot + "pages/0001.json (damaged)" + in, {}, ""},
        {"one page of two cut short", [&] { writePage(1); cutPage(2); }, "orig", "", {1},
         couldNot + "pages/0002.json (damaged)" + in},
        {"two pages that read", [&] { writePage(1); writePage(2); }, "en", "", {1, 2}, ""},
        {"no extraction yet", [] {}, "data", "No extracted data yet", {}, ""},
        {"its extraction cut short", damagedExtraction("{\"title\": \"Blood"), "data",
         "The extracted data could not be read: " + couldNot + "extraction.json (damaged)" + in, {}, ""},
        {"an extraction of the wrong shape", damagedExtraction("[1, 2]"), "data",
         "The extracted data could not be read: " + couldNot + "extraction.json (damaged)" + in, {}, ""},
        {"an extraction that reads", [&] { library->write(extraction, records.extractionPath(id)); }, "data", "", {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(records.pagesDir(id));
        std::filesystem::remove(records.extractionPath(id));
        std::filesystem::create_directories(records.pagesDir(id));
        c.arrange();

        DocumentDetailPane pane(model);
        pane.resize(1100, 700);
        pane.show();
        pane.showDocument(QString::fromStdString(id));
        ASSERT_TRUE(waitUntil([&] { return pane.isLoaded(); }));
        pane.setTab(c.tab);
        std::vector<std::int64_t> shown;
        for (const zelt::PageFile& page : pane.pages()) shown.push_back(page.page);
        EXPECT_EQ(shown, c.pages);
        // The stock empty states are matched by their title; the ones that name a file whole.
        const std::string state = tabState(pane);
        if (c.state.find(':') == std::string::npos && !c.state.empty())
            EXPECT_TRUE(state.starts_with(c.state + ": ")) << state;
        else
            EXPECT_EQ(state, c.state);
        auto* note = pane.findChild<QLabel*>(QStringLiteral("pagesProblem"));
        EXPECT_EQ(note ? note->text().toStdString() : std::string(), c.note);
    }
    QThreadPool::globalInstance()->waitForDone();
}

TEST(DocumentStatusBanner, TheLockedBannerPutsItsLabelAboveTheControlsWhenNarrow) {
    Harness harness;
    harness.needsSetup = true;
    AppModel& model = harness.start();
    DocRow row;
    row.id = "0123456789abcdef";
    row.filename = "results.pdf";
    row.status = zelt::IndexStatus::locked;
    std::string password;
    int unlocks = 0;
    StatusBanner banner(model, row, BannerKind::locked,
                        {[&] { return password; }, [&](std::string text) { password = std::move(text); }, [&] { ++unlocks; }});
    QLineEdit* field = banner.passwordField();
    ASSERT_NE(field, nullptr);
    QPushButton* unlock = nullptr;
    for (QPushButton* button : banner.findChildren<QPushButton*>())
        if (button->text() == "Unlock") unlock = button;
    ASSERT_NE(unlock, nullptr);
    EXPECT_FALSE(unlock->isEnabled());
    emit field->returnPressed();  // Return in the empty field still tries
    EXPECT_EQ(unlocks, 1);
    field->setText("x");
    EXPECT_TRUE(unlock->isEnabled());
    EXPECT_EQ(password, "x");

    banner.resize(1200, 60);
    banner.show();
    waitUntil([&] { return field->width() == 180; });
    EXPECT_EQ(field->width(), 180);
    const int wideTop = field->mapTo(&banner, QPoint()).y();
    banner.resize(420, 120);
    waitUntil([&] { return field->mapTo(&banner, QPoint()).y() > wideTop; });
    EXPECT_GT(field->mapTo(&banner, QPoint()).y(), wideTop);  // the controls moved below the label
    EXPECT_GE(field->width(), 110);
    EXPECT_LE(field->width(), 180);
}

}  // namespace
}  // namespace zeltara::test
