/*
 * Adapts the flow arrangement to Qt's layout protocol. Size queries and placement all go through
 * rows(), which measures the visible items and hands them to flow::arrange, so the height reported
 * for a width matches the rows placed at that width. Margins are taken off before arranging and
 * added back to reported sizes.
 */
#include "Zeltara/Views/FlowLayout.hpp"

#include <QWidget>
#include <cmath>

namespace zeltara {

FlowLayout::FlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and must delete them itself; takeAt returns null once the list is
// empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int FlowLayout::count() const { return static_cast<int>(items_.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }

std::vector<flow::Row> FlowLayout::rows(std::optional<double> width) const {
    // Hidden children take no place, as in the other layouts.
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) visible.push_back(item);
    }
    const auto measure = [&](std::size_t i, std::optional<double> proposed) {
        const QSize ideal = visible[i]->sizeHint();
        if (!proposed) return flow::Size{double(ideal.width()), double(ideal.height())};
        // Rounded down as in setGeometry, so the height is asked for the very width the child will
        // get.
        const int w = static_cast<int>(std::floor(*proposed));
        const int h = visible[i]->hasHeightForWidth() ? visible[i]->heightForWidth(w) : ideal.height();
        return flow::Size{*proposed, double(h)};
    };
    std::vector<flow::Row> out = flow::arrange(visible.size(), measure, width, spacing_, lineSpacing_);
    // Report positions among all children, hidden ones included.
    for (flow::Row& row : out) {
        // With the second of three children hidden, arrange numbers the third 1; here it becomes
        // 2, its place in items_.
        for (flow::Item& item : row.items) item.index = static_cast<std::size_t>(items_.indexOf(visible[item.index]));
    }
    return out;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Margins wider than the layout leave a width of zero, not a negative one.
    const double inner = std::max(0, width - m.left() - m.right());
    return static_cast<int>(std::ceil(flow::sizeThatFits(rows(inner), inner).height)) + m.top() + m.bottom();
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Children can each have a line of their own, so the largest minimum counts, not the sum: 80
    // by 20 and 50 by 30 give 80 by 30.
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FlowLayout::sizeHint() const {
    // The ideal size is everything on a single line; a narrower layout gets its height from
    // heightForWidth.
    const flow::Size size = flow::sizeThatFits(rows(std::nullopt), std::nullopt);
    const QMargins m = contentsMargins();
    return QSize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height))).grownBy(m);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    for (const flow::Row& row : rows(inner.width())) {
        for (const flow::Item& item : row.items) {
            QLayoutItem* child = items_[static_cast<qsizetype>(item.index)];
            const int w = static_cast<int>(std::floor(item.width));
            // The child keeps its own height, not the row's, so shorter children align at the top.
            const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
            child->setGeometry(QRect(inner.left() + static_cast<int>(std::round(item.x)),
                                     inner.top() + static_cast<int>(std::round(row.y)), w, h));
        }
    }
}

}  // namespace zeltara
