/*
 * Shows the detail of one health type and keeps it in step with the period, the stored data and
 * the user's choices. One load reads the pane's data and a second reads the comparison; their
 * results arrive in applyPane and applyCompare, which store them and call rebuild. rebuild makes a
 * fresh child pane from the stored state, so state that must outlive a rebuild, such as the
 * selected date and the compared type, is kept here. Settings changed inside a pane are written to
 * the defaults and come back through defaultsChanged.
 */
#include "Zeltara/Health/HealthDetailPane.hpp"

#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Zeltara/Health/EcgPane.hpp"
#include "Zeltara/Health/EcgSheet.hpp"
#include "Zeltara/Health/EventsPane.hpp"
#include "Zeltara/Health/MetricPane.hpp"
#include "Zeltara/Health/WorkoutsPane.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"

namespace zeltara::activity {

HealthDetailPane::HealthDetailPane(AppModel& model, std::string type, DefaultsKey rangeKey, bool showsLabsLink,
                                   QWidget* parent)
    : QWidget(parent), model_(model), type_(std::move(type)), rangeKey_(rangeKey), showsLabsLink_(showsLabsLink) {
    setObjectName(QStringLiteral("healthDetail"));
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new QStackedWidget(this);
    layout->addWidget(host_);
    selectedDate_ = new DateBinding(this);
    linked_ = new DateBinding(this);

    // A result of another period, type or revision is never shown.
    load_ = new ScreenLoad<PaneData, PaneTicket>(
        model_, *this, {}, [this] { return ticket(); },
        [](const PaneTicket& ticket) -> ScreenLoad<PaneData, PaneTicket>::Loader {
            // The loader captures the ticket by value and uses nothing of the pane itself, so it
            // reads for the state at the time it was made.
            return [ticket](const ReadContext& read) { return readPane(read.db, ticket, &read.failures, read.stop); };
        },
        [this](PaneData data) { applyPane(std::move(data)); });

    // A comparison read for another choice, period or revision is never shown.
    using CompareLoad = ScreenLoad<std::vector<ChartSeries>, std::optional<CompareTicket>>;
    compareLoad_ = new CompareLoad(
        model_, *this, {},
        [this] { return compareType_ ? std::optional<CompareTicket>({ticket(), *compareType_}) : std::nullopt; },
        [this](const std::optional<CompareTicket>& key) -> CompareLoad::Loader {
            // The row and title below come from info_, which is empty until applyPane has run. A
            // comparison wanted earlier is therefore not read here; applyPane invalidates this
            // load once the data is in.
            if (!key || !loaded_) return {};
            const CompareTicket ticket = *key;
            const zelt::Row* row = infoOf(info_, *compareType_);
            // Copied because infoOf returns a pointer into info_, and applyPane replaces that map
            // while a read may still be running.
            const std::optional<zelt::Row> catalogued = row ? std::optional<zelt::Row>(*row) : std::nullopt;
            const std::string title = displayName(*compareType_, info_);
            return [ticket, catalogued, title](const ReadContext& read) {
                return readCompare(read.db, ticket, catalogued, title, &read.failures, read.stop);
            };
        },
        [this](std::vector<ChartSeries> series) { applyCompare(std::move(series)); });

    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) { defaultsChanged(key); });
    model_.pendingECGDate.onChange(this, [this] { openPendingEcg(); });
}

TimeRange HealthDetailPane::period() const { return periodOf(textOf(model_.defaults(), rangeKey_)); }

PeriodContext HealthDetailPane::periodContext() const { return {model_.defaults(), model_.clock().now()}; }

Smoothing HealthDetailPane::smoothing() const {
    return Smoothing::fromRawValue(textOf(model_.defaults(), keys::healthSmoothing)).value_or(Smoothing::automatic);
}

PaneTicket HealthDetailPane::ticket() const {
    // Every input that makes a result out of date goes in here: the type, the resolved bounds of
    // the period and the data revision. A new input of readPane that can change belongs here too.
    return {type_, boundsOf(period(), periodContext()), model_.revision()};
}

QWidget* HealthDetailPane::content() const { return host_->currentWidget(); }

void HealthDetailPane::defaultsChanged(const QString& key) {
    const std::string name = key.toStdString();
    // The period setting keeps the same value when the user edits the dates of a custom range, so
    // the stamp is watched as well. It matters just while the custom period is selected.
    const bool periodChanged = name == rangeKey_.name || (name == keys::customRangeStamp.name && period() == TimeRange::custom);
    if (periodChanged) {
        // The list panes filter what they have; the metric pane reads the new period.
        if (isListPane(type_)) rebuild();
        else load_->invalidate();
        if (compareType_) compareLoad_->invalidate();
    } else if (name == keys::healthSmoothing.name && !isListPane(type_) && loaded_) {
        rebuild();
    }
}

// The order matters: data_, info_ and loaded_ must be set before rebuild and openPendingEcg, which
// read them. The selected date is cleared because it was picked in the previous data. The
// comparison is invalidated last, as its loader takes the title and row from the new info_.
void HealthDetailPane::applyPane(PaneData data) {
    data_ = std::move(data);
    info_ = typeInfo(data_.types);
    loaded_ = true;
    // A type isn't compared with itself.
    if (compareType_ == type_) compareType_.reset();
    selectedDate_->setValue(std::nullopt);
    rebuild();
    if (compareType_) compareLoad_->invalidate();
    openPendingEcg();
}

void HealthDetailPane::setCompareType(std::optional<std::string> type) {
    if (type == compareType_) return;
    compareType_ = std::move(type);
    if (!compareType_) {
        // With the choice gone, its series and the linked date would have nothing to refer to, so
        // both are cleared before the pane is built again.
        compareSeries_.clear();
        linked_->setValue(std::nullopt);
        rebuild();
        return;
    }
    // Shows the new choice in the pane at once; its series follows when applyCompare receives the
    // result.
    rebuild();
    compareLoad_->invalidate();
}

void HealthDetailPane::applyCompare(std::vector<ChartSeries> series) {
    compareSeries_ = std::move(series);
    rebuild();
}

void HealthDetailPane::rebuild() {
    QWidget* built = nullptr;
    if (type_ == "workouts") {
        built = new WorkoutsPane(data_.workouts, period(), periodContext());
    } else if (type_ == "ecg") {
        built = new EcgPane(data_.ecgs, [this](const zelt::Row& row) { openEcg(row); });
    } else if (type_ == "events") {
        built = new EventsPane(data_.events, period(), periodContext());
    } else {
        built = buildMetric();
    }
    replaceContent(*host_, built);
    // Emitted after the swap, so a listener that asks for content() gets the new pane.
    emit shown();
}

QWidget* HealthDetailPane::buildMetric() {
    MetricView view;
    view.facts = metricFacts(type_, info_);
    view.info = info_;
    // Passed as a pointer into data_, unlike the facts made for this view. applyPane assigns new
    // data to the same member and then rebuilds, so the pane that was built on the old values is
    // replaced in the same call.
    view.daily = &data_.daily;
    view.readings = data_.readings;
    view.samples = data_.samples;
    view.compareType = compareType_;
    view.compareSeries = compareSeries_;
    view.smoothing = smoothing();
    view.period = period();
    view.showsLabsLink = showsLabsLink_;
    MetricActions actions;
    // Stores the setting and no more. The redraw comes from the change signal, which reaches
    // defaultsChanged; showAll below works the same way for the period.
    actions.setSmoothing = [this](const std::string& value) { model_.defaults().set(keys::healthSmoothing.name, value); };
    actions.setCompare = [this](std::optional<std::string> type) {
        // Let the menu close before the pane is rebuilt under it.
        QMetaObject::invokeMethod(this, [this, type] { setCompareType(type); }, Qt::QueuedConnection);
    };
    actions.showAll = [this] { model_.defaults().set(rangeKey_.name, std::string(TimeRange(TimeRange::all).rawValue())); };
    return new MetricPane(model_, std::move(view), selectedDate_, linked_, std::move(actions));
}

// Called both when a date is requested and when the data arrives, since either can come first.
// Until the list is loaded the request is left in the model, and the call from applyPane then
// answers it.
void HealthDetailPane::openPendingEcg() {
    if (type_ != "ecg" || !loaded_) return;
    const auto pending = model_.pendingECGDate();
    if (!pending) return;
    // Once the list has loaded the request is answered: a date that matches nothing is dropped
    // rather than kept to pop up after some later import.
    model_.pendingECGDate = std::nullopt;
    if (const auto match = pendingMatch(data_.ecgs, *pending)) openEcg(data_.ecgs[*match]);
}

void HealthDetailPane::openEcg(const zelt::Row& row) {
    if (ecgSheet_) ecgSheet_->close();
    // The parent is the window and not this pane's content, so a rebuild behind the sheet doesn't
    // destroy it. The sheet takes its own copy of the row.
    auto* sheet = new EcgSheet(model_, row, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    ecgSheet_ = sheet;
    connect(sheet, &QObject::destroyed, this, [this, sheet] {
        // A closed sheet is deleted later, from the event loop. When openEcg replaces one sheet
        // with another, the old one's signal arrives after ecgSheet_ already points to the new,
        // and without this test it would clear that pointer.
        if (ecgSheet_ == sheet) ecgSheet_ = nullptr;
    });
    // open() returns at once, so the load and settings handlers of this pane go on working while
    // the sheet is up.
    sheet->open();
}

}  // namespace zeltara::activity
