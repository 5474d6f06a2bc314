#include "Zeltara/Ask/TranscriptView.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"

namespace zeltara {
namespace {

using Message = zelt::ChatTranscript::Message;

// The transcript's canvas. The scroll area gives it the height its layout needs at the
// viewport's width; the size hint it also asks for would lay the answers out at another width
// (the one the hint's width leaves the column) on every change, so it is only the minimum.
// Nor has it a minimum height: the layout's would be the messages' heights at their narrowest,
// far taller than at the viewport's width, and the canvas would reach that far below the last
// message.
class TranscriptCanvas final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// Steps are only ever appended, so their count says whether they changed.
bool messageChanged(const Message& a, const Message& b) {
    return a.id != b.id || a.text != b.text || a.steps.size() != b.steps.size() || a.followUps != b.followUps ||
           a.isError != b.isError || a.spoken != b.spoken || a.role != b.role;
}

}  // namespace

TranscriptView::TranscriptView(ChatModel& chat, MessageContext context, QWidget* parent)
    : QScrollArea(parent), chat_(chat), context_(std::move(context)) {
    scrollVertically(*this, {.bar = Qt::ScrollBarAlwaysOn});

    auto* canvas = new TranscriptCanvas(this);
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
    chat_.waitNotice.onChange(this, [this] {
        if (!views_.empty()) views_.back()->setWaitNotice(chat_.waitNotice());
    });
    // At the end, the view stays there while the heights of new text settle over the next
    // turns of the event loop; scrolled up, it stays where the reader put it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        followBottom_ = value == verticalScrollBar()->maximum();
        olderWhenNearTop();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (followBottom_) verticalScrollBar()->setValue(maximum);
        olderWhenNearTop();
    });
    syncNow();
}

void TranscriptView::scheduleSync() {
    if (!frame_->isActive()) frame_->start();
}

MessageView* TranscriptView::makeView(const Message& message, bool busy, bool isLast, int at) {
    auto* view = new MessageView(context_, column_);
    if (busy) view->setWaitNotice(chat_.waitNotice());
    view->present(message, busy, isLast);
    layout_->insertWidget(at, view);
    // Shown now rather than on the next turn of the event loop, so the layout counts it at once.
    view->show();
    return view;
}

void TranscriptView::clearViews() {
    for (MessageView* view : views_) {
        view->hide();
        view->deleteLater();
    }
    views_.clear();
    shown_.clear();
    ids_.clear();
    first_ = 0;
}

void TranscriptView::syncNow() {
    frame_->stop();
    const std::vector<Message>& messages = chat_.chatMessages();
    const bool busy = chat_.chatBusy();

    // Another conversation (or messages taken away): start again.
    bool prefix = ids_.size() <= messages.size();
    for (std::size_t i = 0; prefix && i < ids_.size(); ++i) prefix = ids_[i] == messages[i].id;
    if (!prefix) clearViews();
    // A conversation shown from nothing: only its newest messages get views.
    if (ids_.empty()) first_ = messages.size() > batch ? messages.size() - batch : 0;

    const std::size_t last = messages.empty() ? 0 : messages.size() - 1;
    const std::size_t oldLast = ids_.empty() ? 0 : ids_.size() - 1;
    for (std::size_t i = first_; i < messages.size(); ++i) {
        const bool isLast = i == last;
        const std::size_t at = i - first_;
        if (at >= views_.size()) {
            views_.push_back(makeView(messages[i], isLast && busy, isLast, int(at)));
            shown_.push_back(messages[i]);
            continue;
        }
        // The last message's place or the busy state moved: the old and new last ones change.
        const bool edge = (i == oldLast || i == last) && (busy != busyShown_ || oldLast != last);
        if (edge || messageChanged(shown_[at], messages[i])) {
            views_[at]->present(messages[i], isLast && busy, isLast);
            shown_[at] = messages[i];
        }
    }
    for (std::size_t i = ids_.size(); i < messages.size(); ++i) ids_.push_back(messages[i].id);
    busyShown_ = busy;
    scrollToBottom();
    // Views that do not fill the window yet move no scroll bar: older ones are added anyway.
    olderWhenNearTop();
}

void TranscriptView::rebuildAll() {
    clearViews();
    syncNow();
}

void TranscriptView::olderWhenNearTop() {
    if (olderQueued_ || first_ == 0 || verticalScrollBar()->value() > viewport()->height()) return;
    // Built on the next turn: this runs inside the scroll bar's and the layout's own work.
    olderQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        olderQueued_ = false;
        // A change still to be shown scrolls to the end anyway.
        if (frame_->isActive() || verticalScrollBar()->value() > viewport()->height()) return;
        buildOlder();
    });
}

void TranscriptView::buildOlder() {
    const std::vector<Message>& messages = chat_.chatMessages();
    if (first_ == 0 || ids_.size() > messages.size() || ids_[first_ - 1] != messages[first_ - 1].id) return;
    // What is on screen stays where it is: the first view built so far keeps its place in the
    // viewport while the older ones go in above it.
    QWidget* anchor = views_.empty() ? bottom_ : views_.front();
    const int before = anchor->mapTo(widget(), QPoint()).y() - verticalScrollBar()->value();

    const std::size_t from = first_ > batch ? first_ - batch : 0;
    std::vector<MessageView*> made;
    for (std::size_t i = from; i < first_; ++i) made.push_back(makeView(messages[i], false, false, int(i - from)));
    views_.insert(views_.begin(), made.begin(), made.end());
    shown_.insert(shown_.begin(), messages.begin() + std::ptrdiff_t(from), messages.begin() + std::ptrdiff_t(first_));
    first_ = from;

    // The column, the canvas and then the scroll area take their new sizes now, not on a later
    // turn, so the scroll bar can be set before anything is drawn.
    QCoreApplication::sendPostedEvents(column_, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(widget(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
    verticalScrollBar()->setValue(anchor->mapTo(widget(), QPoint()).y() - before);
    olderWhenNearTop();
}

void TranscriptView::scrollToBottom() {
    widget()->layout()->activate();
    followBottom_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TranscriptView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    syncNow();
}

}  // namespace zeltara
