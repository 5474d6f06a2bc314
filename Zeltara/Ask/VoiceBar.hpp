#pragma once

#include "Zeltara/Views/RoundedPanel.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zeltara {

class AppModel;
class ChatModel;
class HoldToTalkButton;
class LevelMeter;
class VoiceIndicator;

// The strip over the composer while a voice conversation is on: what the conversation is
// doing, the microphone indicator, the two level meters, the hold-to-talk button (with
// push-to-talk), the mute switch, the end button (Escape) and where the audio goes. It keeps
// no state: it shows the conversation's fields and acts only through the conversation.
// Main thread only.
class VoiceBar final : public RoundedPanel {
    Q_OBJECT
public:
    VoiceBar(AppModel& model, ChatModel& chat, QWidget* parent = nullptr);

    QString stateText() const;
    QString privacyText() const;
    LevelMeter* inputMeter() const { return you_; }
    LevelMeter* outputMeter() const { return assistant_; }
    VoiceIndicator* indicator() const { return indicator_; }
    HoldToTalkButton* talkButton() const { return talk_; }
    QToolButton* muteButton() const { return mute_; }
    QPushButton* endButton() const { return end_; }
    bool spinnerShown() const;

private:
    void refresh();
    void showLevels();

    AppModel& model_;
    ChatModel& chat_;
    VoiceIndicator* indicator_;
    QLabel* state_;
    LevelMeter* you_;
    LevelMeter* assistant_;
    QProgressBar* spinner_;
    HoldToTalkButton* talk_;
    QToolButton* mute_;
    QPushButton* end_;
    QLabel* privacy_;
};

}  // namespace zeltara
