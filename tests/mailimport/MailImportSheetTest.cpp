// The mail import sheet on a real Thunderbird profile and Maildir made for the test: its
// phases from loading to done, the review after a change of mailbox, a failed import, one
// import at a time across sheets, and the rules.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <atomic>
#include <fstream>

#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/MailImport/CandidateTableModel.hpp"
#include "Zeltara/MailImport/LeftOutDisclosure.hpp"
#include "Zeltara/MailImport/MailImportSheet.hpp"
#include "Zeltara/MailImport/MailJobs.hpp"
#include "Zeltara/MailImport/MailboxPicker.hpp"
#include "Zeltara/MailImport/ReviewSection.hpp"
#include "Zeltara/MailImport/RulesPopover.hpp"
#include "tests/model/ModelHarness.hpp"
#include "tests/support/MailStoreBuilder.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tests/support/MedicalFolder.hpp"

namespace zeltara::mailimport {
namespace {

namespace fs = std::filesystem;
namespace MailImport = zelt::MailImport;
using test::Arguments;
using test::Harness;
using test::logHas;
using test::waitUntil;
using zelt::test::TestMail;

TestMail mail(std::string id, std::string subject, std::string text) {
    TestMail m;
    m.messageID = "<" + id + ">";
    m.subject = std::move(subject);
    m.text = std::move(text);
    return m;
}

// A Medical folder with a model on it, and mail stores beside it: a Thunderbird profile whose
// local "Inbox" holds two medical messages (one with a PDF), one with a single medical term,
// an invoice and a chat, and a Maildir with one message of its own and a "Medical" folder.
struct Fixture {
    Harness harness;
    fs::path stores = harness.dir / "Mail stores";
    MailImport::MailPlaces places{harness.dir / "home", stores};

    explicit Fixture(Arguments arguments = {}) : harness(std::move(arguments)) {
        zelt::test::ThunderbirdBuilder thunderbird(stores / ".thunderbird");
        TestMail lab = mail("lab@example", "Výsledky krvi", "Dobrý deň,\nvýsledky vyšetrenia krvi od lekára sú v prílohe.\n");
        lab.attachments = {{"výsledky.pdf", "application/pdf", "%PDF-1.4 results"}};
        TestMail letter = mail("letter@example", "Správa z kontroly", "Lekár odporúča ďalšie vyšetrenie o rok.\n");
        letter.date = "Wed, 6 Mar 2024 09:00:00 +0100";
        TestMail oneTerm = mail("one@example", "Termín", "Vyšetrenie je v piatok.\n");
        TestMail invoice = mail("invoice@example", "Faktúra", "Faktúra a invoice za marec.\n");
        TestMail chat = mail("chat@example", "Stretnutie", "Uvidíme sa v sobotu?\n");
        thunderbird.mailbox("Mail", "Local Folders", "Inbox",
                            zelt::test::mbox({lab.build(), letter.build(), oneTerm.build(), invoice.build(), chat.build()}));
        TestMail books = mail("books@example", "Objednávka", "Vaša objednávka bola odoslaná.\n");
        zelt::test::maildirMessage(stores / "Maildir", "new", "1.M1P1.host", books.build());
        TestMail skin = mail("skin@example", "Dermatológia", "Objednanie na vyšetrenie u lekára.\n");
        zelt::test::maildirMessage(stores / "Maildir" / ".Medical", "cur", "2.M2P1.host:2,S", skin.build());
        harness.startAndSettle();
    }

    AppModel& model() { return *harness.model; }

    std::unique_ptr<MailImportSheet> open() {
        auto sheet = std::make_unique<MailImportSheet>(model(), nullptr, places);
        sheet->show();
        return sheet;
    }

    std::vector<std::string> mailFiles() const {
        std::vector<std::string> names;
        if (!fs::exists(harness.root / "Mail")) return names;
        for (const auto& entry : fs::directory_iterator(harness.root / "Mail")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::size_t texts(const std::vector<std::string>& files) {
    return std::count_if(files.begin(), files.end(), [](const std::string& name) { return name.ends_with(".txt"); });
}

bool settled(const MailImportSheet& sheet) {
    const Phase phase = sheet.state().phase;
    return phase != Phase::loading && phase != Phase::scanning && phase != Phase::importing;
}

QPushButton& button(QWidget& root, const char* name) {
    auto* found = root.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(name);
    return *found;
}

std::set<std::string> ids(const std::vector<const MailImport::Message*>& messages) {
    std::set<std::string> out;
    for (const auto* m : messages) out.insert(m->id);
    return out;
}

TEST(MailImportSheet, PicksAMedicalMailboxAndScansOnlyWhenAsked) {
    Fixture fixture;
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::pick; }));
    const MailSheetState& state = sheet->state();
    ASSERT_EQ(state.mailboxes.size(), 3u);
    ASSERT_NE(state.mailbox(), nullptr);
    EXPECT_EQ(state.mailbox()->name, "Medical");
    auto* picker = sheet->findChild<QComboBox*>(QStringLiteral("mailboxPicker"));
    // The name, the store it comes from and its count.
    EXPECT_TRUE(picker->currentText().startsWith(QStringLiteral("Medical (Maildir \u00B7 "))) << picker->currentText().toStdString();
    EXPECT_TRUE(picker->currentText().endsWith(QString::fromUtf8("  \u00B7  1 message"))) << picker->currentText().toStdString();
    EXPECT_EQ(button(*sheet, "scanMailbox").text(), QStringLiteral("Look for Medical Messages"));
    EXPECT_TRUE(button(*sheet, "importMessages").isHidden());
    EXPECT_TRUE(state.messages.empty());
}

// Under the mail root, mutt's folder of mbox files is no Thunderbird account: its entry names
// the folder it is in, while the profile's mailbox stays Thunderbird's.
TEST(MailImportSheet, ThePickerNamesTheStoreEachMailboxIsIn) {
    Fixture fixture;
    zelt::test::put(fixture.stores / "mail" / "inbox",
                    zelt::test::mbox({mail("mutt@example", "Kontrola", "Vyšetrenie u lekára.\n").build()}));
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::pick; }));
    auto* picker = sheet->findChild<QComboBox*>(QStringLiteral("mailboxPicker"));
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
    const QString plain =
        QString::fromStdString("inbox (mbox \u00B7 " + (fixture.stores / "mail").string() + ")  \u00B7  1 message");
    EXPECT_TRUE(entries.contains(plain)) << entries.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Inbox (Thunderbird \u00B7 Local Folders)  \u00B7  5 messages")))
        << entries.join(QLatin1Char('\n')).toStdString();
}

// A mailbox deep in long folders: shut, the picker keeps the mailbox's name, the closing
// parenthesis and the count whole and cuts the folders of its store farthest from it, never the
// one it is in, within its width, on a sheet as wide as at 1366×768 and on a narrower one.
TEST(MailImportSheet, TheShutPickerKeepsTheMailboxAndCutsTheFoldersAboveIt) {
    Fixture fixture;
    const fs::path deep = fixture.stores / "mail" / "Letters from the hospital and from my general practitioner" /
                          "Archive of the years before" / "Kardiológia 2024";
    zelt::test::put(deep / "inbox", zelt::test::mbox({mail("deep@example", "Kontrola", "Vyšetrenie u lekára.\n").build()}));
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::pick; }));
    auto* picker = dynamic_cast<MailboxPicker*>(sheet->findChild<QComboBox*>(QStringLiteral("mailboxPicker")));
    ASSERT_NE(picker, nullptr);
    const int deepIndex = picker->findText(QStringLiteral("inbox (mbox"), Qt::MatchStartsWith);
    ASSERT_GE(deepIndex, 0);
    picker->setCurrentIndex(deepIndex);  // chosen from the open list
    ASSERT_TRUE(waitUntil([&] { return sheet->state().mailbox() && sheet->state().mailbox()->name == "inbox"; }));
    const QString path = QString::fromStdString(deep.string());
    for (const int width : {900, 640}) {
        SCOPED_TRACE(width);
        sheet->resize(width, 640);
        QCoreApplication::processEvents();
        const QString whole = picker->currentText();
        ASSERT_GT(picker->fontMetrics().horizontalAdvance(whole), picker->width()) << "the entry is wider than the picker";
        const QString shown = picker->shownText();
        EXPECT_LT(picker->fontMetrics().horizontalAdvance(shown), picker->width()) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("inbox ("))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(")  \u00B7  1 message"))) << shown.toStdString();
        // What is left of the path is its end, from a folder's beginning on.
        const qsizetype cut = shown.indexOf(QStringLiteral("\u2026/"));
        ASSERT_GE(cut, 0) << shown.toStdString();
        const QString kept = shown.mid(cut + 1, shown.indexOf(QStringLiteral(")  \u00B7")) - cut - 1);
        EXPECT_TRUE(path.endsWith(kept)) << kept.toStdString();
        EXPECT_TRUE(kept.endsWith(QStringLiteral("/Kardiológia 2024"))) << kept.toStdString();
    }

    // A name in folders with no room for its store keeps the mailbox's own name.
    const QFontMetrics metrics = picker->fontMetrics();
    const QString entry = QStringLiteral("INBOX/Lekári (Thunderbird \u00B7 imap.posta.example)  \u00B7  2 messages");
    const QString store = QStringLiteral("Thunderbird \u00B7 imap.posta.example");
    const QString bare = QStringLiteral("\u2026/Lekári (\u2026)  \u00B7  2 messages");
    EXPECT_EQ(MailboxPicker::fitted(entry, store, metrics, metrics.horizontalAdvance(entry)), entry);
    EXPECT_EQ(MailboxPicker::fitted(entry, store, metrics, metrics.horizontalAdvance(bare)), bare);
}

TEST(MailImportSheet, ImportsTheTickedMessagesAndShowsThemImportedAfterwards) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    auto sheet = fixture.open();
    // The mailbox the arguments name is scanned without a click.
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::review; }));
    const MailSheetState& state = sheet->state();
    EXPECT_EQ(ids(state.candidates()), (std::set<std::string>{"lab@example", "letter@example", "one@example"}));
    EXPECT_EQ(state.chosen, (std::set<std::string>{"lab@example", "letter@example"}));  // one term: unticked
    EXPECT_EQ(button(*sheet, "importMessages").text(), QStringLiteral("Import 2 Messages"));
    EXPECT_EQ(sheet->review().tableModel()->rowCount(), 3);
    EXPECT_EQ(sheet->review().leftOut()->title(),
              QString::fromUtf8("Left out \u2014 2 messages that will not be imported"));

    // Unticking one through the table leaves one to import.
    CandidateTableModel& table = *sheet->review().tableModel();
    int letterRow = -1;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.data(table.index(row, CandidateTableModel::subject), Qt::DisplayRole).toString() ==
            QString::fromUtf8("Správa z kontroly"))
            letterRow = row;
    }
    ASSERT_GE(letterRow, 0);
    table.setData(table.index(letterRow, CandidateTableModel::tick), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(button(*sheet, "importMessages").text(), QStringLiteral("Import 1 Message"));

    button(*sheet, "importMessages").click();
    EXPECT_EQ(state.phase, Phase::importing);
    EXPECT_FALSE(sheet->review().table()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return state.phase == Phase::done; }));
    ASSERT_TRUE(state.result);
    EXPECT_EQ(state.result->messages, 1);
    EXPECT_EQ(state.result->attachments, 1);
    EXPECT_EQ(fixture.mailFiles().size(), 2u);
    EXPECT_TRUE(logHas(fixture.model(),
                       "Mail import: added 1 message and 1 attachment from \u201CInbox\u201D."));
    // The rescan shows the saved message as imported; nothing is ticked; the table is closed.
    EXPECT_EQ(state.importedCount(), 1);
    EXPECT_TRUE(state.chosen.empty());
    EXPECT_EQ(ids(state.candidates()), (std::set<std::string>{"letter@example", "one@example"}));
    EXPECT_FALSE(sheet->review().table()->isEnabled());
    EXPECT_FALSE(button(*sheet, "showInbox").isHidden());
    EXPECT_EQ(button(*sheet, "cancelMailImport").text(), QStringLiteral("Done"));
    EXPECT_EQ(MailImport::State::load(zelt::LibraryPaths(fixture.harness.root)).lastMailbox, "Inbox");
    // The library's scan brings the new files in.
    ASSERT_TRUE(waitUntil([&] {
        for (const DocRow& row : fixture.model().documents()) {
            if (row.path.starts_with("Mail/")) return true;
        }
        return false;
    }));

    // "Show Inbox" leads to Inbox & Processing.
    button(*sheet, "showInbox").click();
    EXPECT_EQ(fixture.model().selection(), SidebarItem::processing);

    // Opened again, the sheet goes to the last mailbox and scans it at once.
    Fixture* same = &fixture;
    auto again = same->open();
    ASSERT_TRUE(waitUntil([&] { return again->state().phase == Phase::review; }));
    EXPECT_EQ(again->state().mailbox()->name, "Inbox");
    EXPECT_EQ(again->state().importedCount(), 1);
}

// An import cut off between writing a text and recording it leaves the text without its
// entry in the import state. The scan knows the text by its Message-ID and records it, so the
// message stays imported after the user files the text away from the Mail folder.
TEST(MailImportSheet, ATextACutOffImportLeftIsRecordedSoFilingItAwayKeepsItImported) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    const zelt::LibraryPaths paths(fixture.harness.root);
    {
        // The export alone writes the text and records nothing: what the cut leaves.
        const std::vector<MailImport::Mailbox> boxes = MailImport::mailboxes(fixture.places);
        const auto inbox = std::find_if(boxes.begin(), boxes.end(), [](const auto& box) { return box.name == "Inbox"; });
        ASSERT_NE(inbox, boxes.end());
        std::vector<MailImport::Message> lab;
        for (const MailImport::Message& message : MailImport::scan(*inbox, paths.root() / "Mail", {}).messages) {
            if (message.id == "lab@example") lab.push_back(message);
        }
        ASSERT_EQ(lab.size(), 1u);
        MailImport::State unsaved;
        MailImport::exportMessages(lab, inbox->name, inbox->path, paths.root() / "Mail", unsaved, false);
        ASSERT_TRUE(MailImport::State::load(paths).imported.empty());
    }

    auto sheet = fixture.open();
    const MailSheetState& state = sheet->state();
    ASSERT_TRUE(waitUntil([&] { return state.phase == Phase::review; }));
    EXPECT_EQ(state.importedCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return MailImport::State::load(paths).imported.contains("lab@example"); }));
    EXPECT_EQ(MailImport::State::load(paths).imported.at("lab@example"), "2024-03-05 - Výsledky krvi.txt");

    // Filed away, the text is gone from the Mail folder; the scan still counts its message imported.
    fs::rename(paths.root() / "Mail", fixture.harness.dir / "Filed");
    button(*sheet, "scanMailbox").click();
    ASSERT_TRUE(waitUntil([&] { return state.phase == Phase::review && !state.messages.empty(); }));
    EXPECT_EQ(state.importedCount(), 1);
    EXPECT_EQ(ids(state.candidates()), (std::set<std::string>{"letter@example", "one@example"}));
}

TEST(MailImportSheet, ChangingTheMailboxClearsTheReview) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::review; }));
    auto* picker = sheet->findChild<QComboBox*>(QStringLiteral("mailboxPicker"));
    picker->setCurrentIndex(picker->findText(QStringLiteral("Medical"), Qt::MatchStartsWith));
    const MailSheetState& state = sheet->state();
    EXPECT_EQ(state.mailbox()->name, "Medical");
    EXPECT_EQ(state.phase, Phase::pick);
    EXPECT_TRUE(state.messages.empty());
    EXPECT_TRUE(sheet->review().isHidden());
    EXPECT_TRUE(button(*sheet, "importMessages").isHidden());
    // Nothing of the earlier mailbox can be imported under the new one's name.
    sheet->runImport();
    EXPECT_EQ(state.phase, Phase::pick);
    EXPECT_TRUE(fixture.mailFiles().empty());

    button(*sheet, "scanMailbox").click();
    ASSERT_TRUE(waitUntil([&] { return state.phase == Phase::review; }));
    EXPECT_EQ(ids(state.candidates()), std::set<std::string>{"skin@example"});
}

TEST(MailImportSheet, AFailedImportShowsWhatItSavedAndARetrySavesOnlyTheRest) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    MailJobs& jobs = MailJobs::of(fixture.model());
    // The first message is saved, then the disk gives out.
    jobs.setWork([](const std::vector<MailImport::Message>& messages, const MailImport::Mailbox& mailbox,
                    const zelt::LibraryPaths& paths, std::stop_token) -> MailImport::ImportOutcome {
        MailImport::importMessages({messages.front()}, mailbox, paths, false);
        throw zelt::FileWriteError("No space left on device");
    });
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::review; }));
    sheet->review().onAll();
    sheet->runImport();
    const MailSheetState& state = sheet->state();
    ASSERT_TRUE(waitUntil([&] { return settled(*sheet); }));
    EXPECT_EQ(state.phase, Phase::review);
    EXPECT_EQ(state.error, "Import failed: No space left on device");
    EXPECT_FALSE(state.result.has_value());
    EXPECT_EQ(state.importedCount(), 1);
    EXPECT_EQ(state.candidates().size(), 2u);
    EXPECT_EQ(state.chosen.size(), 2u);  // the rest keep their ticks
    const std::size_t textsAfterFailure = texts(fixture.mailFiles());
    EXPECT_EQ(textsAfterFailure, 1u);

    jobs.setWork([](const std::vector<MailImport::Message>& messages, const MailImport::Mailbox& mailbox,
                    const zelt::LibraryPaths& paths, std::stop_token stop) {
        return MailImport::importMessages(messages, mailbox, paths, false, {}, std::move(stop));
    });
    sheet->runImport();
    ASSERT_TRUE(waitUntil([&] { return state.phase == Phase::done; }));
    EXPECT_EQ(state.result->messages, 2);
    EXPECT_EQ(texts(fixture.mailFiles()), textsAfterFailure + 2);
    for (const std::string& name : fixture.mailFiles()) EXPECT_EQ(name.find("(2)"), std::string::npos) << name;
    EXPECT_EQ(state.importedCount(), 3);
}

TEST(MailImportSheet, AReopenedSheetCannotStartASecondImport) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    MailJobs& jobs = MailJobs::of(fixture.model());
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    jobs.setWork([&](const std::vector<MailImport::Message>& messages, const MailImport::Mailbox& mailbox,
                     const zelt::LibraryPaths& paths, std::stop_token stop) {
        ++runs;
        while (!release) std::this_thread::yield();
        return MailImport::importMessages(messages, mailbox, paths, false, {}, std::move(stop));
    });
    auto first = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return first->state().phase == Phase::review; }));
    first->runImport();
    ASSERT_TRUE(jobs.importing());
    first.reset();  // closed while its import runs

    auto second = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return second->state().phase == Phase::review; }));
    EXPECT_FALSE(button(*second, "importMessages").isEnabled());
    second->runImport();
    EXPECT_EQ(second->state().phase, Phase::review);

    release = true;
    // The closed sheet's import still ends: its log line, then the library's scan.
    ASSERT_TRUE(waitUntil([&] { return !jobs.importing(); }));
    EXPECT_TRUE(logHas(fixture.model(), "Mail import: added 2 messages"));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(waitUntil([&] { return button(*second, "importMessages").isEnabled(); }));
}

TEST(MailImportSheet, RulesSavedDuringAnImportAreKeptAndAFailedSaveIsShown) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    MailJobs& jobs = MailJobs::of(fixture.model());
    std::atomic<bool> release{false};
    jobs.setWork([&](const std::vector<MailImport::Message>& messages, const MailImport::Mailbox& mailbox,
                     const zelt::LibraryPaths& paths, std::stop_token stop) {
        while (!release) std::this_thread::yield();
        return MailImport::importMessages(messages, mailbox, paths, false, {}, std::move(stop));
    });
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::review; }));
    sheet->runImport();

    sheet->showRules(true);
    EXPECT_TRUE(sheet->rulesEditor().isVisible());
    sheet->rulesEditor().setTexts({" , Stretnutie,, ", "", "shop.example"});
    sheet->saveRulesAndScan();
    EXPECT_FALSE(sheet->rulesEditor().isVisible());
    EXPECT_EQ(sheet->state().phase, Phase::importing);  // no scan over a running import
    const zelt::LibraryPaths paths(fixture.harness.root);
    ASSERT_TRUE(waitUntil([&] { return MailImport::State::load(paths).rules.excludeWords.size() == 1; }));
    release = true;
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::done; }));
    const MailImport::State stored = MailImport::State::load(paths);
    EXPECT_EQ(stored.rules.excludeWords, std::vector<std::string>{"Stretnutie"});
    EXPECT_EQ(stored.rules.excludeSenders, std::vector<std::string>{"shop.example"});
    EXPECT_EQ(stored.imported.size(), 2u);
    EXPECT_EQ(sheet->state().state.rules.excludeWords, std::vector<std::string>{"Stretnutie"});
    EXPECT_EQ(sheet->state().ruleWords, " , Stretnutie,, ");

    // The state file cannot be written: the failure is shown, and the rules still apply.
    jobs.setSaveRules([](const zelt::LibraryPaths&, const MailImport::Rules&) {
        throw zelt::FileWriteError("Read-only file system");
    });
    sheet->showRules(true);
    sheet->rulesEditor().setTexts({"Stretnutie, piatok", "", ""});
    sheet->saveRulesAndScan();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().error.has_value() && settled(*sheet); }));
    EXPECT_EQ(sheet->state().error, "Your rules could not be saved: Read-only file system");
    EXPECT_EQ(sheet->state().state.rules.excludeWords, (std::vector<std::string>{"Stretnutie", "piatok"}));
    EXPECT_EQ(MailImport::State::load(paths).rules.excludeWords, std::vector<std::string>{"Stretnutie"});
    // The scan after the save used the rules all the same.
    bool leftOutByRule = false;
    for (const auto* message : sheet->state().leftOut()) {
        if (message->id == "one@example") leftOutByRule = message->status.text.starts_with("your rule");
    }
    EXPECT_TRUE(leftOutByRule);
}

// A folder in place of the import's settings file: their rules and the messages imported
// before are unknown. The sheet's review goes on with no rules and the activity log says why;
// an import and a save of the rules are refused in words, nothing is exported, and the folder
// stays as it is.
TEST(MailImportSheet, SettingsThatCannotBeReadAreSaidAndNothingIsImportedOrSavedOverThem) {
    Fixture fixture(Arguments{{"mailImport", "Inbox"}});
    const zelt::LibraryPaths paths(fixture.harness.root);
    const fs::path settings = MailImport::State::filePath(paths);
    fs::create_directories(settings);
    auto sheet = fixture.open();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().phase == Phase::review; }));
    const std::string why = "Could not read the mail import's settings file " + settings.string() +
                            ": it is a folder, not a file";
    EXPECT_TRUE(logHas(fixture.model(), "Mail import: could not read the settings file " + settings.string() +
                                            ": it is a folder, not a file; its rules are not applied until it can "
                                            "be read."));

    ASSERT_FALSE(sheet->state().chosen.empty());
    button(*sheet, "importMessages").click();
    ASSERT_TRUE(waitUntil([&] { return sheet->state().error.has_value() && settled(*sheet); }));
    EXPECT_EQ(sheet->state().error, "Import failed: " + why +
                                        ". No mail is imported and no rules are saved until it can be read.");
    EXPECT_TRUE(fixture.mailFiles().empty());

    sheet->showRules(true);
    sheet->rulesEditor().setTexts({"Stretnutie", "", ""});
    sheet->saveRulesAndScan();
    ASSERT_TRUE(waitUntil([&] {
        return sheet->state().error && sheet->state().error->starts_with("Your rules") && settled(*sheet);
    }));
    EXPECT_EQ(sheet->state().error, "Your rules could not be saved: " + why +
                                        ". No mail is imported and no rules are saved until it can be read.");
    EXPECT_TRUE(fs::is_directory(settings));
    EXPECT_FALSE(fs::exists(settings.string() + ".bad"));
}

}  // namespace
}  // namespace zeltara::mailimport
