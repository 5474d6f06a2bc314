/*
 * Wraps a block in a scroll area that reports the block's own height to the surrounding layout and
 * scrolls it only sideways. The size methods add the scroll bar's height when the block's minimum
 * width exceeds the area's. Resizes that make the bar come or go, and layout requests from the
 * block, call updateGeometry() so that the layout asks for the size again.
 */
#include "Zeltara/Views/SidewaysScrollArea.hpp"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace zeltara {

SidewaysScrollArea::SidewaysScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Fixed in height unless the block's height follows its width; then the page asks for it.
    QSizePolicy policy(QSizePolicy::Expanding, content->hasHeightForWidth() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Layouts ask for heightForWidth() only when the policy says so; this is read once, at
    // construction.
    policy.setHeightForWidth(content->hasHeightForWidth());
    setSizePolicy(policy);
    // The page behind shows through around the block.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // Has to follow setWidget(), which turns the block's background filling on.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool SidewaysScrollArea::scrolls() const {
    return widget() && widget()->minimumSizeHint().width() > width();
}

QSize SidewaysScrollArea::sizeHint() const {
    if (!widget()) return QScrollArea::sizeHint();
    const QSize content = widget()->sizeHint();
    const int bar = scrolls() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {content.width(), content.height() + bar};
}

QSize SidewaysScrollArea::minimumSizeHint() const {
    // Any width: what does not fit scrolls.
    return {0, sizeHint().height()};
}

bool SidewaysScrollArea::hasHeightForWidth() const { return widget() && widget()->hasHeightForWidth(); }

int SidewaysScrollArea::heightForWidth(int width) const {
    if (!hasHeightForWidth()) return QScrollArea::heightForWidth(width);
    const int least = widget()->minimumSizeHint().width();
    // The block is not laid out narrower than its minimum: at width 300 with a minimum of 500, its
    // height is asked for 500 and the bar's height is added.
    const int bar = least > width ? horizontalScrollBar()->sizeHint().height() : 0;
    return widget()->heightForWidth(std::max(width, least)) + bar;
}

void SidewaysScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Acts only when the answer flips, so that ordinary resizes do not set off another layout
    // pass.
    if (scrolls() != scrolled_) {
        scrolled_ = scrolls();
        updateGeometry();  // room for the scroll bar, or none
    }
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // A block whose content changes posts this event; the area's hints follow the block's, so they
    // have to be asked for again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace zeltara
