#include "Zeltara/DocumentDetail/PageTextView.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/DocumentDetail/PageTextBlocks.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SidewaysScrollArea.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

QLabel* cell(const std::string& text, bool semibold, bool dimmed, QWidget* parent) {
    QLabel* result = selectable(styledLabel(QString::fromStdString(text), TextStyle::body,
                                            dimmed ? std::optional(SystemColor::secondaryText) : std::nullopt, parent),
                                false);
    if (semibold) {
        QFont font = result->font();
        font.setWeight(QFont::DemiBold);
        result->setFont(font);
    }
    return result;
}

QWidget* table(const PageTextBlock& block, QWidget* parent) {
    auto* panel = new RoundedPanel(6, SystemColor::secondaryText, 0.06);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(5);
    const int width = block.header ? static_cast<int>(block.header->size())
                                   : (block.rows.empty() ? 0 : static_cast<int>(block.rows.front().size()));
    int line = 0;
    if (block.header) {
        for (int column = 0; column < width; ++column) grid->addWidget(cell((*block.header)[column], true, false, panel), line, column);
        ++line;
        // The rule spans the grid without asking for width of its own.
        auto* rule = new QFrame(panel);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Plain);
        rule->setMinimumWidth(0);
        rule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        grid->addWidget(rule, line++, 0, 1, width);
    }
    for (const auto& row : block.rows) {
        for (int column = 0; column < width; ++column)
            grid->addWidget(cell(row[column], false, !block.header && column == 0, panel), line, column);
        ++line;
    }
    // The columns keep their natural widths at the leading edge; the panel takes the rest,
    // and a table wider than the column scrolls sideways in its own block.
    grid->setColumnStretch(width, 1);
    return new SidewaysScrollArea(panel, parent);
}

// Prose wraps within the column; a word longer than the column never widens it.
QLabel* prose(const std::string& text, QWidget* parent) {
    QLabel* label = selectable(styledLabel(QString::fromStdString(text), TextStyle::body, std::nullopt, parent));
    label->setMinimumWidth(1);
    return label;
}

}  // namespace

PageTextView::PageTextView(std::string_view text, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const PageTextBlock& block : pagetext::blocks(text)) {
        if (block.kind == PageTextBlock::Kind::table) {
            column->addWidget(table(block, this));
        } else {
            column->addWidget(prose(block.text, this));
        }
    }
}

}  // namespace zeltara
