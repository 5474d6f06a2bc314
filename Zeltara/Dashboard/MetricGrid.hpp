#pragma once

// The trends grid: as many columns of at least 300 points as the width allows, 12 apart,
// re-laid when the width changes. Main thread only.

#include <QWidget>

#include <vector>

class QGridLayout;

namespace zeltara::dashboard {

class MetricGrid final : public QWidget {
public:
    explicit MetricGrid(QWidget* parent = nullptr);

    void add(QWidget* card);
    const std::vector<QWidget*>& cards() const { return cards_; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int columns);

    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> cards_;
    int columns_ = 0;
};

}  // namespace zeltara::dashboard
