#include "Zeltara/Views/FocusPlace.hpp"

#include <QAbstractButton>
#include <QApplication>

#include <vector>

namespace zeltara {
namespace {

// Whether a widget of the part shows with it: a widget just added to a shown layout is shown
// on the next turn of the event loop, so only one hidden on purpose (or inside one) is left out.
bool showsWith(const QWidget& part, const QWidget* widget) {
    for (; widget && widget != &part; widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
    }
    return widget == &part;
}

// The part's widgets that Tab reaches, in the tab order.
std::vector<QWidget*> tabStops(QWidget& part) {
    std::vector<QWidget*> stops;
    for (QWidget* widget = part.nextInFocusChain(); widget && widget != &part; widget = widget->nextInFocusChain()) {
        if (!part.isAncestorOf(widget)) continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && showsWith(part, widget))
            stops.push_back(widget);
    }
    return stops;
}

QString focusText(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
        return button->text();
    return widget.accessibleName();
}

}  // namespace

FocusPlace::FocusPlace(QWidget& part) : part_(&part) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !part.isAncestorOf(focused)) return;
    const std::vector<QWidget*> stops = tabStops(part);
    int place = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] == focused) place = int(i);
    }
    mark_ = Mark{QString::fromUtf8(focused->metaObject()->className()), focusText(*focused), place};
    part.setFocus(Qt::OtherFocusReason);
}

void FocusPlace::restore() {
    if (!mark_ || !part_ || !part_->hasFocus()) return;
    const std::vector<QWidget*> stops = tabStops(*part_);
    if (stops.empty()) return;
    QWidget* chosen = nullptr;
    for (QWidget* stop : stops) {
        if (QString::fromUtf8(stop->metaObject()->className()) == mark_->kind && focusText(*stop) == mark_->text) {
            chosen = stop;
            break;
        }
    }
    if (!chosen) chosen = stops[std::size_t(std::min<int>(mark_->place, int(stops.size()) - 1))];
    chosen->setFocus(Qt::OtherFocusReason);
    mark_.reset();
}

}  // namespace zeltara
