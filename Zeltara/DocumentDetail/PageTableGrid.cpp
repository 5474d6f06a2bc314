/*
 * Lays out a table's cells by hand, without a QLayout. The constructor makes the labels and
 * measures two widths per column, natural_ and least_, which stay fixed afterwards. Size hints and
 * resizeEvent both go through columnWidths and then rowHeights, so the height promised to the
 * parent layout is the height the cells really take. Spacing is added in widthOf and heightOf and
 * must match the steps in resizeEvent.
 */
#include "Zeltara/DocumentDetail/PageTableGrid.hpp"

#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <numeric>

#include "Zeltara/DocumentDetail/ColumnFit.hpp"
#include "Zeltara/DocumentDetail/PageTextBlocks.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

constexpr int columnSpacing = 14;
constexpr int rowSpacing = 5;

QLabel* tableCell(const std::string& text, bool semibold, bool dimmed, QWidget* parent) {
    QLabel* result = selectable(styledLabel(QString::fromStdString(text), TextStyle::body,
                                            dimmed ? std::optional(SystemColor::secondaryText) : std::nullopt, parent));
    if (semibold) {
        QFont font = result->font();
        font.setWeight(QFont::DemiBold);
        result->setFont(font);
    }
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return result;
}

}  // namespace

PageTableGrid::PageTableGrid(const PageTextBlock& block, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageTable"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and wrapped rows would not
    // get their extra height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The column count comes from the header or else the first row, and each row is then indexed
    // up to it. Rows must therefore have at least that many cells, which parseTable ensures by
    // padding.
    const std::size_t columns = block.header ? block.header->size() : (block.rows.empty() ? 0 : block.rows.front().size());
    if (block.header) {
        rows_.emplace_back();
        for (std::size_t column = 0; column < columns; ++column) {
            rows_.back().push_back(tableCell((*block.header)[column], true, false, this));
        }
        // The rule spans the grid and widens no column.
        rule_ = new QFrame(this);
        rule_->setFrameShape(QFrame::HLine);
        rule_->setFrameShadow(QFrame::Plain);
    }
    for (const auto& row : block.rows) {
        rows_.emplace_back();
        for (std::size_t column = 0; column < columns; ++column) {
            // Only a table without a header dims its first column.
            rows_.back().push_back(tableCell(row[column], false, !block.header && column == 0, this));
        }
    }
    // Measured after all cells exist, with each cell's own font, so the semibold header counts at
    // its real width.
    natural_.assign(columns, 0);
    least_.assign(columns, 0);
    for (const auto& row : rows_) {
        for (std::size_t column = 0; column < columns; ++column) {
            const QLabel& cell = *row[column];
            natural_[column] = std::max(natural_[column], look::textWidth(cell.font(), cell.text()));
            least_[column] = std::max(least_[column], cell.minimumSizeHint().width());
        }
    }
}

std::vector<int> PageTableGrid::columnWidths(int width) const {
    // The gaps are not the columns' to share: three columns in 300 leave 300 - 28 = 272 for
    // fitColumns.
    const int spacing = natural_.empty() ? 0 : columnSpacing * static_cast<int>(natural_.size() - 1);
    return fitColumns(natural_, least_, width - spacing);
}

int PageTableGrid::widthOf(const std::vector<int>& columns) const {
    if (columns.empty()) return 0;
    return std::accumulate(columns.begin(), columns.end(), 0) + columnSpacing * static_cast<int>(columns.size() - 1);
}

std::vector<int> PageTableGrid::rowHeights(const std::vector<int>& widths) const {
    std::vector<int> heights;
    heights.reserve(rows_.size());
    for (const auto& row : rows_) {
        int height = 0;
        for (std::size_t column = 0; column < row.size(); ++column) {
            // Qt labels answer -1 when their height does not depend on the width; the size hint
            // then stands in. The width is kept at 1 or more.
            const int wrapped = row[column]->heightForWidth(std::max(1, widths[column]));
            height = std::max(height, wrapped >= 0 ? wrapped : row[column]->sizeHint().height());
        }
        heights.push_back(height);
    }
    return heights;
}

int PageTableGrid::heightOf(const std::vector<int>& rowHeights) const {
    if (rowHeights.empty()) return 0;
    int height = std::accumulate(rowHeights.begin(), rowHeights.end(), 0) + rowSpacing * static_cast<int>(rowHeights.size() - 1);
    // Three rows of 20 under a rule make 60 + 10 + 6 = 76. A header alone makes 26, since the gap
    // above the rule then takes the place of the one below.
    if (rule_) height += 1 + rowSpacing;  // the rule and the space below it
    return height;
}

int PageTableGrid::heightForWidth(int width) const { return heightOf(rowHeights(columnWidths(width))); }

QSize PageTableGrid::sizeHint() const {
    const int width = widthOf(natural_);
    return {width, heightForWidth(width)};
}

QSize PageTableGrid::minimumSizeHint() const {
    // The narrowest width gives the most wrapping, so this height can exceed the one in sizeHint.
    const int width = widthOf(least_);
    return {width, heightForWidth(width)};
}

void PageTableGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const std::vector<int> widths = columnWidths(width());
    const std::vector<int> heights = rowHeights(widths);
    int y = 0;
    for (std::size_t line = 0; line < rows_.size(); ++line) {
        int x = 0;
        for (std::size_t column = 0; column < rows_[line].size(); ++column) {
            // Cells in a line share the height of the tallest; their top alignment keeps the texts
            // level.
            rows_[line][column]->setGeometry(x, y, widths[column], heights[line]);
            x += widths[column] + columnSpacing;
        }
        y += heights[line] + rowSpacing;
        if (line == 0 && rule_) {
            // With a first row of 20 the rule lies at y 25 and the next row starts at 31. The rule
            // takes the wider of grid and columns.
            rule_->setGeometry(0, y, std::max(width(), widthOf(widths)), 1);
            y += 1 + rowSpacing;
        }
    }
}

}  // namespace zeltara
