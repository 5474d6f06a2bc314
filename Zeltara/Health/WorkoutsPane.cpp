/*
 * Builds a pane of workouts for one period: a header with a count, a heart rate chart when there
 * is data for it, and a sortable table. The constructor filters the full list into kept_, and
 * everything shown is made from that. A click on a column header goes through sortBy, which makes
 * kept_ again and refills the table; a resize refills it only when the width class changes. The
 * pane has no way to change its period, so the header and the chart stay as first built.
 */
#include "Zeltara/Health/WorkoutsPane.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SortArrows.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::activity {
namespace {

// Says which columns start in ascending order on their first click; the others start in descending
// order.
bool isText(WorkoutColumn column) {
    return column == WorkoutColumn::date || column == WorkoutColumn::activity || column == WorkoutColumn::source;
}

}  // namespace

WorkoutsPane::WorkoutsPane(std::vector<Workout> workouts, TimeRange period, const PeriodContext& context, QWidget* parent)
    : QWidget(parent), workouts_(std::move(workouts)), bounds_(boundsOf(period, context)) {
    setObjectName(QStringLiteral("workoutsPane"));
    // Has to come before the header, the empty check and the chart, which all read kept_.
    kept_ = keptWorkouts(workouts_, bounds_, sort_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(QStringLiteral("Workouts"), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}}),
                      0, Qt::AlignBaseline);
    header->addWidget(styledLabel(qt(countHeader(kept_.size(), workouts_.size(), period.phrase(context))), TextStyle::body,
                                  SystemColor::secondaryText),
                      0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);

    if (kept_.empty()) {
        column->addWidget(new EmptyStateView("figure.walk", QStringLiteral("No workouts in this period"),
                                             QStringLiteral("Choose a longer period in the toolbar.")),
                          1);
        // No table is made on this path, so resizeEvent and fillTable must test table_ before they
        // use it.
        return;
    }
    // The chart is made once from the kept workouts; sorting the table later does not touch it.
    if (auto series = workoutHeartSeries(kept_); !series.empty()) {
        auto* card = new RoundedPanel(12, SystemColor::secondaryBackground, this);
        card->setObjectName(QStringLiteral("workoutHeartCard"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(14, 14, 14, 14);
        cardColumn->setSpacing(6);
        cardColumn->addWidget(styledLabel(QStringLiteral("Heart rate during workouts"), TextStyle::headline));
        TrendChartInputs inputs;
        inputs.series = std::move(series);
        inputs.range = period;
        inputs.height = 180;
        inputs.smoothing = Smoothing::raw;
        // The time is copied because the chart keeps the lambda, while `context` is only a
        // reference that may be gone by the time it is called. The chart's clock therefore stands
        // still at the moment the pane was built.
        const zelt::Date now = context.now;
        auto* chart = new TrendChart(inputs, context.defaults, [now] { return now; }, nullptr, nullptr, {}, card);
        chart->setMinimumHeight(180);
        cardColumn->addWidget(chart);
        cardColumn->addWidget(styledLabel(
            QStringLiteral("Average and highest heart rate of each workout, as recorded by the Watch. Use Compare on "
                           "Resting heart rate or Heart rate to see the days around them."),
            {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}));
        column->addWidget(card);
    }
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("workoutsTable"));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setFont(look::tabularDigits(table_->font()));
    table_->horizontalHeader()->setSortIndicatorShown(true);
    sortarrows::pointAtOrder(*table_->horizontalHeader());
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->setMinimumHeight(160);
    // The section number is an index into the columns of the current width class, so the list is
    // looked up at each click rather than captured when connecting.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto columns = workoutColumns(widthClass_);
        if (section < 0 || section >= static_cast<int>(columns.size())) return;
        const WorkoutColumn column = columns[static_cast<std::size_t>(section)].column;
        // A second click on the sorted column turns the order round; a new column starts with its
        // own default. From a sort by heart rate, a click on source gives ascending and the next
        // one descending, while going back to heart rate starts with descending.
        sortBy({column, sort_.column == column ? !sort_.ascending : isText(column)});
    });
    column->addWidget(table_, 1);
    // The table has not been laid out yet, so the width class found here is provisional;
    // resizeEvent fills it again if the real width belongs to another class.
    fillTable();
}

// Starts from the full list again and refills every cell, so the table always follows kept_ row
// for row.
void WorkoutsPane::sortBy(WorkoutSort sort) {
    sort_ = sort;
    kept_ = keptWorkouts(workouts_, bounds_, sort_);
    fillTable();
}

void WorkoutsPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Columns and cell texts depend on the class and not on the exact width, so resizing within a
    // class costs nothing and keeps column widths the user has dragged.
    if (table_ && widthClass(table_->width()) != widthClass_) fillTable();
}

void WorkoutsPane::fillTable() {
    if (!table_) return;
    // Stored before the columns are chosen: the click handler reads widthClass_ to map a section
    // back to its column, and the two must agree.
    widthClass_ = widthClass(table_->width());
    const auto columns = workoutColumns(widthClass_);
    // Deletes the old items and headers but keeps the old row and column counts, which is why both
    // are set next.
    table_->clear();
    table_->setColumnCount(static_cast<int>(columns.size()));
    table_->setRowCount(static_cast<int>(kept_.size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        table_->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(qt(columns[c].title)));
        table_->setColumnWidth(static_cast<int>(c), columns[c].ideal);
        // The arrow is placed by comparing columns, not by a remembered index, since the index may
        // differ between width classes.
        if (columns[c].column == sort_.column) {
            table_->horizontalHeader()->setSortIndicator(static_cast<int>(c), sort_.ascending ? Qt::AscendingOrder
                                                                                               : Qt::DescendingOrder);
        }
    }
    table_->horizontalHeader()->setMinimumSectionSize(52);
    // The last column takes whatever width is left, whatever its ideal width says.
    table_->horizontalHeader()->setStretchLastSection(true);
    const QColor secondary = look::color(SystemColor::secondaryText);
    for (std::size_t r = 0; r < kept_.size(); ++r) {
        const Workout& workout = kept_[r];
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(qt(cellText(workout, columns[c].column, widthClass_)));
            switch (columns[c].column) {
                case WorkoutColumn::activity: item->setToolTip(plainToolTip(qt(workout.activity))); break;
                case WorkoutColumn::heartRate:
                    item->setForeground(secondary);
                    item->setToolTip(plainToolTip(QStringLiteral("Average \u00B7 maximum heart rate, beats per minute")));
                    // Gives screen readers their own wording in place of the short text in the
                    // cell.
                    item->setData(Qt::AccessibleTextRole, qt(heartRateAccessibility(workout)));
                    break;
                case WorkoutColumn::source:
                    item->setForeground(secondary);
                    item->setToolTip(plainToolTip(qt(workout.source)));
                    break;
                default: break;
            }
            // The table owns the item from here on and deletes it at the next clear().
            table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
}

}  // namespace zeltara::activity
