#pragma once

// One table of a page's text as a grid of selectable cells, 14 points between columns and 5
// between rows, a rule under the header. The columns take their content's width on one line
// where the table fits; where it does not, the widest columns wrap first (fitColumns), so a
// table is wider than its room only when its longest words are (its minimum size says so,
// and the page then scrolls it sideways). Its height follows its width. Main thread only.

#include <QWidget>

#include <vector>

class QFrame;
class QLabel;

namespace zeltara {

struct PageTextBlock;

class PageTableGrid final : public QWidget {
public:
    explicit PageTableGrid(const PageTextBlock& block, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The columns' widths when the grid is `width` wide.
    std::vector<int> columnWidths(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rows' heights for these column widths.
    std::vector<int> rowHeights(const std::vector<int>& widths) const;
    int heightOf(const std::vector<int>& rowHeights) const;
    int widthOf(const std::vector<int>& columns) const;

    std::vector<std::vector<QLabel*>> rows_;  // the header first, when the table has one
    QFrame* rule_ = nullptr;                  // under the header
    std::vector<int> natural_;                // each column's widest cell on one line
    std::vector<int> least_;                  // each column's longest word
};

}  // namespace zeltara
