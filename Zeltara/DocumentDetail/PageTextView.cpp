#include "Zeltara/DocumentDetail/PageTextView.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/DocumentDetail/PageTableGrid.hpp"
#include "Zeltara/DocumentDetail/PageTextBlocks.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SidewaysScrollArea.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

QWidget* table(const PageTextBlock& block, QWidget* parent) {
    auto* panel = new RoundedPanel(6, SystemColor::secondaryText, 0.06);
    auto* pad = new QVBoxLayout(panel);
    pad->setContentsMargins(10, 8, 10, 8);
    // The columns keep their natural widths at the leading edge while the table fits; a table
    // whose longest words do not fit scrolls sideways in its own block.
    pad->addWidget(new PageTableGrid(block, panel));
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
