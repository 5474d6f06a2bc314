#pragma once

#include <QWidget>

#include <string>

class QStackedWidget;

namespace zeltara {

class AppModel;
class ChatModel;
class Composer;
class HistoryColumn;
class StartingScreen;
class TranscriptView;
class VoiceBar;
class VoiceErrorBar;

// The Ask screen: the saved conversations at the left (when wanted and there are any), the
// starting screen or the conversation, the voice error bar, the place of the voice bar and the
// composer. Every way of asking goes through `send`; every link in an answer through
// `openLink`. Main thread only.
class AskScreen final : public QWidget {
    Q_OBJECT
public:
    AskScreen(AppModel& model, ChatModel& chat, QWidget* parent = nullptr);

    // Trims the question and hands it to the conversation, unless it is blank, an answer is
    // being written or another screen is in front; a sent question empties the draft.
    void send(const std::string& text);
    // Opens a document link in the Documents screen and a web or mail address in the system;
    // anything else opens nothing.
    void openLink(const std::string& url);

    Composer* composer() const { return composer_; }
    HistoryColumn* history() const { return history_; }
    TranscriptView* transcript() const { return transcript_; }
    StartingScreen* startingScreen() const { return starting_; }
    VoiceErrorBar* errorBar() const { return errorBar_; }
    // The place the voice bar takes while a voice conversation is on.
    QWidget* voiceBarSlot() const { return voiceSlot_; }
    VoiceBar* voiceBar() const { return voiceBar_; }
    bool historyShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showParts();
    void arrived();
    void showVoiceForPicture();

    AppModel& model_;
    ChatModel& chat_;
    HistoryColumn* history_;
    QWidget* historyDivider_;
    QStackedWidget* pages_;
    StartingScreen* starting_;
    TranscriptView* transcript_;
    VoiceErrorBar* errorBar_;
    QWidget* voiceSlot_;
    VoiceBar* voiceBar_;
    Composer* composer_;
    std::string shownChatID_;  // the conversation the question field was last given to
};

}  // namespace zeltara
