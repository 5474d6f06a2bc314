#pragma once

#include <QScrollArea>

#include <cstddef>
#include <string>
#include <vector>

#include "Zeltara/Ask/MessageView.hpp"

class QTimer;
class QVBoxLayout;

namespace zeltara {

class ChatModel;

// The open conversation in a column at most 900 points wide, scrolled to its end whenever the
// conversation changes. Only the newest messages have views at first; older ones get theirs,
// a batch at a time, as the reader scrolls up to them, so a long conversation opens in the
// time of a short one. Changes are gathered and shown once per frame, so a fast stream costs
// one layout a frame; only the messages that changed are shown again. Main thread only.
class TranscriptView final : public QScrollArea {
    Q_OBJECT
public:
    // Messages given views at a time: when a conversation opens, and each time the reader
    // nears the top of those built.
    static constexpr std::size_t batch = 20;

    TranscriptView(ChatModel& chat, MessageContext context, QWidget* parent = nullptr);

    // The views of the messages from firstBuilt() to the last, in order.
    const std::vector<MessageView*>& messageViews() const { return views_; }
    // The index of the first message that has a view.
    std::size_t firstBuilt() const { return first_; }
    // Shows the conversation as it is now, without waiting for the next frame.
    void syncNow();
    void scrollToBottom();
    // Builds every message again (the documents its chips name changed).
    void rebuildAll();
    // Gives the next batch of older messages their views, keeping what is on screen in place.
    void buildOlder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleSync();
    void clearViews();
    void olderWhenNearTop();
    MessageView* makeView(const zelt::ChatTranscript::Message& message, bool busy, bool isLast, int at);

    ChatModel& chat_;
    MessageContext context_;
    QWidget* column_;
    QVBoxLayout* layout_;
    QWidget* bottom_;
    QTimer* frame_;
    std::vector<std::string> ids_;  // every message's id at the last sync
    std::size_t first_ = 0;
    std::vector<MessageView*> views_;                  // messages first_.. on
    std::vector<zelt::ChatTranscript::Message> shown_;  // what views_ show
    bool busyShown_ = false;
    bool olderQueued_ = false;
    bool followBottom_ = true;  // the view is at the end and stays there as heights settle
};

}  // namespace zeltara
