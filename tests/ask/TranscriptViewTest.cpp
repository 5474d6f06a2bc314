#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"
#include "tests/model/ModelHarness.hpp"

namespace zeltara::test {
namespace {

using TranscriptMessage = ChatModel::Message;

// `count` messages, questions and answers in turn, each saying its place; answers of `words`
// words.
std::vector<TranscriptMessage> numberedTranscript(int count, int words) {
    std::vector<TranscriptMessage> messages;
    for (int i = 0; i < count; ++i) {
        std::string text = (i % 2 == 0 ? "Question " : "Answer ") + std::to_string(i);
        for (int w = 0; i % 2 == 1 && w < words; ++w) text += " cholesterol";
        messages.emplace_back(i % 2 == 0 ? "user" : "assistant", text, false);
    }
    return messages;
}

struct TranscriptFixture {
    Harness harness;
    ChatModel chat;
    std::optional<TranscriptView> view;

    explicit TranscriptFixture(QSize size) {
        AppModel& model = harness.startAndSettle();
        MessageContext context;
        context.defaults = &model.defaults();
        context.now = [] { return zelt::calendar::localMidnight(2026, 11, 20).value(); };
        view.emplace(chat, context);
        view->resize(size);
        view->show();
    }

    QScrollBar& bar() { return *view->verticalScrollBar(); }

    // The views shown are those of the messages from the first built to the last, in order.
    void expectViewsInOrder() {
        QApplication::processEvents();
        const std::vector<TranscriptMessage>& messages = chat.chatMessages();
        const std::vector<MessageView*>& views = view->messageViews();
        ASSERT_EQ(view->firstBuilt() + views.size(), messages.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(views[i]->messageID(), messages[view->firstBuilt() + i].id) << "view " << i;
        }
        for (std::size_t i = 1; i < views.size(); ++i) {
            EXPECT_LT(views[i - 1]->y(), views[i]->y()) << "view " << i;
        }
    }
};

// A long conversation opens with views for its newest messages only; scrolling up gives the
// older ones theirs, in order, without moving what is on screen; their text is there to find
// and select; a new message still scrolls to the end.
TEST(TranscriptView, OlderMessagesAreBuiltInOrderAsTheReaderScrollsUpToThem) {
    TranscriptFixture f(QSize(900, 600));
    f.chat.chatMessages = numberedTranscript(90, 40);
    f.view->syncNow();
    QApplication::processEvents();
    EXPECT_EQ(f.view->firstBuilt(), 90 - TranscriptView::batch);
    f.expectViewsInOrder();
    EXPECT_EQ(f.bar().value(), f.bar().maximum());

    for (int round = 0; f.view->firstBuilt() > 0; ++round) {
        ASSERT_LT(round, 5);
        const std::size_t first = f.view->firstBuilt();
        f.bar().setValue(0);
        MessageView* anchor = f.view->messageViews().front();
        const int shownAt = anchor->mapTo(f.view->viewport(), QPoint()).y();
        ASSERT_TRUE(waitUntil([&] { return f.view->firstBuilt() < first; }));
        f.expectViewsInOrder();
        EXPECT_EQ(anchor->mapTo(f.view->viewport(), QPoint()).y(), shownAt) << "round " << round;
    }

    MessageView* oldest = f.view->messageViews()[1];
    EXPECT_EQ(oldest->answerText()->plainText().toStdString(), f.chat.chatMessages()[1].text);
    EXPECT_TRUE(oldest->answerText()->textInteractionFlags() & Qt::TextSelectableByMouse);

    std::vector<TranscriptMessage> longer = f.chat.chatMessages();
    longer.emplace_back("user", "One more", false);
    f.chat.chatMessages = longer;
    f.view->syncNow();
    QApplication::processEvents();
    EXPECT_EQ(f.view->firstBuilt(), 0u);
    f.expectViewsInOrder();
    EXPECT_EQ(f.bar().value(), f.bar().maximum());
}

// Whatever the conversation, its newest messages are shown first, and older ones are added
// until they fill the window: short messages in a tall window take more than one batch.
TEST(TranscriptView, EachConversationOpensAtItsNewestMessagesAndFillsTheWindow) {
    TranscriptFixture f(QSize(900, 600));
    f.chat.chatMessages = numberedTranscript(4, 3);
    f.view->syncNow();
    EXPECT_EQ(f.view->firstBuilt(), 0u);
    f.expectViewsInOrder();

    f.chat.chatMessages = numberedTranscript(50, 40);
    f.view->syncNow();
    EXPECT_EQ(f.view->firstBuilt(), 50 - TranscriptView::batch);
    f.expectViewsInOrder();

    f.chat.chatMessages = std::vector<TranscriptMessage>();
    f.view->syncNow();
    EXPECT_TRUE(f.view->messageViews().empty());

    f.view->resize(900, 2400);
    f.chat.chatMessages = numberedTranscript(200, 0);
    f.view->syncNow();
    ASSERT_TRUE(waitUntil([&] { return f.bar().value() > f.view->viewport()->height(); }));
    QApplication::processEvents();
    EXPECT_LT(f.view->firstBuilt(), 200 - TranscriptView::batch);
    EXPECT_GT(f.view->firstBuilt(), 0u);
    f.expectViewsInOrder();
    EXPECT_EQ(f.bar().value(), f.bar().maximum());
}

// The canvas is as tall as the messages (with its padding), at any width, so the end of the
// conversation, scrolled to, is its last message and not blank space.
TEST(TranscriptView, TheCanvasIsExactlyAsTallAsItsMessages) {
    for (const QSize size : {QSize(700, 600), QSize(1300, 500)}) {
        TranscriptFixture f(size);
        f.chat.chatMessages = numberedTranscript(12, 60);
        f.view->syncNow();
        QApplication::processEvents();
        QWidget* canvas = f.view->widget();
        QWidget* bottom = canvas->findChild<QWidget*>(QStringLiteral("bottom"));
        ASSERT_NE(bottom, nullptr);
        const int markerBottom = bottom->mapTo(canvas, QPoint(0, bottom->height())).y();
        EXPECT_EQ(canvas->height(), markerBottom + 20) << size.width();
        EXPECT_EQ(f.bar().value(), f.bar().maximum()) << size.width();
        // At the end, the marker is at the bottom edge, inside the padding.
        EXPECT_EQ(bottom->mapTo(f.view->viewport(), QPoint(0, bottom->height())).y(), f.view->viewport()->height() - 20);
    }
}

// A question's bubble is as wide as its text, up to the column less 80 points, at every width.
TEST(TranscriptView, AQuestionsBubbleIsAsWideAsItsTextUpToTheColumnLess80) {
    const std::string shortQuestion = "How has my LDL cholesterol changed since 2020?";
    std::string longQuestion;
    for (int i = 0; i < 12; ++i) longQuestion += "What do the last reports say about my kidneys and liver? ";
    for (const int width : {700, 1300}) {
        TranscriptFixture f(QSize(width, 700));
        f.chat.chatMessages = std::vector<TranscriptMessage>{TranscriptMessage("user", shortQuestion, false),
                                                             TranscriptMessage("user", longQuestion, false)};
        f.view->syncNow();
        QApplication::processEvents();
        const std::vector<MessageView*>& views = f.view->messageViews();
        ASSERT_EQ(views.size(), 2u);
        const int column = views[0]->width();
        auto* shortText = views[0]->findChild<QLabel*>();
        auto* longText = views[1]->findChild<QLabel*>();
        ASSERT_TRUE(shortText && longText);
        // The short one is on one line, as wide as its text with the bubble's padding.
        const int advance = shortText->fontMetrics().horizontalAdvance(QString::fromStdString(shortQuestion));
        EXPECT_GE(shortText->width(), advance) << width;
        EXPECT_LE(shortText->parentWidget()->width(), advance + 28 + 4) << width;
        EXPECT_LT(shortText->height(), 2 * shortText->fontMetrics().lineSpacing()) << width;
        // The long one takes the column less 80 points and wraps there.
        EXPECT_EQ(longText->parentWidget()->width(), column - 80) << width;
        EXPECT_EQ(longText->parentWidget()->mapTo(views[1], QPoint(longText->parentWidget()->width(), 0)).x(), column);
    }
}

}  // namespace
}  // namespace zeltara::test
