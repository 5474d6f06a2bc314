#pragma once

// The trends grid: as many columns of at least 300 points as the width allows, 12 apart,
// re-laid when the width changes. Cards are added one by one to an empty grid; a grid that
// shows cards gets its new ones staged out of sight and shown all in one turn, so it never
// shows fewer, or some twice, on the way. Main thread only.

#include <QWidget>

#include <vector>

class QGridLayout;

namespace zeltara::dashboard {

class MetricGrid final : public QWidget {
public:
    explicit MetricGrid(QWidget* parent = nullptr);

    void add(QWidget* card);
    // Keeps `card` hidden for the next `showStaged`.
    void stage(QWidget* card);
    // Replaces every card by the staged ones, in this turn.
    void showStaged();
    // Deletes the staged cards (a newer set is coming).
    void discardStaged();
    const std::vector<QWidget*>& cards() const { return cards_; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int columns);

    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> cards_;
    std::vector<QWidget*> staged_;
    int columns_ = 0;
};

}  // namespace zeltara::dashboard
