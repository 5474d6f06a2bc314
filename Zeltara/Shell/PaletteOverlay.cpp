/*
 * Covers the parent widget with a dim layer that carries the command palette. The model's
 * showPalette is the one switch: a click outside the palette only clears it, and the change
 * callback then runs update, which hides the layer.
 */
#include "Zeltara/Shell/PaletteOverlay.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shell/CommandPalette.hpp"

namespace zeltara {

PaletteOverlay::PaletteOverlay(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    palette_ = new CommandPalette(model, this);
    // The overlay is not in a layout, so it watches its parent, which must not be null, to follow
    // its size.
    parent->installEventFilter(this);
    hide();
    model_.showPalette.onChange(this, [this] { update(); });
    update();
}

void PaletteOverlay::update() {
    const bool shown = model_.showPalette();
    // isHidden tells the overlay's own state even while the parent is not yet shown; isVisible
    // would be false then.
    if (shown == !isHidden()) return;
    if (shown) {
        place();
        raise();
        show();
        palette_->reset();
    } else {
        hide();
    }
}

void PaletteOverlay::place() {
    setGeometry(parentWidget()->rect());
    palette_->adjustSize();
    // Centred across and 60 from the top: a palette 600 wide in a width of 1000 starts at 200.
    palette_->move((width() - palette_->width()) / 2, 60);
}

bool PaletteOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void PaletteOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 46));
}

void PaletteOverlay::mousePressEvent(QMouseEvent* event) {
    if (!palette_->geometry().contains(event->position().toPoint())) model_.showPalette = false;
}

}  // namespace zeltara
