/*
 * Builds the medication timeline and keeps its rows, axis, caption and bottom line in step with
 * the medications, the name filter and the chosen period. The widgets are made once in the
 * constructor; afterwards a change of any of the three leads to `recompute`, which derives the
 * display anew. The period is kept in the defaults, so the picker only writes there and the
 * `changed` handler does the rest. `medications_` holds the list the current rows were built from,
 * and `showLine` looks up the hovered row in it.
 */
#include "Zeltara/Clinical/MedicationTimeline.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Zeltara/Clinical/TimelineAxisStrip.hpp"
#include "Zeltara/Clinical/TimelineLegend.hpp"
#include "Zeltara/Clinical/TimelineRowsView.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shared/SeriesColor.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {

MedicationTimeline::MedicationTimeline(AppModel& model, int nameWidth, OnSelect onSelect, QWidget* parent)
    : QWidget(parent), model_(model), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("medicationTimeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    search_ = new SearchField(QStringLiteral("Filter medications"), std::nullopt, this);
    search_->setMaximumWidth(240);
    connect(search_, &SearchField::textChanged, this, [this](const QString& text) { setFilter(text.toStdString()); });
    header->addWidget(search_, 1);
    caption_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, this);
    caption_->setObjectName(QStringLiteral("timelineCaption"));
    header->addWidget(caption_);
    header->addStretch(1);
    picker_ = new RangePicker(
        textOf(model_.defaults(), keys::medsRange), model_.defaults(), [this] { return model_.clock().now(); },
        [this](const std::string& raw) { setRange(raw); }, this);
    header->addWidget(picker_);
    column->addLayout(header);

    auto* legend = new QWidget(this);
    auto* flow = new FlowLayout(14, 4, legend);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new TimelineLegend(look::color(SeriesColor::documents),
                                       QStringLiteral("Current at the latest mention, in the past two years"), legend));
    flow->addWidget(new TimelineLegend(look::color(SystemColor::secondaryText, 0.6),
                                       QStringLiteral("Earlier, finished or stopped"), legend));
    flow->addWidget(new TimelineLegend(std::nullopt,
                                       QStringLiteral("Asked about, offered or only named — not recorded as taken"), legend));
    column->addWidget(legend);

    stack_ = new QStackedWidget(this);
    placeholder_ = new EmptyStateView("pills", stack_);
    // The placeholder becomes page 0 and the chart page 1. `recompute` selects the chart by that
    // number, so the order of the two `addWidget` calls matters.
    stack_->addWidget(placeholder_);
    auto* chart = new QWidget(stack_);
    auto* chartColumn = new QVBoxLayout(chart);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    rows_ = new TimelineRowsView(nameWidth, chart);
    auto* axisRow = new QHBoxLayout;
    // The left margin is the name width that the rows also receive, and the right one is the width
    // of their scroll bar, so the axis covers the stretch between the two.
    axisRow->setContentsMargins(nameWidth, 0, rows_->verticalScrollBar()->sizeHint().width(), 0);
    axis_ = new TimelineAxisStrip(chart);
    axisRow->addWidget(axis_);
    chartColumn->addLayout(axisRow);
    chartColumn->addWidget(rows_, 1);
    line_ = styledLabel(QString(), {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true}, chart);
    line_->setObjectName(QStringLiteral("timelineLine"));
    // Keeps room for two callout lines, so that the rows above do not shift when hovering switches
    // between a short and a longer text.
    line_->setMinimumHeight(2 * QFontMetrics(look::font(TextStyle::callout)).height() + 4);
    line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chartColumn->addWidget(line_);
    stack_->addWidget(chart);
    column->addWidget(stack_, 1);

    connect(rows_, &TimelineRowsView::hoverChanged, this, &MedicationTimeline::showLine);
    connect(rows_, &TimelineRowsView::rowClicked, this, [this](const QString& id) {
        // An empty callback is allowed; a click then does nothing.
        if (onSelect_) onSelect_(id.toStdString());
    });
    model_.medications.onChange(this, [this] { recompute(); });
    // The rows follow every change of their period: the picker, the View menu's shorter and
    // longer period, and the shared custom period (through its stamp).
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string name = key.toStdString();
        if (name == keys::medsRange.name) {
            const std::string raw = textOf(model_.defaults(), keys::medsRange);
            // After a choice in the picker the two values already agree and it is left alone; a
            // change from elsewhere differs and is copied in.
            if (picker_->raw() != raw) picker_->setRaw(raw);
            recompute();
        } else if (name == keys::customRangeStamp.name) {
            // The picker's raw value is the same as before and only the dates behind it have
            // moved, so the picker needs no update.
            recompute();
        }
    });
    // Comes last because it uses the caption, the stack, the axis, the rows and the line, which
    // must all exist by now.
    recompute();
}

void MedicationTimeline::setFilter(const std::string& filter) {
    // Also ends a round trip: should `setText` below signal `textChanged`, the call returns here
    // with the filter already stored. `filter_` must therefore be set before the field is.
    if (filter == filter_) return;
    filter_ = filter;
    if (search_->text().toStdString() != filter) search_->setText(qt(filter));
    recompute();
}

// Only stores the choice. The `changed` handler then refreshes the rows, the same path a change
// from the menu takes.
void MedicationTimeline::setRange(const std::string& raw) { model_.defaults().set(keys::medsRange.name, raw); }

bool MedicationTimeline::showsPlaceholder() const { return stack_->currentWidget() == placeholder_; }

void MedicationTimeline::recompute() {
    // One reading of the clock serves the period, the rows and the caption, so they cannot
    // disagree when the day changes during the work.
    const PeriodContext context{model_.defaults(), model_.clock().now()};
    const std::string raw = textOf(model_.defaults(), keys::medsRange);
    const TimelinePeriod period = timelinePeriod(raw, context);
    // A copy of the model's list that outlives this call, so a later hover finds the medications
    // as they were when the rows were built.
    auto medications = std::make_shared<const std::vector<zelt::Clinical::Medication>>(model_.medications());
    TimelineShown shown = timelineShown(*medications, period, filter_, context.now);
    std::vector<TimelineEntry> entries = std::move(shown.entries);
    domain_ = shown.domain;
    // The entries are counted here, before they are moved into the rows view below.
    caption_->setText(qt(timelineCaption(entries.size(), !filter_.empty(), period.range.phrase(context))));
    if (entries.empty()) {
        const TimelinePlaceholder texts = timelinePlaceholder(filter_);
        placeholder_->setTexts(qt(texts.title), qt(texts.description));
        stack_->setCurrentWidget(placeholder_);
    } else {
        stack_->setCurrentIndex(1);
    }
    axis_->setDomain(domain_);
    // Runs for an empty result too, so no old rows remain behind the placeholder. Axis and rows
    // get the same domain, which keeps their dates aligned.
    rows_->setRows(std::move(entries), domain_);
    // Replaced only after `setRows`, so the old list lives until the old rows are gone, and before
    // `showLine`, which has to read the new one.
    medications_ = std::move(medications);
    showLine();
}

void MedicationTimeline::showLine() {
    // With no list yet, or no medication found for the hovered row, the line falls back to the
    // general explanation.
    const auto* medication = medications_ ? findMedication(*medications_, rows_->hovered()) : nullptr;
    if (medication) {
        // One label alternates between two looks, so both branches set font and colour; a setting
        // missing from one would carry over from the other.
        line_->setFont(look::font(TextStyle::callout));
        look::setTextColor(*line_, SystemColor::text);
        line_->setText(qt(hoverDescription(*medication)));
    } else {
        line_->setFont(look::font(TextStyle::caption));
        look::setTextColor(*line_, SystemColor::secondaryText);
        line_->setText(QString::fromUtf8(timelineExplanation));
    }
}

}  // namespace zeltara::clinical
