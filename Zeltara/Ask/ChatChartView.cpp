/*
 * Builds the whole view once, in the constructor: the chart's series are worked out a single time,
 * then split into one trend chart per unit and listed in a table below that starts hidden. One
 * selection binding is shared by the charts and the table, while a second binding joins the charts
 * only when there are several. Opening a document, from a point or from a table link, goes through
 * the callback given at construction. After that only the table's visibility and the arrow beside
 * its label are changed here.
 */
#include "Zeltara/Ask/ChatChartView.hpp"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Ask/ChatChartData.hpp"
#include "Zeltara/Views/ChartDomains.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/ReadingsTable.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {

// The chart is copied, but the defaults are held by reference and must outlive the view.
ChatChartView::ChatChartView(const zelt::ChatChart& chart, const UserDefaults& defaults,
                             std::function<zelt::Date()> now, OpenDocument open, QWidget* parent)
    : QWidget(parent),
      chart_(chart),
      defaults_(defaults),
      open_(std::move(open)),
      linked_(new DateBinding(this)),
      selected_(new DateBinding(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new RoundedPanel(12, SystemColor::secondaryBackground, this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(iconLabel("chart.xyaxis.line", QString::fromStdString(chart_.title), TextStyle::headline));

    const std::vector<ChartSeries> series = ask::chartSeries(chart_);
    const std::vector<std::string> units = ask::orderedUnits(series);
    // Taken over all series, not per unit, so that charts stacked above each other cover the same
    // dates and can be compared by position.
    const DateDomain shared = trend::xDomain(series, TimeRange::all, false, PeriodContext{defaults_, now()});
    const auto openPoint = [this](const ChartPoint& point) {
        // Points without a document do nothing, and neither does any point when no callback was
        // given.
        if (point.docID && open_) open_(*point.docID, point.page);
    };
    // If no point has a readable date there are no units, and only the title and the table part
    // appear.
    for (const std::string& unit : units) {
        auto* block = new QWidget(panel);
        auto* stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        const std::string caption = ask::unitCaption(series, unit, units.size());
        // A single chart without a unit has an empty caption; leaving the label out avoids a blank
        // line above it.
        if (!caption.empty())
            stack->addWidget(styledLabel(QString::fromStdString(caption), TextStyle::caption, SystemColor::secondaryText, block));
        TrendChartInputs inputs;
        inputs.series = ask::seriesOfUnit(series, unit);
        inputs.range = TimeRange::all;
        inputs.height = units.size() == 1 ? 230 : 170;
        inputs.compact = false;
        // Decided per unit: in a "bar" chart with two series in mg/dL and one in kg, only the kg
        // chart asks for bars.
        inputs.bars = chart_.kind == "bar" && inputs.series.size() == 1;
        inputs.smoothing = Smoothing::automatic;
        inputs.xDomainOverride = shared;
        stack->addWidget(new TrendChart(std::move(inputs), defaults_, now, units.size() >= 2 ? linked_ : nullptr,
                                        selected_, {openPoint, {}, {}}, block));
        column->addWidget(block);
    }

    disclosure_ = new QToolButton(panel);
    disclosure_->setText(actionTitle(ask::dataTableLabel(series)));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setIcon(symbols::icon("chevron.right"));
    disclosure_->setFont(look::font(TextStyle::callout));
    look::setTextColor(*disclosure_, SystemColor::secondaryText);
    column->addWidget(disclosure_, 0, Qt::AlignLeft);

    ReadingsTableInputs tableInputs;
    // Must be given the same series that were built from chart_, since rows are matched by
    // position.
    tableInputs.readings = ask::chartReadings(chart_, series);
    tableInputs.daily = false;
    tableInputs.valueTitle = QStringLiteral("Value");
    tableInputs.name = QString::fromStdString(chart_.title);
    tableInputs.period = QStringLiteral("in this chart");
    tableInputs.totals = false;
    ReadingsTableActions actions;
    actions.openLink = [this](const std::string& id, std::optional<std::int64_t> page) {
        if (open_) open_(id, page);
    };
    auto* table = new ReadingsTable(std::move(tableInputs), defaults_, selected_, std::move(actions), panel);
    table->setContentsMargins(0, 6, 0, 0);
    // Agrees with the right-pointing arrow set above; later changes go through setTableShown,
    // which keeps the two together.
    table->setVisible(false);
    table_ = table;
    column->addWidget(table);
    // isVisible is also false while a parent is hidden, but a user's click can only come when the
    // view is on screen, so it tells the table's own state.
    connect(disclosure_, &QToolButton::clicked, this, [this] { setTableShown(!table_->isVisible()); });
}

void ChatChartView::setTableShown(bool shown) {
    table_->setVisible(shown);
    disclosure_->setIcon(symbols::icon(shown ? "chevron.down" : "chevron.right"));
}

}  // namespace zeltara
