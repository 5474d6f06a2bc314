#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/Composer.hpp"
#include "Zeltara/Ask/HistoryColumn.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"
#include "tests/ask/AskScreenFixture.hpp"
#include "tests/support/RawListener.hpp"

// How an answer on the Ask screen ends when it does not end whole: the connection breaks off,
// the user stops it, the secure connection cannot be made.

namespace zeltara::test {
namespace {

using zelt::test::FakeModelServer;
using Reply = FakeModelServer::Reply;

// A question typed and sent while the connection to the model service fails: the line in place
// of "Thinking…" says that the next attempt runs once it runs, and an answer whose connection
// breaks after 14 of its words keeps them, marked as cut off, in words of Zelt's own.
TEST(AskScreen, AnAnswerThatTheConnectionBreaksOffKeepsWhatWasShown) {
    AskScreenFixture f;
    std::vector<nlohmann::json> words;
    std::string shown;
    for (int word = 1; word <= 14; ++word) {
        const std::string text = "word" + std::to_string(word) + (word < 14 ? " " : "");
        words.push_back({{"type", "response.output_text.delta"}, {"delta", text}});
        shown += text;
    }
    Reply cut = Reply::events(words, false);
    cut.ending = Reply::Ending::drop;
    f.server.enqueue(Reply::closed());
    f.server.enqueue(Reply::stalled());  // the second attempt is held until released, then fails with a 500
    f.server.enqueue(cut);
    QPlainTextEdit* field = f.screen->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("How are my kidneys?"));
    QTest::mouseClick(f.screen->composer()->sendButton(), Qt::LeftButton);

    ASSERT_TRUE(f.server.waitForRequests(2));
    const auto thinking = [&] {
        f.screen->transcript()->syncNow();
        const auto views = f.screen->transcript()->messageViews();
        return views.size() == 2 ? views[1]->thinkingText().toStdString() : std::string();
    };
    const std::string lost = "The connection to the model service was lost";
    EXPECT_TRUE(waitUntil([&] { return thinking() == lost + "; trying again now (attempt 2 of 6)"; })) << thinking();
    f.server.releaseStalled();

    ASSERT_TRUE(waitUntil([&] { return !f.chat->chatBusy(); }));
    f.screen->transcript()->syncNow();
    const auto views = f.screen->transcript()->messageViews();
    ASSERT_EQ(views.size(), 2u);
    const std::string note = "The answer was cut off here. " + lost + " while the answer was being written.";
    EXPECT_EQ(views[1]->answerText()->plainText().toStdString(), shown + "\n\n" + note);
    EXPECT_EQ(f.chat->chatMessages()[1].text, shown + "\n\n*" + note + "*");
    EXPECT_FALSE(f.chat->chatMessages()[1].isError);
    EXPECT_EQ(f.server.requestCount(), 3u);
    f.settleFiles();
}

// An answer stopped by the user halfway through a list keeps the items shown and says that it
// was stopped there: on the screen, in the saved conversation opened again from the list, and in
// its Markdown export, so that read later it does not pass for the whole list.
TEST(AskScreen, AnAnswerStoppedMidListIsMarkedAsStoppedWhereverItIsReadAgain) {
    AskScreenFixture f;
    Reply half = Reply::events({{{"type", "response.output_text.delta"}, {"delta", "Your medications:\n\n"}},
                                {{"type", "response.output_text.delta"}, {"delta", "1. Ramipril 5 mg\n"}},
                                {{"type", "response.output_text.delta"}, {"delta", "2. Atorvastatin 20 mg"}}},
                               false);
    half.ending = Reply::Ending::stall;
    f.server.enqueue(half);
    QPlainTextEdit* field = f.screen->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("List my medications"));
    QTest::mouseClick(f.screen->composer()->sendButton(), Qt::LeftButton);
    const std::string streamed = "Your medications:\n\n1. Ramipril 5 mg\n2. Atorvastatin 20 mg";
    ASSERT_TRUE(
        waitUntil([&] { return f.chat->chatMessages().size() == 2 && f.chat->chatMessages()[1].text == streamed; }));
    QTest::mouseClick(f.screen->composer()->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !f.chat->chatBusy(); }));
    f.server.releaseStalled();
    f.settleFiles();
    const std::string id = f.chat->chat().id;

    const std::string note = "You stopped the answer here.";
    const auto expectMarked = [&](const char* where) {
        SCOPED_TRACE(where);
        f.screen->transcript()->syncNow();
        const auto views = f.screen->transcript()->messageViews();
        ASSERT_EQ(views.size(), 2u);
        AnswerTextView* text = views[1]->answerText();
        const std::string shown = text->plainText().toStdString();
        EXPECT_TRUE(shown.starts_with("Your medications:")) << shown;
        EXPECT_TRUE(shown.ends_with("Atorvastatin 20 mg\n\n" + note)) << shown;
        const QTextCursor found = text->document()->find(QString::fromStdString(note));
        ASSERT_FALSE(found.isNull());
        EXPECT_TRUE(found.charFormat().fontItalic());
        EXPECT_FALSE(f.chat->chatMessages()[1].isError);
    };
    expectMarked("as stopped");

    const auto saved = f.store().load(id);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->messages.size(), 2u);
    EXPECT_EQ(saved->messages[1].text, streamed + "\n\n*" + note + "*");
    EXPECT_FALSE(saved->messages[1].isError);

    // Opened again from the list after another conversation was started.
    f.chat->newChat();
    f.settleFiles();
    QListWidget* list = f.screen->history()->list();
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(waitUntil([&] { return f.chat->chat().id == id && f.chat->chatMessages().size() == 2; }));
    expectMarked("opened again");

    f.exportTarget = f.harness.dir / "stopped.md";
    f.chat->exportConversation();
    f.settleFiles();
    std::ifstream in(*f.exportTarget, std::ios::binary);
    const std::string markdown(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(markdown.find("**Assistant:**\n\n" + streamed + "\n\n*" + note + "*\n"), std::string::npos) << markdown;
}

// A question typed and sent while the secure connection to the model service fails: the answer
// says why in Zelt's words, never in OpenSSL's. A server that does not speak TLS, or not HTTP,
// is told at once; a handshake reset every time is tried again, as any lost connection is.
// What the libraries said is in the log file alone, never in the activity log on screen.
TEST(AskScreen, ASecureConnectionThatFailsIsToldInOurWords) {
    zelt::test::RawListener resets(zelt::test::RawListener::Script{.reset = true});
    zelt::test::RawListener ssh(zelt::test::RawListener::Script{.greeting = "SSH-2.0-OpenSSH_9.2\r\n"});
    zelt::test::FakeModelServer plain;
    struct Case {
        const char* name;
        std::string baseURL;
        std::string answer;
        std::string libraryWords;  // none for a failure that may pass
    };
    const std::vector<Case> cases = {
        {"plain HTTP at an https address", "https" + plain.baseURL().substr(4),
         "A secure connection to the model service could not be made: the server did not answer in TLS",
         "SSL routines::wrong version number"},
        {"a reset in every handshake", resets.baseURL("https"),
         "The connection to the model service was lost; gave up after 6 attempts", ""},
        {"an SSH server's line", ssh.baseURL(), "The model service answered with something that is not HTTP",
         "HTTP/0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskScreenFixture f(true, c.baseURL);
        EXPECT_EQ(f.typeAndSend(QStringLiteral("How are my kidneys?")), c.answer);
        ASSERT_EQ(f.chat->chatMessages().size(), 2u);
        EXPECT_TRUE(f.chat->chatMessages()[1].isError);
        f.settleFiles();
        if (c.libraryWords.empty()) continue;
        EXPECT_TRUE(logFileHas(f.model(), "Model service (" + c.baseURL + "): "));
        EXPECT_TRUE(logFileHas(f.model(), c.libraryWords));
        EXPECT_FALSE(logHas(f.model(), c.libraryWords));
        EXPECT_FALSE(logHas(f.model(), "Model service ("));
    }
}

}  // namespace
}  // namespace zeltara::test
