/*
 * Builds the parts of a list pane: a scrolling column headed by a title line and an explanation, a
 * rounded panel that stacks rows, and the icon, day and time cells of a row. The layouts are
 * handed back to the caller, who adds the rows, so nothing is kept here between calls. The fixed
 * cell widths line the cells up from row to row although each row has its own layout.
 */
#include "Zeltara/Health/ListRowsPanel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Zeltara/Health/PeriodBounds.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara::activity {

QVBoxLayout* listColumn(QScrollArea& area, const QString& title, QWidget* trailing, const QString& explanation) {
    auto* column = scrollColumn(area, {.margins = {18, 18, 18, 18}, .spacing = 10,
                                       .scroll = {.sideways = Qt::ScrollBarAsNeeded}});
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(title, {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}}), 0,
                      Qt::AlignBaseline);
    if (trailing) header->addWidget(trailing, 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(styledLabel(explanation, {TextStyle::callout, SystemColor::secondaryText, 1, std::nullopt, true, {}}));
    return column;
}

// rows must not be null: it receives the layout, which the returned panel owns. Margins and
// spacing are zero, so rows touch and have to bring their own padding.
QWidget* rowsPanel(QWidget* parent, QVBoxLayout** rows) {
    auto* panel = new RoundedPanel(10, SystemColor::secondaryBackground, parent);
    *rows = new QVBoxLayout(panel);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(0);
    return panel;
}

void addWhenCells(QHBoxLayout& row, const char* symbol, const std::string& stored) {
    auto* icon = new QLabel;
    icon->setPixmap(symbols::tinted(symbol, 16, look::color(SeriesColor::appleHealth)));
    icon->setFixedWidth(24);
    icon->setAlignment(Qt::AlignCenter);
    row.addWidget(icon);
    // The first ten characters are the day part, so a value starting with 2024-03-05 passes just
    // that to Fmt::date. An empty value leaves a blank label that still takes its 100 pixels,
    // which keeps the time cell in line.
    QLabel* day = styledLabel(stored.empty() ? QString() : QString::fromStdString(Fmt::date(stored.substr(0, 10))));
    day->setFont(look::tabularDigits(day->font()));
    day->setFixedWidth(100);
    row.addWidget(day);
    QLabel* time = styledLabel(QString::fromStdString(clockText(stored)), TextStyle::body, SystemColor::secondaryText);
    time->setFont(look::tabularDigits(time->font()));
    time->setFixedWidth(50);
    row.addWidget(time);
}

}  // namespace zeltara::activity
