/*
 * Lays out the dashboard as a scrolling column of slots and refills them as data arrives. Two
 * sources feed it: the model's observable fields, and a background load whose result comes back
 * through applyLoaded. Changes in the model rebuild all cards except the trends at once, while the
 * trends are rebuilt for a new load or a new period, one chart per turn of the event loop. A
 * generation counter ends an outdated series of charts, and new charts are staged while old ones
 * are visible, then swapped in together.
 */
#include "Zeltara/Dashboard/DashboardScreen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Zeltara/Dashboard/DashboardCards.hpp"
#include "Zeltara/Dashboard/FlaggedResults.hpp"
#include "Zeltara/Dashboard/MetricCard.hpp"
#include "Zeltara/Dashboard/MetricCardTexts.hpp"
#include "Zeltara/Dashboard/MetricGrid.hpp"
#include "Zeltara/Dashboard/SinceVisitCard.hpp"
#include "Zeltara/Dashboard/TopRows.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/CalendarHandOver.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/Card.hpp"
#include "Zeltara/Views/FocusPlace.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/RangePicker.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::dashboard {
namespace {

void fill(QWidget* slot, QWidget* content) {
    // The cards are rebuilt as the library changes, often just after a click on one of them
    // ("Process Now" starts a run): the focus stays in its card instead of travelling down the
    // page, which would scroll the page with it.
    FocusPlace focus(*slot);
    replaceLayoutContent(*slot->layout(), content);
    slot->setVisible(content != nullptr);
    focus.restore();
}

QWidget* cardRow(std::initializer_list<QWidget*> cards) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* card : cards)
        if (card) layout->addWidget(card, 1);
    return row;
}

Card* card(const char* title, const char* symbol, const char* action, std::function<void()> onAction, bool fillHeight,
           QWidget* content) {
    return new Card(QString::fromUtf8(title), symbol, QString::fromUtf8(action), std::move(onAction), fillHeight, content);
}

}  // namespace

DashboardScreen::DashboardScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      handOff_([&model](const std::string& title, const std::string& day, const std::string& notes) {
          // The clock is read when an event is handed over, not when the screen is built, so a
          // screen left open for days still passes the current time.
          return calendarHandOver::add(title, day, notes, model.clock().source()());
      }) {
    setObjectName(QStringLiteral("dashboardScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scrollVertically(*scroll, {.bar = Qt::ScrollBarAlwaysOn, .sideways = Qt::ScrollBarAsNeeded});
    outer->addWidget(scroll);

    // At most 1500 wide, centred in a wider window.
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget;
    columnWidget->setMaximumWidth(1500);
    // The column's stretch of 1 wins over the two zero stretches until it reaches its maximum
    // width; after that they share what is left.
    centring->addStretch(0);
    centring->addWidget(columnWidget, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    scroll->setWidget(page);

    // The order of these calls is the order on the page. The slots start empty and keep their
    // place, so refilling one never moves another's position in the layout.
    banner_ = slot(column);
    stats_ = slot(column);
    firstRow_ = slot(column);
    imaging_ = slot(column);
    secondRow_ = slot(column);
    sinceVisit_ = new SinceVisitCard(model_);
    column->addWidget(sinceVisit_);
    trends_ = slot(column);
    thirdRow_ = slot(column);
    footer_ = styledLabel(QString(), LabelStyle{TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true});
    footer_->setObjectName(QStringLiteral("dashboardFooter"));
    column->addWidget(footer_);
    column->addStretch(1);
    // Apple Health is named only in a library that holds some.
    const auto showFooter = [this] {
        footer_->setText(
            QStringLiteral("Built from your own documents by machine OCR, translation and extraction%1. It "
                           "shows what the records say \u2014 always check the original before relying "
                           "on a value.")
                .arg(model_.healthDataThrough() ? QStringLiteral(", plus Apple Health") : QString()));
    };
    model_.healthDataThrough.onChange(this, showFooter);
    // Sets the text for the first time; later changes come through the subscription above.
    showFooter();

    // Remembered so that the trendNames handler below can tell a pin or unpin from a reordering.
    pinnedCount_ = model_.trendNames().size();
    load_ = new ScreenLoad<DashboardData>(
        model_, *this, {},
        [this]() -> ScreenLoad<DashboardData>::Loader {
            // The names are copied when a load is prepared, so the loader itself touches neither
            // this screen nor the model and can run away from the main thread.
            return [names = model_.trendNames()](const ReadContext& read) {
                return DashboardData::load(read.db, names, read.now, &read.failures, read.stop);
            };
        },
        [this](DashboardData data) { applyLoaded(std::move(data)); });

    // A reload sets several fields in a row: the cards are rebuilt once, after the last.
    auto refresh = [this] {
        // The flag lets only the first change of a turn start a timer: documents, analytes and
        // studies changing together give one rebuild. It is cleared before the rebuild, so a
        // change made during it schedules another.
        if (std::exchange(modelPartsScheduled_, true)) return;
        QTimer::singleShot(0, this, [this] {
            modelPartsScheduled_ = false;
            showModelParts();
        });
    };
    model_.documents.onChange(this, refresh);
    model_.pendingHealthExports.onChange(this, refresh);
    model_.isProcessing.onChange(this, refresh);
    model_.settings.onChange(this, refresh);
    model_.analytes.onChange(this, refresh);
    model_.studies.onChange(this, refresh);
    model_.conditions.onChange(this, refresh);
    model_.medications.onChange(this, refresh);
    // A pin or unpin changes what the load reads; a reordering alone does not.
    model_.trendNames.onChange(this, [this] {
        if (model_.trendNames().size() == pinnedCount_) return;
        pinnedCount_ = model_.trendNames().size();
        load_->invalidate();
    });
    // The trends follow every change of their period (the picker, the View menu's shorter and
    // longer period, the shared custom period), on the next turn: the picker that set it is
    // part of what is rebuilt.
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string name = key.toStdString();
        // Other settings share this signal; only the dashboard's own period and the custom period
        // matter to the charts.
        if (name != keys::customRangeStamp.name && name != keys::dashboardRange.name) return;
        if (std::exchange(trendsScheduled_, true)) return;
        QTimer::singleShot(0, this, [this] {
            trendsScheduled_ = false;
            showTrends();
        });
    });
    // The first drawing happens before any load has finished: empty condition and medication cards
    // say "Loading…", and the trends stay hidden because there are no metrics yet.
    showModelParts();
    showTrends();
}

// Makes an empty holder with a layout, which fill relies on, and adds it at the end of the column.
QWidget* DashboardScreen::slot(QVBoxLayout* column) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(widget);
    return widget;
}

void DashboardScreen::applyLoaded(DashboardData data) {
    // Without a library nothing was read: the lists keep what they hold.
    if (!model_.reader()) return;
    data_ = std::move(data);
    metrics_.clear();
    // Each measurement moves into a shared read-only object, so a chart card can be handed the
    // data without a copy and later rebuilds for another period use the same object.
    for (MetricData& metric : data_.metrics) metrics_.push_back(std::make_shared<const MetricData>(std::move(metric)));
    data_.metrics.clear();
    // Set before the cards are rebuilt, since the conditions and medications cards receive it to
    // choose their empty text.
    loaded_ = true;
    showModelParts();
    showTrends();
}

// Rebuilds each of these cards from the model and the last load, without comparing old and new. It
// is cheap to call too often but must run on the main thread.
void DashboardScreen::showModelParts() {
    AppModel& m = model_;
    fill(banner_, attentionBannerRow(m));
    fill(stats_, statisticsRow(m, data_));
    fill(firstRow_, cardRow({card("Upcoming", "calendar.badge.clock", "Timeline", [&m] { m.selection = SidebarItem::timeline; },
                                  true, upcomingContent(m, data_.upcoming, handOff_)),
                             card("Recent documents", "clock", "All documents", [&m] { m.selection = SidebarItem::documents; },
                                  true, recentContent(m))}));
    // Null hides the whole imaging slot in a library without studies.
    fill(imaging_, m.studies().empty() ? nullptr
                                       : card("Imaging", "rotate.3d", "All imaging",
                                              [&m] { m.openImaging(std::nullopt, std::nullopt); }, false, imagingContent(m)));
    // Worked out on each rebuild with the current time, so the set of recent results moves on with
    // the clock.
    const std::vector<Analyte> flagged = flaggedResults(m.analytes(), m.clock().now());
    QWidget* second = nullptr;
    // The row exists if either half has content. With flagged results but no activity, cardRow
    // receives one null and the flagged card fills the row; with neither, the slot is hidden.
    if (!flagged.empty() || !data_.activity.empty()) {
        second = cardRow(
            {flagged.empty() ? nullptr
                             : card("Flagged in recent results", "exclamationmark.triangle", "Labs & Vitals",
                                    [&m] { m.selection = SidebarItem::labs; }, true, flaggedContent(m, flagged)),
             data_.activity.empty() ? nullptr
                                    : card("Activity \u2014 last 30 days", "figure.walk", "Activity",
                                           [&m] { m.selection = SidebarItem::activity; }, true,
                                           activityContent(m, data_.activity))});
    }
    fill(secondRow_, second);
    fill(thirdRow_, cardRow({card("Conditions", "cross.case", "All", [&m] { m.selection = SidebarItem::clinical; }, true,
                                  conditionsContent(m, loaded_)),
                             card("Medications", "pills", "All", [&m] { m.selection = SidebarItem::clinical; }, true,
                                  medicationsContent(m, loaded_))}));
}

// Starts a new series of charts and ends a running one. It has three outcomes: nothing to show, a
// staged replacement for visible charts, or a new section that fills as the charts are made.
void DashboardScreen::showTrends() {
    // Comes first, because a timer of the previous series may still be pending; it compares its
    // own number with this one and then does nothing.
    ++trendsGeneration_;
    if (grid_) grid_->discardStaged();
    delete stagedHeader_;
    if (metrics_.empty()) {
        // The section is about to be removed, so the pointers into it are cleared first;
        // addMetricCards returns at once when there is no grid.
        grid_ = nullptr;
        trendsHeader_ = nullptr;
        fill(trends_, nullptr);
        return;
    }
    const std::string raw = textOf(model_.defaults(), keys::dashboardRange);
    const PeriodContext context{model_.defaults(), model_.clock().now()};
    auto* picker = new RangePicker(raw, model_.defaults(), [this] { return model_.clock().now(); },
                                   [this](const std::string& chosen) {
                                       // The choice is only stored here. The settings handler in
                                       // the constructor notices it and rebuilds the trends on a
                                       // later turn, when this picker's own call has returned.
                                       model_.defaults().set(keys::dashboardRange.name, chosen);
                                   });
    auto* header = new SectionHeader(QStringLiteral("Trends"), qt(trendsPhrase(raw, context)), picker);
    if (grid_ && !grid_->cards().empty()) {
        // Shown already: the header and the cards stay until the new ones are all made.
        header->setParent(trendsHeader_->parentWidget());
        header->hide();
        stagedHeader_ = header;
        addMetricCards(0);
        return;
    }
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(header);
    trendsHeader_ = header;
    grid_ = new MetricGrid;
    layout->addWidget(grid_);
    layout->addWidget(styledLabel(
        QStringLiteral("Choose which measurements appear here with the \u2606 next to a measurement's name in Labs & Vitals."),
        LabelStyle{TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true}));
    // The section goes on the page with its grid still empty, and the charts are then added to it
    // one by one.
    fill(trends_, section);
    addMetricCards(0);
}

// Makes the card for metrics_[from] and schedules the next. With three metrics it runs for 0, 1
// and 2, and the call with 3 ends the series and, if a header is staged, swaps the new set in.
void DashboardScreen::addMetricCards(std::size_t from) {
    // One card per turn of the event loop: the column shows at once and the charts follow. New
    // cards of a grid that shows cards are staged and shown together with their header.
    if (!grid_) return;
    if (from >= metrics_.size()) {
        if (stagedHeader_) showStagedTrends();
        return;
    }
    const TimeRange range = trendsRange(textOf(model_.defaults(), keys::dashboardRange));
    auto* card = new MetricCard(model_, metrics_[from], range);
    if (stagedHeader_) grid_->stage(card);
    else grid_->add(card);
    // The generation is copied into the timer: if showTrends raises the counter from 4 to 5
    // meanwhile, the pending step of series 4 stops here. Using this screen as context cancels the
    // timer when the screen is destroyed.
    QTimer::singleShot(0, this, [this, from, generation = trendsGeneration_] {
        if (generation == trendsGeneration_) addMetricCards(from + 1);
    });
}

// Replaces the old header and charts in one turn, so the reader never sees a new period above old
// charts.
void DashboardScreen::showStagedTrends() {
    QWidget& section = *trendsHeader_->parentWidget();
    FocusPlace focus(section);
    QWidget* header = stagedHeader_;
    // Cleared before the swap: showTrends deletes whatever is staged, and from here on this header
    // belongs to the visible page.
    stagedHeader_ = nullptr;
    // replaceWidget returns the layout item of the old header, which the caller must delete. The
    // old header widget itself survives that and is hidden and released below.
    delete section.layout()->replaceWidget(trendsHeader_, header);
    header->show();
    trendsHeader_->hide();
    // Deleted on a later turn rather than here, so that calls still running in the old header or
    // its picker can finish.
    trendsHeader_->deleteLater();
    trendsHeader_ = header;
    grid_->showStaged();
    // Comes after both swaps, when the new header and cards are there to receive the focus.
    focus.restore();
}

}  // namespace zeltara::dashboard
