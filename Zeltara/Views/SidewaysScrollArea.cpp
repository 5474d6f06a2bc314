#include "Zeltara/Views/SidewaysScrollArea.hpp"

#include <QEvent>
#include <QScrollBar>

namespace zeltara {

SidewaysScrollArea::SidewaysScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The page behind shows through around the block.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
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

void SidewaysScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (scrolls() != scrolled_) {
        scrolled_ = scrolls();
        updateGeometry();  // room for the scroll bar, or none
    }
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace zeltara
