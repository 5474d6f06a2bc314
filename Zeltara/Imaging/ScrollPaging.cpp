#include "Zeltara/Imaging/ScrollPaging.hpp"

#include <QWheelEvent>

namespace zeltara {

ScrollPaging::ScrollPaging(std::function<bool()> active, std::function<void(double, bool, bool)> scrolled,
                           QObject* parent)
    : QObject(parent), active_(std::move(active)), scrolled_(std::move(scrolled)) {}

bool ScrollPaging::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !active_()) return QObject::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Trackpads give pixel deltas; a wheel notch is 120 eighths of a degree, one line of scrolling.
    const bool precise = !wheel->pixelDelta().isNull();
    const double delta = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
    scrolled_(delta, precise, wheel->modifiers() & Qt::ControlModifier);
    event->accept();
    return true;
}

}  // namespace zeltara
