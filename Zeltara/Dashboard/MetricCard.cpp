/*
 * Builds one measurement's card from top to bottom: a clickable header, then a chart or a text in
 * its place, then a legend when there is more than one series. Everything is laid out once in the
 * constructor from the shared data and the given range, so a new period or new readings need a new
 * card. The header and the chart's points share one action, which asks the model to open the
 * measurement.
 */
#include "Zeltara/Dashboard/MetricCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Dashboard/MetricCardTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/ChartLegend.hpp"
#include "Zeltara/Views/LegendItem.hpp"
#include "Zeltara/Views/RowButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::dashboard {

// The body must read data_, because the parameter `data` has been moved from and is null by then.
// The card's shared ownership keeps the readings alive for the click handlers.
MetricCard::MetricCard(AppModel& model, std::shared_ptr<const MetricData> data, TimeRange range, QWidget* parent)
    : RoundedPanel(12, SystemColor::secondaryBackground, parent), model_(model), data_(std::move(data)) {
    setObjectName(QStringLiteral("metricCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    // One reading of the clock serves both the series and the empty-chart text, so they describe
    // the same period.
    const PeriodContext context{model_.defaults(), model_.clock().now()};
    // Captures the card and looks up the name at the time of the click, so it may only be called
    // while the card exists.
    auto open = [this] { model_.openMetric(data_->name); };

    auto* header = new RowButton(qt(data_->name), QStringLiteral("Opens ") + qt(data_->name) + QStringLiteral(" in Labs and Vitals"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(styledLabel(qt(data_->name), TextStyle::headline), 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(symbols::tinted("chevron.right", 12, look::color(SystemColor::tertiaryText)));
    nameRow->addWidget(chevron);
    headerColumn->addLayout(nameRow);
    const MetricHeader texts = metricHeader(*data_);
    // Without a numeric latest value the whole row is left out, flag and date included, and only
    // the name remains.
    if (texts.value) {
        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(5);
        valueRow->addWidget(styledLabel(qt(*texts.value), LabelStyle{TextStyle::title2, std::nullopt, 1, QFont::DemiBold}),
                            0, Qt::AlignBaseline);
        valueRow->addWidget(styledLabel(qt(texts.unit), TextStyle::body, SystemColor::secondaryText), 0, Qt::AlignBaseline);
        valueRow->addWidget(new FlagBadge(texts.flag, true), 0, Qt::AlignVCenter);
        valueRow->addStretch(1);
        if (!texts.change.empty())
            valueRow->addWidget(styledLabel(qt(texts.change), TextStyle::caption, SystemColor::secondaryText), 0, Qt::AlignBaseline);
        headerColumn->addLayout(valueRow);
        headerColumn->addWidget(styledLabel(qt(texts.when), TextStyle::caption, SystemColor::secondaryText));
    }
    connect(header, &QPushButton::clicked, this, open);
    layout->addWidget(header);

    // Computed once and shared by the chart and the legend.
    const std::vector<ChartSeries> series = data_->series(range, MetricData::ColorBy::source, context);
    // Series can exist without points in this range, so a non-empty list alone does not mean there
    // is something to draw.
    const bool anyPoint = std::any_of(series.begin(), series.end(), [](const ChartSeries& s) { return !s.points.empty(); });
    if (anyPoint) {
        TrendChartInputs inputs;
        // Copied rather than moved, because the legend below still reads `series`.
        inputs.series = series;
        inputs.range = range;
        inputs.height = 118;
        inputs.compact = true;
        // The reference band is passed only when oneMealGroup() holds; otherwise inputs.band keeps
        // its default.
        if (data_->oneMealGroup()) inputs.band = data_->reference().band;
        // Unlike the context above, this reads the clock afresh at each call.
        auto now = [&model] { return model.clock().now(); };
        layout->addWidget(new TrendChart(std::move(inputs), model_.defaults(), now, nullptr, nullptr,
                                         {[open](const ChartPoint&) { open(); }, {}, {}}));
    } else {
        const EmptyChartText empty = emptyChartText(*data_, range, context);
        auto* box = new QWidget;
        // The same 118 as the chart's height, so a card without points does not shrink below the
        // space a chart would be given.
        box->setMinimumHeight(118);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setSpacing(4);
        boxColumn->addStretch(1);
        boxColumn->addWidget(styledLabel(qt(empty.first), LabelStyle{TextStyle::callout, SystemColor::secondaryText, 1,
                                                                     std::nullopt, true, Qt::AlignHCenter}));
        if (!empty.latest.empty())
            boxColumn->addWidget(styledLabel(qt(empty.latest), LabelStyle{TextStyle::caption, SystemColor::secondaryText, 1,
                                                                          std::nullopt, false, Qt::AlignHCenter}));
        boxColumn->addStretch(1);
        layout->addWidget(box);
    }
    // Counts series, not points: two series without points in the range still get a legend below
    // the empty-chart text.
    if (series.size() >= 2) {
        auto* legend = new QHBoxLayout;
        legend->setSpacing(12);
        for (const ChartSeries& one : series)
            legend->addWidget(new LegendItem({trend::LegendEntry::Kind::series, one.name, one.color}));
        legend->addStretch(1);
        layout->addLayout(legend);
    }
    // Takes up spare height when the card is stretched, which keeps the contents together at the
    // top.
    layout->addStretch(1);
}

}  // namespace zeltara::dashboard
