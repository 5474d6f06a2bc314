#pragma once

// The rows of the medication timeline on their shared axis: a name column and a chart per
// row, painted only for the rows in view, with the row under the pointer highlighted. A change
// of hover repaints the two rows concerned and nothing else. Main thread only.

#include <QAbstractScrollArea>

#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Clinical/TimelineAxis.hpp"
#include "Zeltara/Clinical/TimelineEntry.hpp"

namespace zeltara::clinical {

class TimelineRowsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    TimelineRowsView(int nameWidth, QWidget* parent = nullptr);

    void setRows(std::vector<TimelineEntry> entries, TimelineDomain domain);
    const std::vector<TimelineEntry>& rows() const { return entries_; }
    const std::optional<std::string>& hovered() const { return hovered_; }
    // The row the keyboard is on, if any; it follows its medication when the rows change.
    std::optional<std::size_t> currentRow() const;
    void setCurrentRow(std::optional<std::size_t> row);
    // Opens a row as a click would.
    void pressRow(std::size_t row);
    // Sets the hovered row as the pointer would (tests and pictures); none clears it.
    void hoverRow(std::optional<std::size_t> row);
    int rowHeight() const;
    QRect rowRect(std::size_t row) const;
    std::optional<std::size_t> rowAt(QPoint position) const;
    // Draws one row into a painter (the benchmark draws rows without a window).
    void paintRow(QPainter& painter, const QRect& rect, const TimelineEntry& entry,
                  const std::vector<TimelineTick>& ticks, bool hovered, bool current = false) const;

signals:
    void hoverChanged();
    void rowClicked(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrollRange();
    void pointerAt(QPoint position);
    std::optional<std::size_t> indexOf(const std::optional<std::string>& id) const;
    void announceCurrent();

    int nameWidth_;
    std::vector<TimelineEntry> entries_;
    TimelineDomain domain_;
    std::optional<std::string> hovered_;
    std::optional<std::string> current_;
};

}  // namespace zeltara::clinical
