/*
 * Builds a scrolling list of ECG recordings in which each row is a flat button that hands its
 * recording to the open callback. The whole list is made in the constructor from the rows given,
 * in their order, and nothing updates it later. New data therefore needs a new pane.
 */
#include "Zeltara/Health/EcgPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Zeltara/Health/EcgRules.hpp"
#include "Zeltara/Health/ListRowsPanel.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::activity {

EcgPane::EcgPane(std::vector<zelt::Row> ecgs, std::function<void(const zelt::Row&)> open, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("ecgPane"));
    QVBoxLayout* column = listColumn(
        *this, QStringLiteral("ECG recordings"), nullptr,
        QStringLiteral("Single-lead recordings from Apple Watch. The classification is Apple's own, as exported by Health."));
    if (ecgs.empty()) {
        column->addWidget(new EmptyStateView("waveform.path.ecg", QStringLiteral("No ECG recordings"), QString()));
    }
    QVBoxLayout* rows = nullptr;
    column->addWidget(rowsPanel(widget(), &rows));
    for (std::size_t i = 0; i < ecgs.size(); ++i) {
        const zelt::Row& row = ecgs[i];
        auto* button = new QPushButton;
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // The button has no text of its own, since its labels sit in a layout inside it, so a
        // screen reader needs this name.
        button->setAccessibleName(qt(recordingAccessibility(row)));
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(10, 8, 10, 8);
        addWhenCells(*line, "waveform.path.ecg", row.string("recorded_at").value_or(""));
        line->addWidget(styledLabel(qt(row.string("classification").value_or("\u2014"))));
        line->addStretch(1);
        line->addWidget(styledLabel(qt(row.string("device").value_or("")), TextStyle::caption, SystemColor::secondaryText));
        auto* chevron = new QLabel;
        chevron->setPixmap(symbols::tinted("chevron.right", 12, look::color(SystemColor::tertiaryText)));
        line->addWidget(chevron);
        // QPushButton works out its size hint from its own text and icon and ignores the layout
        // placed in it, so the row's height has to be set from the layout.
        button->setMinimumHeight(line->sizeHint().height());
        // Both the callback and the row are captured by value because the ecgs argument is gone
        // once the constructor returns, while clicks come later.
        QObject::connect(button, &QPushButton::clicked, button, [open, row] { open(row); });
        rows->addWidget(button);
        if (i + 1 < ecgs.size()) rows->addWidget(divider(nullptr, SystemColor::separator, 1));
    }
    column->addStretch(1);
}

}  // namespace zeltara::activity
