#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ZeltCore/agent/ChatTranscript.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zeltara {

class AnswerTextView;
class UserDefaults;

// What a message needs of its screen: the documents (to title citation chips), opening one,
// asking a follow-up question, following a link, and what the charts read.
struct MessageContext {
    std::function<std::optional<DocRow>(const std::string& id)> document;
    std::function<void(const std::string& id, std::optional<std::int64_t> page)> open;
    std::function<void(const std::string& question)> followUp;
    std::function<void(const std::string& url)> link;
    const UserDefaults* defaults = nullptr;
    std::function<zelt::Date()> now;
    // Puts text on the clipboard.
    std::function<void(const QString& text)> copy;
};

// One message of the transcript: a question as a bubble at the right; an answer as a column
// of its steps (folded under one line), its charts, its text, the documents it cites with a
// copy button, and under the last answer its follow-up questions. Main thread only.
class MessageView final : public QWidget {
    Q_OBJECT
public:
    MessageView(const MessageContext& context, QWidget* parent = nullptr);

    // Shows the message; an answer being written (`busy`) grows in place.
    void present(const zelt::ChatTranscript::Message& message, bool busy, bool isLast);

    // What an answer being written waits for, in place of "Thinking…" (none: "Thinking…").
    void setWaitNotice(const std::optional<std::string>& notice);
    QString thinkingText() const;

    const std::string& messageID() const { return message_.id; }
    bool stepsExpanded() const { return showSteps_; }
    void setStepsExpanded(bool expanded);
    // The copy button's confirmation is showing.
    bool copied() const { return copies_ > 0; }
    void copyAnswer();
    // Chips, copy button and follow-ups are shown (for tests and pictures).
    QWidget* sourcesRow() const { return sources_; }
    QWidget* followUpsColumn() const { return followUps_; }
    AnswerTextView* answerText() const { return text_; }
    QString stepsLabelText() const;

private:
    void rebuild();
    void buildQuestion();
    void buildAnswer();
    QWidget* buildSteps();
    QWidget* buildSources();
    QWidget* buildFollowUps();
    void showText();
    void showCopyButton();

    MessageContext context_;
    zelt::ChatTranscript::Message message_;
    bool busy_ = false;
    bool isLast_ = false;
    bool built_ = false;
    bool showSteps_ = false;
    int copies_ = 0;  // confirmations still showing
    QVBoxLayout* layout_;
    QLabel* stepsLabel_ = nullptr;
    QToolButton* stepsToggle_ = nullptr;
    QWidget* stepsList_ = nullptr;
    QWidget* answerRow_ = nullptr;
    AnswerTextView* text_ = nullptr;
    QLabel* bubble_ = nullptr;
    QWidget* sources_ = nullptr;
    QWidget* followUps_ = nullptr;
    QToolButton* copyButton_ = nullptr;
    QLabel* thinking_ = nullptr;
    std::optional<std::string> waitNotice_;
};

}  // namespace zeltara
