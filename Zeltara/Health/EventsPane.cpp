/*
 * Builds a scrolling list of the heart notifications that fall in the chosen period. The
 * constructor filters the events by the period's bounds first, since the count header, the empty
 * state and the rows all depend on the kept ones. The pane holds no link to the period setting, so
 * a change of period needs a new pane built from the full list.
 */
#include "Zeltara/Health/EventsPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Health/HeartEvents.hpp"
#include "Zeltara/Health/ListRowsPanel.hpp"
#include "Zeltara/Health/Workouts.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::activity {

EventsPane::EventsPane(const std::vector<zelt::Row>& events, TimeRange period, const PeriodContext& context,
                       QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("eventsPane"));
    const std::vector<zelt::Row> kept = keptEvents(events, boundsOf(period, context));
    // Receives both the kept and the total number, so the header can relate the period to the
    // whole list.
    QLabel* counts = styledLabel(qt(countHeader(kept.size(), events.size(), period.phrase(context))), TextStyle::body,
                                 SystemColor::secondaryText);
    QVBoxLayout* column = listColumn(*this, QStringLiteral("Heart notifications"), counts,
                                     QStringLiteral("Notifications recorded by Apple Watch (high or low heart rate, "
                                                    "irregular rhythm, low cardio fitness), as exported by Health."));
    if (kept.empty()) {
        column->addWidget(new EmptyStateView("heart.circle", QStringLiteral("None in this period"),
                                             QStringLiteral("Choose a longer period in the toolbar.")));
    } else {
        QVBoxLayout* rows = nullptr;
        column->addWidget(rowsPanel(widget(), &rows));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const zelt::Row& event = kept[i];
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(10, 7, 10, 7);
            addWhenCells(*line, "heart.circle", event.string("start_at").value_or(""));
            line->addWidget(styledLabel(qt(event.string("name").value_or(""))));
            // An event without a value text gets no label at all, which avoids an empty cell and
            // its spacing in the row.
            if (const std::string value = eventValueText(event); !value.empty()) {
                QLabel* label = styledLabel(qt(value), TextStyle::body, SystemColor::secondaryText);
                // Starts from the label's own font, so the text style chosen above is kept and the
                // digits alone change.
                label->setFont(look::tabularDigits(label->font()));
                line->addWidget(label);
            }
            line->addStretch(1);
            line->addWidget(styledLabel(qt(event.string("source").value_or("")), TextStyle::caption, SystemColor::secondaryText));
            // One element for assistive technologies: the row's texts together.
            QStringList texts;
            // Has to run after the last label is added: the layout makes each one a child of the
            // row at once, and a label added later would be missing from the name. Labels without
            // text, such as that of a null source, are skipped so that no stray commas appear.
            for (const QLabel* label : row->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) texts << label->text();
            }
            row->setAccessibleName(texts.join(QStringLiteral(", ")));
            rows->addWidget(row);
            // Dividers go between rows and not after the last: three events get two.
            if (i + 1 < kept.size()) rows->addWidget(divider(nullptr, SystemColor::separator, 1));
        }
    }
    column->addStretch(1);
}

}  // namespace zeltara::activity
