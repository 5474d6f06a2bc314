#include "Zeltara/Ask/TranscriptView.hpp"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Ask/ChatModel.hpp"

namespace zeltara {
namespace {

using Message = zelt::ChatTranscript::Message;

// Steps are only ever appended, so their count says whether they changed.
bool changed(const Message& a, const Message& b) {
    return a.id != b.id || a.text != b.text || a.steps.size() != b.steps.size() || a.followUps != b.followUps ||
           a.isError != b.isError || a.spoken != b.spoken || a.role != b.role;
}

}  // namespace

TranscriptView::TranscriptView(ChatModel& chat, MessageContext context, QWidget* parent)
    : QScrollArea(parent), chat_(chat), context_(std::move(context)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* canvas = new QWidget(this);
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(20, 20, 20, 20);
    centre->addStretch(1);
    column_ = new QWidget(canvas);
    column_->setMaximumWidth(900);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(column_, 100);
    centre->addStretch(1);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(20);
    bottom_ = new QWidget(column_);
    bottom_->setObjectName(QStringLiteral("bottom"));
    bottom_->setFixedHeight(1);
    layout_->addWidget(bottom_);
    layout_->addStretch(1);
    setWidget(canvas);

    frame_ = new QTimer(this);
    frame_->setSingleShot(true);
    frame_->setInterval(16);
    connect(frame_, &QTimer::timeout, this, [this] { syncNow(); });
    chat_.chatRevision.onChange(this, [this] { scheduleSync(); });
    chat_.chatMessages.onChange(this, [this] { scheduleSync(); });
    chat_.chatBusy.onChange(this, [this] { scheduleSync(); });
    syncNow();
}

void TranscriptView::scheduleSync() {
    if (!frame_->isActive()) frame_->start();
}

void TranscriptView::syncNow() {
    frame_->stop();
    const std::vector<Message>& messages = chat_.chatMessages();
    const bool busy = chat_.chatBusy();

    // Another conversation (or messages taken away): start again.
    bool prefix = shown_.size() <= messages.size();
    for (std::size_t i = 0; prefix && i < shown_.size(); ++i) prefix = shown_[i].id == messages[i].id;
    if (!prefix) {
        for (MessageView* view : views_) view->deleteLater();
        views_.clear();
        shown_.clear();
    }
    const std::size_t last = messages.empty() ? 0 : messages.size() - 1;
    const std::size_t oldLast = shown_.empty() ? 0 : shown_.size() - 1;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const bool isLast = i == last;
        if (i >= views_.size()) {
            auto* view = new MessageView(context_, column_);
            layout_->insertWidget(int(views_.size()), view);
            views_.push_back(view);
            view->present(messages[i], isLast && busy, isLast);
            shown_.push_back(messages[i]);
            continue;
        }
        // The last message's place or the busy state moved: the old and new last ones change.
        const bool edge = (i == oldLast || i == last) && (busy != busyShown_ || oldLast != last);
        if (edge || changed(shown_[i], messages[i])) {
            views_[i]->present(messages[i], isLast && busy, isLast);
            shown_[i] = messages[i];
        }
    }
    busyShown_ = busy;
    scrollToBottom();
}

void TranscriptView::rebuildAll() {
    for (MessageView* view : views_) view->deleteLater();
    views_.clear();
    shown_.clear();
    syncNow();
}

void TranscriptView::scrollToBottom() {
    widget()->layout()->activate();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // The heights of new text settle once the event loop lays them out.
    QTimer::singleShot(0, this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
}

void TranscriptView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    syncNow();
}

}  // namespace zeltara
