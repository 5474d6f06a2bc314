/*
 * Places cards row by row in a grid whose column count follows its width. The order of cards_
 * alone decides each card's cell, so a new column count only needs the same list placed again.
 */
#include "Zeltara/Dashboard/MetricGrid.hpp"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace zeltara::dashboard {
namespace {

constexpr int minimumColumn = 300;
constexpr int spacing = 12;

// Adding one gap to the width accounts for the last column having none after it: 612 gives 624 /
// 312 = 2 columns, 611 gives 1. Narrower widths still get one.
int columnsFor(int width) { return std::max(1, (width + spacing) / (minimumColumn + spacing)); }

}  // namespace

MetricGrid::MetricGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(spacing);
    columns_ = columnsFor(width());
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 1);
}

void MetricGrid::add(QWidget* card) {
    cards_.push_back(card);
    const int index = static_cast<int>(cards_.size()) - 1;
    grid_->addWidget(card, index / columns_, index % columns_);
}

void MetricGrid::stage(QWidget* card) {
    card->setParent(this);
    // An explicit hide keeps the card out of sight even if the grid itself is shown later.
    card->hide();
    staged_.push_back(card);
}

void MetricGrid::showStaged() {
    const std::vector<QWidget*> old = std::exchange(cards_, {});
    for (QWidget* card : old) grid_->removeWidget(card);
    for (QWidget* card : std::exchange(staged_, {})) {
        add(card);
        card->show();
    }
    // Old cards vanish at once but are destroyed only back in the event loop; pointers to them
    // must not be kept.
    for (QWidget* card : old) {
        card->hide();
        card->deleteLater();
    }
}

void MetricGrid::discardStaged() {
    for (QWidget* card : std::exchange(staged_, {})) delete card;
}

void MetricGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != columns_) relayout(columns);
}

void MetricGrid::relayout(int columns) {
    for (QWidget* card : cards_) grid_->removeWidget(card);
    // Clears the old stretches first; going from 3 columns to 2 would otherwise leave an empty
    // third one claiming width.
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 0);
    columns_ = columns;
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 1);
    for (std::size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], static_cast<int>(i) / columns_, static_cast<int>(i) % columns_);
}

}  // namespace zeltara::dashboard
