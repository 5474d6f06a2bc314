#pragma once

// One category chip of the timeline's filter bar: a capsule button with the category's symbol
// (a check mark while on), its title and its number of entries in equal-width digits; filled
// with the category's colour while on. Main thread only.

#include <QAbstractButton>

#include <cstddef>

#include "Zeltara/Timeline/TimelineCategory.hpp"

namespace zeltara::timeline {

class CategoryChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CategoryChip(TimelineCategory category, QWidget* parent = nullptr);

    TimelineCategory category() const { return category_; }
    void setState(bool on, std::size_t count);
    std::size_t count() const { return count_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The category's title as drawn: the button's text has its "&" doubled.
    QString shownTitle() const;
    TimelineCategory category_;
    std::size_t count_ = 0;
};

}  // namespace zeltara::timeline
