/*
 * Builds the scrolling pane of one Apple Health type in a single pass, in the constructor, from
 * the values in MetricView. The series are smoothed first and feed the chart and the sentence
 * under it, while the tiles are worked out from the unsmoothed values. The grouping and comparison
 * controls only call the MetricActions callbacks; the pane does not change its own charts in
 * answer. While comparing, both charts get the same date domain and the same linked binding, which
 * ties their time axes and hovering together.
 */
#include "Zeltara/Health/MetricPane.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Health/SampleChart.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/Card.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/ReadingsTable.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::activity {
namespace {

// A card on the secondary background: the charts and the table.
RoundedPanel* card(QWidget* parent, int spacing, QVBoxLayout** column) {
    // The layout belongs to the panel and is handed back through column, so a caller fills the
    // card by adding to that layout.
    auto* panel = new RoundedPanel(12, SystemColor::secondaryBackground, parent);
    *column = new QVBoxLayout(panel);
    (*column)->setContentsMargins(14, 14, 14, 14);
    (*column)->setSpacing(spacing);
    return panel;
}

}  // namespace

// view and actions are moved into the members, so the body has to read view_ and actions_ rather
// than the parameters. The model is held by reference and is used by later callbacks, so it must
// outlive the pane.
MetricPane::MetricPane(AppModel& model, MetricView view, DateBinding* selectedDate, DateBinding* linked,
                       MetricActions actions, QWidget* parent)
    : QScrollArea(parent), model_(model), view_(std::move(view)), actions_(std::move(actions)), linked_(linked) {
    setObjectName(QStringLiteral("metricPane"));
    auto* column = scrollColumn(*this, {.margins = {18, 18, 18, 18}, .spacing = 14});
    // Read after scrollColumn has set up the area. It is the parent handed to the controls, the
    // tiles, the cards, the main chart and the table.
    QWidget* content = widget();

    const PeriodContext period{model_.defaults(), model_.clock().now()};
    static const std::vector<ChartSeries> noSeries;
    // A null daily counts as no series. Both branches name existing const vectors, so the
    // reference binds directly and the series, which can be very long, are not copied; a temporary
    // empty vector here would force a copy.
    const std::vector<ChartSeries>& daily = view_.daily ? *view_.daily : noSeries;
    // smoothSamples needs the rows and a first daily series. If either is missing, smooth takes
    // the list as it is, and an empty list gives an empty result.
    const std::vector<ChartSeries> series =
        view_.samples && !daily.empty() ? smoothSamples(*view_.samples, daily.front(), view_.smoothing)
                                        : smooth(daily, view_.smoothing, view_.facts.cumulative, view_.period, period);
    const std::string phrase = view_.period.phrase(period);
    // A chosen type without series does not count as comparing: the chart keeps its height of 280
    // and no second card is added, but the menu still offers Stop Comparing because it looks at
    // compareType alone.
    const bool comparing = view_.compareType && !view_.compareSeries.empty();
    // Worked out once, before either chart exists, and passed to both. If each chart chose its own
    // domain, the same date could sit at different places in the two.
    const std::optional<DateDomain> domain =
        comparing ? combinedDomain(series, view_.compareSeries, view_.period, period) : std::nullopt;

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(qt(view_.facts.title), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}}),
                      0, Qt::AlignBaseline);
    header->addWidget(new Chip(QStringLiteral("Apple Health"), look::color(SeriesColor::appleHealth)), 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(buildControls(content));
    column->addWidget(buildTiles(content, daily));

    QVBoxLayout* chartColumn = nullptr;
    column->addWidget(card(content, 8, &chartColumn));
    TrendChartInputs inputs;
    inputs.series = series;
    inputs.range = view_.period;
    inputs.height = comparing ? 220 : 280;
    inputs.bars = view_.facts.cumulative;
    // The series were grouped above, so the chart is told to take them raw. Passing the pane's
    // smoothing here would ask for averages of averages.
    inputs.smoothing = Smoothing::raw;
    inputs.xDomainOverride = domain;
    // The hint for an empty chart needs a catalogue row with a last_date; without one the chart
    // gets no hint from here.
    if (view_.facts.info) {
        if (const auto last = view_.facts.info->string("last_date")) {
            inputs.emptyHint = "The most recent value is from " + Fmt::date(last) + ".";
        }
    }
    TrendChartActions chartActions;
    chartActions.onShowAll = actions_.showAll;
    // The clock is asked on each call, so a chart that stays open does not hold on to the time at
    // which it was built.
    const auto now = [&model] { return model.clock().now(); };
    // Without a second chart there is nothing to link to, so the binding is left out. selectedDate
    // is shared with the readings table below, which is how a point in the chart and a row in the
    // table refer to the same date.
    chart_ = new TrendChart(inputs, model_.defaults(), now, comparing ? linked_ : nullptr, selectedDate, chartActions, content);
    chart_->setMinimumHeight(static_cast<int>(inputs.height));
    chartColumn->addWidget(chart_);
    // The sentence depends on whether points were grouped in any series, so the points of all the
    // smoothed series go into one list. With no points there is no sentence.
    std::vector<ChartPoint> points;
    for (const ChartSeries& one : series) points.insert(points.end(), one.points.begin(), one.points.end());
    if (!points.empty()) {
        chartColumn->addWidget(styledLabel(qt(bucketNote(points, view_.smoothing, view_.facts)),
                                           {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}));
    }
    if (comparing) column->addWidget(buildCompareCard(content, domain));

    QVBoxLayout* tableColumn = nullptr;
    column->addWidget(card(content, 0, &tableColumn));
    ReadingsTableInputs table;
    table.rows = view_.readings;
    table.daily = !view_.facts.sample;
    // Tested in this order: single readings are headed Value even if the type is cumulative, then
    // daily sums Total, and other daily values Average.
    table.valueTitle = view_.facts.sample ? QStringLiteral("Value")
                       : view_.facts.cumulative ? QStringLiteral("Total")
                                                : QStringLiteral("Average");
    table.name = qt(view_.facts.title);
    table.period = qt(phrase);
    if (const auto through = model_.healthDataThrough()) {
        table.note = QStringLiteral("Apple Health data through ") + qt(*through) +
                     QStringLiteral(" (the last export). Newer readings arrive with the next export.");
    }
    table.totals = view_.facts.cumulative;
    ReadingsTableActions tableActions;
    tableActions.onShowAll = actions_.showAll;
    // Reads the selection when the table asks, not when the pane is built, so the answer follows
    // later changes of screen.
    tableActions.onSelectedScreen = [&model] { return model.selection() == SidebarItem::activity; };
    table_ = new ReadingsTable(std::move(table), model_.defaults(), selectedDate, tableActions, content);
    tableColumn->addWidget(table_);
    column->addStretch(1);
    // The caller's series need not live longer than this constructor, so the pointer is cleared
    // rather than left dangling. Code that needs the daily series has to run before this line; a
    // callback that fires later cannot use view_.daily.
    view_.daily = nullptr;
}

QWidget* MetricPane::buildControls(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(8, 6, row);
    grouping_ = new QComboBox(row);
    grouping_->setObjectName(QStringLiteral("healthGrouping"));
    grouping_->setAccessibleName(QStringLiteral("Grouping"));
    grouping_->setToolTip(plainToolTip(QStringLiteral("How values are grouped in the chart")));
    // The title is what the user sees and the value is stored as item data. They can differ:
    // "Every day" carries the value "Every reading", so lookups and callbacks must go by the data.
    for (const GroupingOption& option : groupingOptions(view_.facts)) grouping_->addItem(qt(option.title), qt(option.value));
    const int current = grouping_->findData(qt(std::string(view_.smoothing.rawValue())));
    // findData gives -1 when the current smoothing is not among the options. The lower bound of 0
    // then selects the first entry, Auto, instead of leaving the box blank.
    grouping_->setCurrentIndex(std::max(0, current));
    grouping_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is sent for a choice by the user, not for setCurrentIndex, so filling the box does
    // not report a change. The callback has to be set, since calling an empty std::function
    // throws.
    connect(grouping_, &QComboBox::activated, this,
            [this](int index) { actions_.setSmoothing(grouping_->itemData(index).toString().toStdString()); });
    flow->addWidget(grouping_);

    compare_ = new QToolButton(row);
    compare_->setObjectName(QStringLiteral("healthCompare"));
    compare_->setText(actionTitle(compareLabel(view_.compareType, view_.info)));
    compare_->setIcon(symbols::icon("square.split.1x2"));
    compare_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    compare_->setPopupMode(QToolButton::InstantPopup);
    compare_->setToolTip(plainToolTip(QStringLiteral(
        "Chart another Apple Health value (heart rate, resting heart rate, steps\u2026) under this one on the same time axis")));
    // setMenu does not take ownership, so the button is given as the parent and deletes the menu
    // with itself.
    auto* menu = new QMenu(compare_);
    if (view_.compareType) {
        menu->addAction(QStringLiteral("Stop Comparing"), this, [this] { actions_.setCompare(std::nullopt); });
        menu->addSeparator();
    }
    for (const CompareSection& section : compareSections(view_.facts.type, view_.info)) {
        // compareSections returns a section even when none of its types can be offered; skipping
        // it avoids a heading with nothing below.
        if (section.keys.empty()) continue;
        menu->addSection(actionTitle(section.title));
        for (const std::string& key : section.keys) {
            // key is copied into the lambda because the sections are a temporary that ends with
            // the loop, long before the action can be triggered.
            menu->addAction(actionTitle(displayName(key, view_.info)), this, [this, key] { actions_.setCompare(key); });
        }
    }
    compare_->setMenu(menu);
    flow->addWidget(compare_);

    if (const auto name = labsName(view_.facts, model_.analytes()); name && view_.showsLabsLink) {
        auto* link = new QPushButton(symbols::icon("chart.xyaxis.line"), actionTitle("In Labs & Vitals"), row);
        link->setObjectName(QStringLiteral("healthLabsLink"));
        link->setToolTip(plainToolTip(QStringLiteral("Open ") + qt(*name) +
                                      QStringLiteral(" in Labs & Vitals, where it is charted together with clinic "
                                                     "values from your documents")));
        connect(link, &QPushButton::clicked, this, [this, name = *name] {
            // The metric is set and an old comparison dropped before the selection changes, so
            // both are in place when the app switches to Labs & Vitals.
            model_.selectedMetric = name;
            if (model_.compareMetric()) model_.compareMetric = std::nullopt;
            model_.selection = SidebarItem::labs;
        });
        flow->addWidget(link);
    }
    return row;
}

// Single readings take precedence over the daily series, and each source comes with its own unit
// rule. Both rules return no tiles for empty data, which leaves an empty row. The result is kept
// in tiles_ for the tiles() accessor.
QWidget* MetricPane::buildTiles(QWidget* parent, const std::vector<ChartSeries>& daily) {
    const PeriodContext period{model_.defaults(), model_.clock().now()};
    const std::string phrase = view_.period.phrase(period);
    tiles_ = view_.samples ? sampleTiles(*view_.samples, view_.facts, sampleUnit(view_.facts, *view_.samples), phrase)
                           : summaryTiles(daily, view_.facts, displayUnit(view_.facts, daily), phrase);
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(10, 8, row);
    for (const SummaryTile& tile : tiles_) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* value = tile.size == SummaryTile::Size::large
                            ? styledLabel(qt(tile.value), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}})
                            : styledLabel(qt(tile.value), {TextStyle::title3, std::nullopt, 1, QFont::Medium, false, {}});
        value->setFont(look::tabularDigits(value->font()));
        column->addWidget(value);
        column->addWidget(styledLabel(qt(tile.caption), TextStyle::caption, SystemColor::secondaryText));
        flow->addWidget(new StatTile(qt(tile.title), content));
    }
    return row;
}

// view_.compareType must hold a value, as it is dereferenced without a check; the constructor
// calls this only while comparing.
QWidget* MetricPane::buildCompareCard(QWidget* parent, const std::optional<DateDomain>& domain) {
    const std::string& type = *view_.compareType;
    const zelt::Row* row = infoOf(view_.info, type);
    // A type without a catalogue row, or a row without a kind, counts as not cumulative and is
    // drawn without bars.
    const bool cumulative = row && row->string("kind") == "cumulative";
    QVBoxLayout* column = nullptr;
    RoundedPanel* panel = card(parent, 8, &column);
    panel->setObjectName(QStringLiteral("healthCompareCard"));
    auto* header = new QHBoxLayout;
    header->addWidget(styledLabel(qt(displayName(type, view_.info)), TextStyle::headline));
    header->addStretch(1);
    auto* close = new QToolButton(panel);
    close->setAutoRaise(true);
    close->setIcon(symbols::tintedIcon("xmark.circle.fill", look::color(SystemColor::secondaryText)));
    close->setToolTip(plainToolTip(QStringLiteral("Stop comparing")));
    close->setAccessibleName(QStringLiteral("Stop comparing"));
    connect(close, &QToolButton::clicked, this, [this] { actions_.setCompare(std::nullopt); });
    header->addWidget(close);
    column->addLayout(header);

    const PeriodContext period{model_.defaults(), model_.clock().now()};
    TrendChartInputs inputs;
    // The comparison follows the pane's grouping but its own cumulative flag. Under Auto, a
    // cumulative type with 200 days is put into buckets while a measured type beside it is
    // thinned.
    inputs.series = smooth(view_.compareSeries, view_.smoothing, cumulative, view_.period, period);
    inputs.range = view_.period;
    inputs.height = 200;
    inputs.bars = cumulative;
    inputs.smoothing = Smoothing::raw;
    inputs.xDomainOverride = domain;
    const auto now = [this] { return model_.clock().now(); };
    // The linked binding carries the hover between the two charts. No selected date is passed, so
    // this chart takes no part in the selection that the main chart shares with the table.
    compareChart_ = new TrendChart(inputs, model_.defaults(), now, linked_, nullptr, {}, panel);
    compareChart_->setMinimumHeight(200);
    column->addWidget(compareChart_);
    column->addWidget(styledLabel(QStringLiteral("Each value keeps its own scale; the two charts share the time axis, and "
                                                 "hovering one shows the nearest value in the other."),
                                  {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}));
    return panel;
}

}  // namespace zeltara::activity
