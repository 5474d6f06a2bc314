#pragma once

#include <QScrollArea>

#include <vector>

#include "Zeltara/Ask/MessageView.hpp"

class QTimer;
class QVBoxLayout;

namespace zeltara {

class ChatModel;

// The open conversation, one message view per message, in a column at most 900 points wide,
// scrolled to its end whenever the conversation changes. Changes are gathered and shown once
// per frame, so a fast stream costs one layout a frame; only the messages that changed are
// shown again. Main thread only.
class TranscriptView final : public QScrollArea {
    Q_OBJECT
public:
    TranscriptView(ChatModel& chat, MessageContext context, QWidget* parent = nullptr);

    const std::vector<MessageView*>& messageViews() const { return views_; }
    // Shows the conversation as it is now, without waiting for the next frame.
    void syncNow();
    void scrollToBottom();
    // Builds every message again (the documents its chips name changed).
    void rebuildAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleSync();

    ChatModel& chat_;
    MessageContext context_;
    QWidget* column_;
    QVBoxLayout* layout_;
    QWidget* bottom_;
    QTimer* frame_;
    std::vector<MessageView*> views_;
    std::vector<zelt::ChatTranscript::Message> shown_;
    bool busyShown_ = false;
};

}  // namespace zeltara
