/*
 * Drives the Ask screen through its own widgets, so tests take the paths a user's clicks and keys
 * take. The constructor shows the screen on the inherited chat. The helpers then act on the
 * history, composer or transcript and wait for the chat to go idle before reading results, while
 * replies come from the fake server's queue, filled before each question.
 */
#include "tests/ask/AskScreenFixture.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/ClickablePanel.hpp"
#include "Zeltara/Ask/Composer.hpp"
#include "Zeltara/Ask/HistoryColumn.hpp"
#include "Zeltara/Ask/StartingScreen.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"

namespace zeltara::test {

using Reply = zelt::test::FakeModelServer::Reply;

AskScreenFixture::AskScreenFixture(bool withKey, std::string baseURL)
    : ChatFixture({}, withKey, {}, std::move(baseURL)) {
    // Set first because the screen sends nothing while another sidebar item is selected.
    model().selection = SidebarItem::ask;
    screen = std::make_unique<AskScreen>(model(), *chat);
    screen->resize(1100, 760);
    screen->show();
}

QListWidget* AskScreenFixture::saveOneConversation() {
    // The last of the eight suggestions.
    screen->startingScreen()->suggestionButtons()[7]->click();
    waitUntil([&] { return !chat->chatBusy(); });
    chat->persistChat(true);
    settleFiles();
    return screen->history()->list();
}

std::pair<std::string, std::string> AskScreenFixture::saveTwoConversations() {
    server.enqueue(Reply::streamedTurn({"First answer."}));
    askAndWait("First question");
    // Copied before newChat() puts another conversation, with another id, in its place.
    std::string first = chat->chat().id;
    chat->newChat();
    server.enqueue(Reply::streamedTurn({"Second answer."}));
    askAndWait("Second question");
    return {std::move(first), chat->chat().id};
}

std::string AskScreenFixture::typeAndSend(const QString& question) {
    QPlainTextEdit* field = screen->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, question);
    QTest::mouseClick(screen->composer()->sendButton(), Qt::LeftButton);
    // Two messages are the question and its answer, so this helper needs an empty conversation: on
    // one already holding two, the count would reach four and the wait would fail.
    EXPECT_TRUE(waitUntil([&] { return chat->chatMessages().size() == 2 && !chat->chatBusy(); }));
    screen->transcript()->syncNow();
    const auto views = screen->transcript()->messageViews();
    return views.size() == 2 ? views[1]->answerText()->plainText().toStdString() : std::string();
}

bool AskScreenFixture::chooseInRowMenu(int row, const QString& action) {
    QListWidget* list = screen->history()->list();
    bool chosen = false;
    // Queued before the menu is requested, because sendEvent below returns only after the menu
    // closes; the callback runs while it is open.
    QTimer::singleShot(0, list, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* item : menu->actions()) {
            // The whole text must match, including the ellipsis in "Rename…".
            if (item->text() == action) {
                item->trigger();
                chosen = true;
            }
        }
        // trigger() does not close the menu, and it must also close when nothing matched.
        menu->close();
    });
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &request);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    return chosen;
}

}  // namespace zeltara::test
