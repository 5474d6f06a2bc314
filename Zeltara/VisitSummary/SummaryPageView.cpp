/*
 * Keeps one finished page drawing and shows it as a fixed-size widget with a shadowed paper inside
 * an even margin. setPage takes the drawing over and derives the widget's size from it before
 * asking for a repaint. Until then the size hint and element rectangles are empty and nothing is
 * painted. Painting and elementRect start from the same padding, so the rectangles given out match
 * what is on screen.
 */
#include "Zeltara/VisitSummary/SummaryPageView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Zeltara/VisitSummary/SummaryPageAccessible.hpp"

namespace zeltara::visitsummary {
namespace {
constexpr int padding = 24;
constexpr int shadowRadius = 8;
}  // namespace

SummaryPageView::SummaryPageView(QWidget* parent) : QWidget(parent) {
    installSummaryPageAccessibility();
    setAccessibleName(QStringLiteral("Health summary"));
}

QRect SummaryPageView::elementRect(std::size_t index) const {
    if (!page_ || index >= page_->elements.size()) return {};
    const QRectF rect = page_->elements[index].rect;
    // Element rectangles are kept unscaled: at scale 0.5 an x of 100 lands at 24 + 50 = 74.
    const double scale = page_->scale;
    return QRectF(padding + rect.x() * scale, padding + rect.y() * scale, rect.width() * scale, rect.height() * scale)
        .toAlignedRect();
}

void SummaryPageView::setPage(PageDrawing page) {
    page_ = std::move(page);
    setFixedSize(sizeHint());
    update();
}

QSize SummaryPageView::sizeHint() const {
    if (!page_) return {};
    return {static_cast<int>(std::ceil(page_->width)) + 2 * padding,
            static_cast<int>(std::ceil(page_->height)) + 2 * padding};
}

void SummaryPageView::paintEvent(QPaintEvent*) {
    if (!page_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paper(padding, padding, page_->width, page_->height);
    // Black at 30 % fading out over the radius, two points down.
    for (int step = shadowRadius; step >= 1; --step) {
        QPainterPath path;
        path.addRoundedRect(paper.translated(0, 2).adjusted(-step, -step, step, step), step, step);
        painter.fillPath(path, QColor(0, 0, 0, static_cast<int>(0.3 * 255 / shadowRadius / 2)));
    }
    // From here on the drawing's own origin is the paper's corner.
    painter.translate(paper.topLeft());
    page_->paint(painter);
}

}  // namespace zeltara::visitsummary
