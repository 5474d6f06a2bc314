#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/AskScreen.hpp"
#include "Zeltara/Ask/ClickablePanel.hpp"
#include "Zeltara/Ask/Composer.hpp"
#include "Zeltara/Ask/HistoryColumn.hpp"
#include "Zeltara/Ask/StartingScreen.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/Look.hpp"
#include "tests/ask/AskScreenFixture.hpp"
#include "tests/support/DamagedPages.hpp"

namespace zeltara::test {
namespace {

using zelt::test::FakeModelServer;
using Reply = FakeModelServer::Reply;

TEST(AskScreen, SendTrimsAndOnlyAsksFromTheAskScreenWhileNothingRuns) {
    AskScreenFixture f;
    Composer& composer = *f.screen->composer();
    composer.setDraft(" \n ");
    EXPECT_FALSE(composer.sendButton()->isEnabled());
    f.screen->send(composer.draft());
    EXPECT_TRUE(f.chat->chatMessages().empty());

    composer.setDraft("  half typed  ");
    f.model().selection = SidebarItem::documents;
    f.screen->send(composer.draft());
    EXPECT_TRUE(f.chat->chatMessages().empty());
    EXPECT_EQ(composer.draft(), "  half typed  ");

    f.model().selection = SidebarItem::ask;
    f.server.enqueue(Reply::stalled());
    f.screen->send(composer.draft());
    ASSERT_EQ(f.chat->chatMessages().size(), 2u);
    EXPECT_EQ(f.chat->chatMessages()[0].text, "half typed");
    EXPECT_EQ(composer.draft(), "");
    EXPECT_FALSE(composer.stopButton()->isHidden());
    EXPECT_TRUE(composer.sendButton()->isHidden());

    // While it runs, a follow-up or suggestion sends nothing and the draft stays.
    composer.setDraft("next one");
    f.screen->send("A suggestion");
    EXPECT_EQ(f.chat->chatMessages().size(), 2u);
    EXPECT_EQ(composer.draft(), "next one");
    composer.stopButton()->click();
    waitUntil([&] { return !f.chat->chatBusy(); });
    f.server.releaseStalled();
    EXPECT_TRUE(composer.stopButton()->isHidden());
}

TEST(AskScreen, DocumentLinksOpenTheDocumentsScreenAndOtherLinksOpenNothingHere) {
    AskScreenFixture f;
    f.screen->openLink("quorbel://doc/0123456789abcdef?page=4");
    EXPECT_EQ(f.model().selection(), SidebarItem::documents);
    EXPECT_EQ(f.model().selectedDocIDs(), std::set<std::string>{"0123456789abcdef"});
    EXPECT_EQ(f.model().requestedPage(), 4);

    f.model().selection = SidebarItem::ask;
    f.screen->openLink("zelt://doc/0123456789abcdef?page=0");
    EXPECT_EQ(f.model().requestedPage(), std::nullopt);
    f.model().selection = SidebarItem::ask;
    f.screen->openLink("file:///etc/passwd");
    EXPECT_EQ(f.model().selection(), SidebarItem::ask);
}

TEST(AskScreen, TheStartingScreenGivesWayToTheTranscriptAndTheHistoryNeedsSavedConversations) {
    AskScreenFixture f(false);
    EXPECT_FALSE(f.screen->historyShown());
    EXPECT_EQ(f.screen->startingScreen()->suggestionButtons().size(), 8u);
    EXPECT_EQ(f.screen->startingScreen()->caption(), "Add your OpenAI API key in Settings (Ctrl+,) to start.");
    EXPECT_TRUE(f.screen->startingScreen()->isVisible());

    // A suggestion is sent even without a key; the model answers with its error.
    f.screen->startingScreen()->suggestionButtons()[7]->click();
    ASSERT_EQ(f.chat->chatMessages().size(), 2u);
    EXPECT_EQ(f.chat->chatMessages()[0].text, "What changed since my last doctor's visit?");
    waitUntil([&] { return f.screen->transcript()->isVisible(); });
    f.chat->persistChat(true);
    f.settleFiles();
    EXPECT_TRUE(f.screen->historyShown());
    EXPECT_EQ(f.screen->history()->list()->count(), 1);

    f.model().defaults().setBoolean(keys::askShowHistory.name, false);
    EXPECT_FALSE(f.screen->historyShown());
}

// A saved conversation that does not read is said under the history and named in the log, while
// the others still list, and the file is kept as it was; a folder that does not list is said
// too, and the history stays to say it.
TEST(AskScreen, TheHistorySaysWhichSavedConversationsCouldNotBeRead) {
    AskScreenFixture f;
    const std::filesystem::path chats = f.store().directory();
    std::filesystem::create_directories(chats);
    const std::filesystem::path damaged = chats / "0b4c7f52-8d57-4a2e-9d0a-3f1e2c4b5a69.json";
    const std::string cutShort = R"({"id": "0b4c7f52-8d57)";
    std::ofstream(damaged) << cutShort;

    QListWidget* list = f.saveOneConversation();
    QLabel* problem = f.screen->history()->problem();
    EXPECT_TRUE(f.screen->historyShown());
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text().toStdString(), "1 saved conversation could not be read. The log names the files.");
    EXPECT_TRUE(logFileHas(f.model(), "Could not read the saved conversation " + damaged.string()));
    EXPECT_EQ(zelt::readFile(damaged), cutShort);

    // A file where the folder should be: deleting the listed conversation lists again.
    std::filesystem::rename(chats, chats.parent_path() / "chats-aside");
    std::ofstream(chats) << "not a folder";
    ASSERT_TRUE(f.chooseInRowMenu(0, QStringLiteral("Delete")));
    f.settleFiles();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(f.screen->historyShown());
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text().toStdString(), "The saved conversations could not be listed. The log says why.");
    EXPECT_TRUE(logFileHas(f.model(), "Could not list the saved conversations in " + chats.string()));
}

// A conversation clicked in the history whose file changed since it was listed: one that is
// there but does not read is said where it was asked for and in the log, the open conversation
// and the file stay as they are, and the history, read again, names it among those that do not
// read; one whose file is gone (deleted meanwhile) opens nothing, and there is nothing to say.
TEST(AskScreen, AConversationWhoseFileDoesNotReadSaysSoWhenClickedAndOneThatIsGoneOpensNothing) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::string why;  // empty: nothing is said
    };
    const std::vector<Case> cases = {
        {"damaged", [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << R"({"id": "cut sh)"; },
         "it is no conversation this version of Zelt reads (damaged, or saved by a newer version)"},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "it is not a file"},
        {"gone", [](const fs::path& file) { fs::remove(file); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskScreenFixture f;
        const auto [first, second] = f.saveTwoConversations();
        const fs::path file = f.store().directory() / (first + ".json");
        c.change(file);
        const std::optional<std::string> before = zelt::readFile(file);

        QListWidget* list = f.screen->history()->list();
        ASSERT_EQ(list->count(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        f.settleFiles();
        EXPECT_EQ(f.chat->chat().id, second);
        EXPECT_EQ(f.chat->chatMessages().size(), 2u);
        if (c.why.empty()) {
            EXPECT_EQ(f.model().alertMessage(), std::nullopt);
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        const std::string said = "Could not open the conversation: The saved conversation " + file.string() +
                                 " could not be read: " + c.why + ". It is kept as it is.";
        EXPECT_EQ(f.model().alertMessage(), said);
        EXPECT_TRUE(logFileHas(f.model(), said));
        EXPECT_EQ(zelt::readFile(file), before);
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(f.screen->history()->problem()->text().toStdString(),
                  "1 saved conversation could not be read. The log names the files.");
    }
}

TEST(AskScreen, AnAnswerShowsChipsCopyAndFollowUpsOnlyWhenDoneAndLast) {
    AskScreenFixture f;
    f.server.enqueue(Reply::streamedTurn({"Cited ([a](zelt://doc/00aa11bb22cc33dd?page=3)) and [b](zelt://doc/ffee?page=1).\n",
                                          "**Follow-ups:** One? | Two?"}));
    f.askAndWait("First");
    f.screen->transcript()->syncNow();
    auto views = f.screen->transcript()->messageViews();
    ASSERT_EQ(views.size(), 2u);
    MessageView* answer = views[1];
    ASSERT_NE(answer->sourcesRow(), nullptr);
    EXPECT_EQ(answer->sourcesRow()->findChildren<ClickablePanel*>().size(), 2u);
    ASSERT_NE(answer->followUpsColumn(), nullptr);
    EXPECT_EQ(answer->answerText()->plainText().toStdString(), "Cited (a) and b.");

    answer->copyAnswer();
    EXPECT_TRUE(answer->copied());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Cited ([a](zelt://doc/00aa11bb22cc33dd?page=3)) and [b](zelt://doc/ffee?page=1).");

    // A follow-up is asked through the screen; the earlier answer loses its buttons.
    f.server.enqueue(Reply::streamedTurn({"Second."}));
    answer->followUpsColumn()->findChildren<ClickablePanel*>()[1]->click();
    waitUntil([&] { return !f.chat->chatBusy(); });
    f.settleFiles();
    f.screen->transcript()->syncNow();
    views = f.screen->transcript()->messageViews();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(f.chat->chatMessages()[2].text, "Two?");
    EXPECT_EQ(views[1]->followUpsColumn(), nullptr);
}

// A question typed and sent with a key the service refuses: the answer says so as processing
// does, with where the key is set; a 403 that says why is told in the service's words.
TEST(AskScreen, ARefusedKeyIsToldWithWhereTheKeyIsSet) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"wrong key", 401, R"({"error": {"message": "Incorrect API key provided: sk-test.", "code": "invalid_api_key"}})",
         "The model service refused your OpenAI API key (HTTP 401). The key is set in Settings \u2192 OpenAI."},
        // (The answer's code spans lose their back-ticks on the screen.)
        {"no access to the model", 403,
         R"({"error": {"message": "Project `proj_abc` does not have access to model `gpt-5`", "code": "model_not_found"}})",
         "The model service refused the request (HTTP 403): Project proj_abc does not have access to model gpt-5. "
         "The key and the models are set in Settings \u2192 OpenAI."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskScreenFixture f;
        f.server.enqueue(Reply::error(c.status, c.body));
        EXPECT_EQ(f.typeAndSend(QStringLiteral("How are my kidneys?")), c.answer);
        ASSERT_EQ(f.chat->chatMessages().size(), 2u);
        EXPECT_TRUE(f.chat->chatMessages()[1].isError);
        f.settleFiles();
    }
}

// A question typed and sent on a library whose damage only the assistant's briefing meets (the
// imaging studies it lists): the model is asked nothing, as it would be told the user has no
// studies; the answer says why in words, and the damage closes the library for the error page
// and its rebuild, as any screen's read does.
TEST(AskScreen, AConversationZeltCannotBriefAsksNothingSaysWhyAndLeadsToTheRebuild) {
    AskScreenFixture f;
    const std::filesystem::path database = zelt::LibraryPaths(f.harness.root).databasePath();
    zelt::test::damagePages(database, zelt::test::pagesOf(database, "imaging_studies"));
    f.server.enqueue(Reply::streamedTurn({"You have no imaging studies."}));
    EXPECT_EQ(f.typeAndSend(QStringLiteral("Which scans do I have?")),
              "The assistant was not asked: Zelt could not read your records to tell it what they hold. The "
              "library's database is damaged or not a database.");
    ASSERT_EQ(f.chat->chatMessages().size(), 2u);
    EXPECT_TRUE(f.chat->chatMessages()[1].isError);
    EXPECT_TRUE(f.server.requests().empty());
    EXPECT_TRUE(waitUntil([&] { return f.model().databaseDamaged(); }));
    EXPECT_EQ(f.model().loadError(), "The library's database is damaged or not a database.");
    EXPECT_EQ(f.model().library(), nullptr);
}

// After any send (a follow-up clicked, the send button) and after a conversation is opened
// from the list, the question field has the focus, wherever the click put it.
TEST(AskScreen, TheQuestionFieldTakesTheFocusBackAfterASendAndAfterOpeningAConversation) {
    AskScreenFixture f;
    QPlainTextEdit* field = f.screen->composer()->field();
    f.server.enqueue(Reply::streamedTurn({"An answer.\n", "**Follow-ups:** One? | Two?"}));
    f.askAndWait("First");
    f.screen->transcript()->syncNow();
    MessageView* answer = f.screen->transcript()->messageViews().back();
    ASSERT_NE(answer->followUpsColumn(), nullptr);
    f.screen->transcript()->setFocus();
    f.server.enqueue(Reply::streamedTurn({"Second."}));
    QTest::mouseClick(answer->followUpsColumn()->findChildren<ClickablePanel*>()[0], Qt::LeftButton);
    ASSERT_EQ(f.chat->chatMessages().size(), 4u);
    EXPECT_EQ(f.screen->focusWidget(), field) << "after a follow-up";
    waitUntil([&] { return !f.chat->chatBusy(); });
    f.settleFiles();

    f.screen->transcript()->setFocus();
    f.server.enqueue(Reply::streamedTurn({"Third."}));
    f.screen->composer()->setDraft("Typed");
    QTest::mouseClick(f.screen->composer()->sendButton(), Qt::LeftButton);
    ASSERT_EQ(f.chat->chatMessages().size(), 6u);
    EXPECT_EQ(f.screen->focusWidget(), field) << "after the send button";
    waitUntil([&] { return !f.chat->chatBusy(); });
    f.settleFiles();

    const std::string first = f.chat->chat().id;
    f.chat->newChat();
    f.settleFiles();
    QListWidget* list = f.screen->history()->list();
    ASSERT_EQ(list->count(), 1);
    list->setFocus();
    list->setCurrentRow(0);
    ASSERT_TRUE(waitUntil([&] { return f.chat->chat().id == first; }));
    EXPECT_EQ(f.screen->focusWidget(), field) << "after opening a conversation";
}

// Opening a saved conversation from the list, typing a question without sending it and opening
// another leaves the first exactly as it was saved, in its place in the list: nothing unsent
// changes a saved conversation.
TEST(AskScreen, LeavingAnOpenedConversationWithAnUnsentQuestionDoesNotSaveItAgain) {
    AskScreenFixture f;
    const auto [first, second] = f.saveTwoConversations();
    const auto order = [&] {
        std::vector<std::string> ids;
        for (const auto& summary : f.chat->chatList()) ids.push_back(summary.id);
        return ids;
    };
    ASSERT_EQ(order(), (std::vector<std::string>{second, first}));
    const auto fileOf = [&](const std::string& id) {
        std::ifstream in(f.store().directory() / (id + ".json"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string firstSaved = fileOf(first);
    const std::string secondSaved = fileOf(second);

    QListWidget* list = f.screen->history()->list();
    const auto clickRow = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    clickRow(1);
    ASSERT_TRUE(waitUntil([&] { return f.chat->chat().id == first; }));
    QTest::keyClicks(f.screen->composer()->field(), "And the knee?");
    clickRow(0);
    ASSERT_TRUE(waitUntil([&] { return f.chat->chat().id == second; }));
    f.settleFiles();
    EXPECT_EQ(fileOf(first), firstSaved);
    EXPECT_EQ(fileOf(second), secondSaved);
    EXPECT_EQ(order(), (std::vector<std::string>{second, first}));

    // A question that is sent changes it, and it goes to the top.
    f.server.enqueue(Reply::streamedTurn({"Third answer."}));
    f.askAndWait("Third question");
    EXPECT_NE(fileOf(second), secondSaved);
    EXPECT_EQ(order(), (std::vector<std::string>{second, first}));
}

// A row's menu acts on the conversation it was opened on, also when a save lists the
// conversations again while the menu is open and another one then takes that row.
TEST(AskScreen, ARowsMenuDeletesItsOwnConversationWhenTheListChangesMeanwhile) {
    AskScreenFixture f;
    const auto [first, second] = f.saveTwoConversations();
    f.chat->newChat();
    f.chat->chatMessages = {zelt::ChatTranscript::Message("user", "Third question", false)};
    QListWidget* list = f.screen->history()->list();
    ASSERT_EQ(list->count(), 2);  // the second, then the first

    bool deleted = false;
    QTimer::singleShot(0, list, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // The third conversation is saved and goes to the top: the first is now on row 2.
        f.chat->persistChat(true);
        f.settleFiles();
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Delete")) {
                action->trigger();
                deleted = true;
            }
        }
        menu->close();
    });
    const QPoint onFirst = list->visualItemRect(list->item(1)).center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, onFirst, list->viewport()->mapToGlobal(onFirst));
    QApplication::sendEvent(list->viewport(), &request);
    ASSERT_TRUE(deleted);
    f.settleFiles();
    EXPECT_FALSE(f.store().load(first)) << "the conversation the menu was opened on is deleted";
    EXPECT_TRUE(f.store().load(second));
    EXPECT_EQ(f.chat->chatList().size(), 2u);
}

// A right click on another conversation's row while an answer streams: the open conversation
// and its answer are left alone, and the menu renames the row it was opened on.
TEST(AskScreen, ARightClickOnAnotherConversationLeavesTheOpenOneAndItsAnswerAlone) {
    AskScreenFixture f;
    f.screen->resize(1366, 768);
    const auto [first, second] = f.saveTwoConversations();
    Reply streaming = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Half an "}}}, false);
    streaming.ending = Reply::Ending::stall;
    f.server.enqueue(streaming);
    f.chat->sendChat("Third question");
    ASSERT_TRUE(waitUntil([&] { return f.chat->chatMessages().size() == 4 && f.chat->chatMessages()[3].text == "Half an "; }));
    QListWidget* list = f.screen->history()->list();
    ASSERT_EQ(list->count(), 2);  // the second, open, then the first
    ASSERT_EQ(list->currentRow(), 0);

    ASSERT_TRUE(f.chooseInRowMenu(1, QStringLiteral("Rename\u2026")));
    f.settleFiles();
    EXPECT_EQ(list->currentRow(), 0);
    ASSERT_EQ(f.chat->chat().id, second);
    EXPECT_TRUE(f.chat->chatBusy());
    ASSERT_EQ(f.chat->chatMessages().size(), 4u);
    EXPECT_EQ(f.chat->chatMessages()[3].text, "Half an ");
    const auto saved = f.store().load(second);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->messages.size(), 2u) << "the running answer was not saved as cut off";

    QInputDialog* prompt = f.screen->history()->renamePrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->textValue(), QStringLiteral("First question"));
    prompt->setTextValue(QStringLiteral("Knees"));
    QPushButton* rename = nullptr;
    for (QPushButton* button : prompt->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Rename")) rename = button;
    ASSERT_NE(rename, nullptr);
    QTest::mouseClick(rename, Qt::LeftButton);
    f.settleFiles();
    EXPECT_EQ(f.store().load(first)->title, "Knees");
    EXPECT_EQ(f.chat->chat().id, second);
    EXPECT_TRUE(f.chat->chatBusy());
}

// With a new conversation open, the list taking the keyboard focus (a Tab, or the focus coming
// back to it when the menu's prompt closes) makes its first row current: that opens nothing. A
// row the user then selects with the keys does.
TEST(AskScreen, TheListTakingTheFocusOpensNoConversation) {
    AskScreenFixture f;
    const auto [first, second] = f.saveTwoConversations();
    f.chat->newChat();
    const std::string fresh = f.chat->chat().id;
    QListWidget* list = f.screen->history()->list();
    ASSERT_EQ(list->count(), 2);  // the second, then the first
    ASSERT_EQ(list->currentRow(), -1);

    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &focus);
    f.settleFiles();  // a conversation it opened would be read by now
    EXPECT_EQ(f.chat->chat().id, fresh);

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return f.chat->chat().id == first; }));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return f.chat->chat().id == second; }));
}

// The window manager shows the prompt's title with the application's name after it, in its
// title font, beside its buttons: the prompt is wide enough for all of it.
TEST(AskScreen, TheRenamePromptIsWideEnoughForItsWholeTitle) {
    AskScreenFixture f(false);
    f.screen->resize(1366, 768);
    QListWidget* list = f.saveOneConversation();
    ASSERT_EQ(list->count(), 1);
    ASSERT_TRUE(f.chooseInRowMenu(0, QStringLiteral("Rename\u2026")));
    QInputDialog* prompt = f.screen->history()->renamePrompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(waitUntil([&] { return prompt->isVisible(); }));
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Rename Conversation"));
    QFont titleFont = prompt->font();
    titleFont.setBold(true);
    const QString shown = prompt->windowTitle() + QStringLiteral(" \u2014 Zelt");
    constexpr int titleBarButtons = 100;  // three buttons and the margins of a usual title bar
    EXPECT_GE(prompt->width(), QFontMetrics(titleFont).horizontalAdvance(shown) + titleBarButtons);
    prompt->reject();
}

TEST(AskScreen, TheOpenConversationsRowKeepsTheSelectionsTextColourInEitherAppearance) {
    AskScreenFixture f(false);
    QListWidget* list = f.saveOneConversation();
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(list->currentRow(), 0);
    const QList<QLabel*> lines = list->itemWidget(list->item(0))->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 2);  // the title and the grey subtitle
    // A change of appearance recolours every label that has a colour of its own.
    const QPalette before = QApplication::palette();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(look::palette(appearance));
        const QColor ink = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
        for (QLabel* line : lines)
            EXPECT_EQ(line->palette().color(QPalette::WindowText), ink) << line->text().toStdString();
    }
    QApplication::setPalette(before);
}

// A long title is wrapped to two lines and cut, and its row is tall enough for the lines shown:
// a title needing more lines than its label is tall gets cut through at the top and bottom.
TEST(AskScreen, AHistoryRowHoldsItsTitlesLinesAndCutsALongTitle) {
    AskScreenFixture f(false);
    QListWidget* list = f.saveOneConversation();
    ASSERT_EQ(list->count(), 1);
    const std::string id = f.chat->chatList().front().id;

    struct Case {
        std::string title;
        bool cut;
    };
    const Case cases[] = {
        {"Blood tests", false},
        {"How has my LDL cholesterol changed over the years since the statin was started, and what do the "
         "last three reports say about it?",
         true},
    };
    for (const Case& c : cases) {
        f.chat->renameChat(id, c.title);
        f.settleFiles();
        ASSERT_EQ(list->count(), 1);
        QWidget* cell = list->itemWidget(list->item(0));
        ASSERT_NE(cell, nullptr);
        waitUntil([&] { return cell->isVisible() && cell->height() > 0; });
        QLabel* title = cell->findChildren<QLabel*>().front();
        const QString shown = title->text();
        EXPECT_LE(shown.count(QLatin1Char('\n')), 1) << c.title;
        EXPECT_EQ(shown.endsWith(QStringLiteral("\u2026")), c.cut) << shown.toStdString();
        if (!c.cut) {
            EXPECT_EQ(shown.toStdString(), c.title);
        }
        EXPECT_EQ(title->accessibleName().toStdString(), c.title);

        // The label holds every line of its text at its width, and the row holds the label.
        const QRect room = title->contentsRect();
        const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                               Qt::TextWordWrap, shown);
        EXPECT_LE(needed.height(), room.height()) << c.title;
        EXPECT_LE(needed.width(), room.width()) << c.title;
        EXPECT_GE(list->visualItemRect(list->item(0)).height(), cell->sizeHint().height()) << c.title;
        EXPECT_LE(title->geometry().bottom(), cell->contentsRect().bottom()) << c.title;
    }
}

}  // namespace
}  // namespace zeltara::test
