/*
 * Builds the detail pane of one measurement once and afterwards only refills its widgets. The
 * measurement arrives through setData and the meals through setMeals; the other choices live in
 * the stored defaults. A control writes its choice there, and the defaults' changed signal brings
 * it back to refresh or smoothingChanged. refresh computes shown_ with detailModel, and the show
 * methods copy parts of it into the widgets, so they rely on shown_ being current. Until data_ is
 * set, the handlers return early.
 */
#include "Zeltara/Labs/LabsDetailPane.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ZeltCore/util/Calendar.hpp"

#include "Zeltara/Labs/CompareMenu.hpp"
#include "Zeltara/Labs/MealChip.hpp"
#include "Zeltara/Labs/MealFilters.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/Conversation.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Card.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ReadingsTable.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/TrendChart.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::labs {
namespace {

const char* const glucoseText =
    "Glucose combines every glucose result: lab tests, readings from your home diary (when the diary says before or "
    "after which meal), and meter readings in Apple Health (with the meal time the meter recorded, when it did). A "
    "reading you typed into Apple Health that the diary also has is shown once, with both sources. The chart colours "
    "readings by fasting / after a meal / time not stated; the filters above tell breakfast, lunch and dinner apart.";
const char* const sourcesText =
    "Combines values machine-extracted from your documents with Apple Health. The same result found in several "
    "documents is shown once with every source. Units are converted (US mg/dL \u2192 mmol/L, lb \u2192 kg) so "
    "everything charts together; the value as printed in the document is in the Context column. Reference ranges and "
    "flags are the ones printed in the documents.";
const char* const compareText =
    "Each measurement keeps its own scale; the two charts share the time axis, and hovering one shows the nearest "
    "value in the other.";

QLabel* caption(const QString& text, QWidget* parent) {
    return styledLabel(text, {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}}, parent);
}

QToolButton* toolButton(const QString& text, std::string_view symbol, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(actionTitle(text));
    button->setIcon(symbols::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(plainToolTip(help));
    return button;
}

// A chart card: the rounded background, an optional title row with a close button, the content.
RoundedPanel* chartCard(QWidget* content, QLabel* title, std::function<void()> close, QWidget* parent) {
    // Without a title the card is just the background around the content, and a close action has
    // nowhere to go. The connection uses the card as its context, so it ends with the card.
    auto* card = new RoundedPanel(12, SystemColor::secondaryBackground, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    if (title) {
        auto* row = new QHBoxLayout;
        row->addWidget(title);
        row->addStretch(1);
        if (close) {
            auto* button = new QToolButton(card);
            button->setAutoRaise(true);
            button->setIcon(symbols::tintedIcon("xmark.circle.fill", look::color(SystemColor::secondaryText)));
            button->setToolTip(QStringLiteral("Stop comparing"));
            button->setAccessibleName(QStringLiteral("Stop comparing"));
            QObject::connect(button, &QToolButton::clicked, card, std::move(close));
            row->addWidget(button);
        }
        column->addLayout(row);
    }
    column->addWidget(content);
    return card;
}

// What of the period the charts read besides their inputs (their axis and summary).
std::string periodKey(TimeRange range, const PeriodContext& context) {
    // The resolved start and end are part of the key because one raw value can stand for other
    // days once the stored custom dates or the clock have changed. A missing start or end leaves
    // its part empty.
    const auto start = range.start(context);
    return std::string(range.rawValue()) + '|' + (start ? zelt::calendar::isoDay(*start) : std::string()) + '|' +
           range.endISO(context).value_or("");
}

}  // namespace

LabsDetailPane::LabsDetailPane(AppModel& model, DateBinding& selectedDate, QWidget* parent)
    : QWidget(parent), model_(model), selectedDate_(selectedDate), linked_(new DateBinding(this)) {
    setObjectName(QStringLiteral("labsDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    outer->addWidget(scroll_);

    auto* column = scrollColumn(*scroll_, {.margins = {20, 16, 20, 20}, .spacing = 14,
                                           .scroll = {.bar = Qt::ScrollBarAlwaysOn}});
    QWidget* content = scroll_->widget();
    // The header and the controls are created with the pane as parent; adding them to this column
    // moves them under the scrolled content.
    column->addWidget(buildHeader());
    column->addWidget(buildControls());
    mealRow_ = new QWidget(content);
    column->addWidget(mealRow_);
    tiles_ = new QWidget(content);
    // The layout is installed once here; showTiles fetches it again from the widget and only
    // exchanges its items.
    new FlowLayout(10, 10, tiles_);
    column->addWidget(tiles_);

    // Captures the model by reference, so the model has to outlive both charts.
    const auto now = [&model] { return model.clock().now(); };
    TrendChartActions mainActions;
    mainActions.onOpen = [this](const ChartPoint& point) {
        // A point without a document does nothing when opened.
        if (point.docID) model_.open(*point.docID, point.page);
    };
    mainActions.onAnnotation = [this](const ChartAnnotation& mark) {
        // A mark that has both a document and a study opens the document.
        if (mark.docID) model_.open(*mark.docID, mark.page);
        else if (mark.studyID) model_.openImaging(mark.studyID, std::nullopt);
    };
    // Only writes the stored range; the chart and the table follow when the defaults report the
    // change.
    mainActions.onShowAll = [this] { setStored(keys::labsRange, "All"); };
    mainChart_ = new TrendChart({}, model_.defaults(), now, linked_, &selectedDate_, mainActions, content);
    column->addWidget(chartCard(mainChart_, nullptr, {}, content));

    TrendChartActions compareActions;
    // The second chart shares just the opening of documents: it gets no marks, no "show all" and,
    // below, no selected date. The hovered date in linked_ is what ties it to the main chart.
    compareActions.onOpen = mainActions.onOpen;
    compareTitle_ = styledLabel(QString(), TextStyle::headline, std::nullopt, content);
    compareChart_ = new TrendChart({}, model_.defaults(), now, linked_, nullptr, compareActions, content);
    // Closing clears only the model's choice. The card itself disappears once setData brings data
    // without a comparison.
    compareCard_ = chartCard(compareChart_, compareTitle_, [this] { model_.compareMetric = std::nullopt; }, content);
    column->addWidget(compareCard_);
    compareCaption_ = caption(qt(std::string_view(compareText)), content);
    column->addWidget(compareCaption_);

    otherUnits_ = new QWidget(content);
    auto* unitsRow = new QHBoxLayout(otherUnits_);
    unitsRow->setContentsMargins(0, 0, 0, 0);
    unitsRow->setSpacing(6);
    auto* info = new QLabel(otherUnits_);
    info->setPixmap(symbols::tinted("info.circle", 14, look::color(SystemColor::secondaryText)));
    unitsRow->addWidget(info, 0, Qt::AlignTop);
    otherUnitsText_ = styledLabel(QString(), {TextStyle::callout, SystemColor::secondaryText, 1, std::nullopt, true, {}},
                                  otherUnits_);
    unitsRow->addWidget(otherUnitsText_, 1);
    column->addWidget(otherUnits_);

    ReadingsTableActions tableActions;
    tableActions.onShowAll = [this] { setStored(keys::labsRange, "All"); };
    tableActions.openLink = [this](const std::string& id, std::optional<std::int64_t> page) { model_.open(id, page); };
    // Lets the table ask whether the labs screen is the one selected at that moment, since this
    // pane can exist while another screen is in front.
    tableActions.onSelectedScreen = [this] { return model_.selection() == SidebarItem::labs; };
    table_ = new ReadingsTable({}, model_.defaults(), &selectedDate_, tableActions, content);
    table_->setMinimumHeight(320);
    auto* tableCard = new RoundedPanel(12, SystemColor::secondaryBackground, content);
    auto* tableColumn = new QVBoxLayout(tableCard);
    tableColumn->setContentsMargins(12, 12, 12, 12);
    tableColumn->addWidget(table_);
    column->addWidget(tableCard);

    glucoseCaption_ = caption(qt(std::string_view(glucoseText)), content);
    column->addWidget(glucoseCaption_);
    column->addWidget(caption(qt(std::string_view(sourcesText)), content));
    column->addStretch(1);

    // Sorts the changed key by how much it affects: smoothing takes the short path, the listed
    // keys recompute the whole model, and other keys are ignored. A new stored choice that
    // detailModel reads has to join this list, or the pane will not follow it.
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string name = key.toStdString();
        if (name == keys::labsSmoothing.name) return smoothingChanged();
        for (const DefaultsKey& watched : {keys::labsRange, keys::customRangeStamp, keys::customRangeFrom,
                                           keys::customRangeTo, keys::labsColorBy, keys::labsShowEvents}) {
            if (name == watched.name) return refresh();
        }
    });
    // The favourites affect only the star, so the header alone is redone.
    model_.trendNames.onChange(this, [this] { showHeader(); });
    // These three feed the Compare menu and the visibility of the ask button, but none of them
    // goes into shown_, so no chart is recomputed.
    for (const FieldSignal* signal : {model_.compareMetric.signal(), model_.analytes.signal(), model_.settings.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { showControls(); });
    }
    // The event marks are part of the chart inputs and therefore need the full refresh.
    model_.chartEvents.onChange(this, [this] { refresh(); });
    // The export date appears only in the note passed to the table.
    model_.healthDataThrough.onChange(this, [this] { showTable(); });
}

QWidget* LabsDetailPane::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    name_ = selectable(styledLabel(QString(), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}}, header),
                       false);
    name_->setObjectName(QStringLiteral("labsName"));
    row->addWidget(name_, 0, Qt::AlignBaseline);
    chipHost_ = new QWidget(header);
    auto* chipRow = new QHBoxLayout(chipHost_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chipHost_, 0, Qt::AlignVCenter);
    mealLine_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText, header);
    mealLine_->setObjectName(QStringLiteral("labsMealLine"));
    row->addWidget(mealLine_, 0, Qt::AlignVCenter);
    star_ = new QToolButton(header);
    star_->setObjectName(QStringLiteral("labsStar"));
    star_->setAutoRaise(true);
    connect(star_, &QToolButton::clicked, this, [this] {
        // data_ is read at the moment of the click, so the star acts on the measurement then
        // shown. The icon is not changed here; that follows from the change of trendNames.
        if (data_) model_.toggleFavorite(data_->name);
    });
    row->addWidget(star_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return header;
}

QWidget* LabsDetailPane::buildControls() {
    auto* controls = new QWidget(this);
    auto* flow = new FlowLayout(8, 6, controls);

    compareButton_ = toolButton(QStringLiteral("Compare"), "square.split.1x2",
                                QStringLiteral("Show another measurement on the same time axis"), controls);
    compareButton_->setObjectName(QStringLiteral("labsCompare"));
    compareButton_->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty and is filled by showControls.
    compareButton_->setMenu(new QMenu(compareButton_));
    flow->addWidget(compareButton_);

    smoothing_ = new QComboBox(controls);
    smoothing_->setObjectName(QStringLiteral("labsSmoothing"));
    smoothing_->setAccessibleName(QStringLiteral("Grouping"));
    smoothing_->setToolTip(QStringLiteral("How dense Apple Health readings are drawn"));
    // The item text is the raw value itself: it is stored as it stands and found again by text in
    // showControls.
    for (const Smoothing& mode : Smoothing::allCases()) smoothing_->addItem(qt(mode.rawValue()));
    // activated fires only for a choice by the user. showControls sets the index from code, and
    // with currentIndexChanged that would write the value back.
    connect(smoothing_, &QComboBox::activated, this,
            [this](int index) { setStored(keys::labsSmoothing, smoothing_->itemText(index).toStdString()); });
    flow->addWidget(smoothing_);

    colorBy_ = new QWidget(controls);
    colorBy_->setObjectName(QStringLiteral("labsColorBy"));
    colorBy_->setAccessibleName(QStringLiteral("Colour"));
    colorBy_->setToolTip(QStringLiteral("Colour the chart by meal time (fasting, after a meal, time not stated) or by "
                                        "where each reading comes from (documents, Apple Health)"));
    auto* segments = new QHBoxLayout(colorBy_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    colorGroup_ = new QButtonGroup(colorBy_);
    // The chosen segment in the accent colour, so that it reads as chosen in both appearances.
    colorBy_->setStyleSheet(QStringLiteral("QToolButton:checked { background: %1; border: 1px solid %2; }")
                                .arg(look::color(SystemColor::accent, 0.22).name(QColor::HexArgb),
                                     look::color(SystemColor::accent).name(QColor::HexArgb)));
    // The segments join the group in the order of allCases, and showControls picks them by
    // position, so a new order or a further choice has to be matched there. The group is exclusive
    // by default, which keeps one segment checked.
    for (const MetricData::ColorBy& choice : MetricData::ColorBy::allCases()) {
        auto* segment = new QToolButton(colorBy_);
        segment->setText(qt(choice.rawValue()));
        segment->setCheckable(true);
        colorGroup_->addButton(segment);
        segments->addWidget(segment);
        connect(segment, &QToolButton::clicked, this,
                [this, raw = std::string(choice.rawValue())] { setStored(keys::labsColorBy, raw); });
    }
    flow->addWidget(colorBy_);

    events_ = toolButton(QStringLiteral("Events"), "flag",
                         QStringLiteral("Mark medication first mentions and imaging dates on the chart"), controls);
    events_->setObjectName(QStringLiteral("labsEvents"));
    events_->setCheckable(true);
    // clicked, unlike toggled, stays silent when showControls calls setChecked, so showing the
    // stored state does not store it again.
    connect(events_, &QToolButton::clicked, this,
            [this](bool on) { setStored(keys::labsShowEvents, on ? "1" : "0"); });
    flow->addWidget(events_);

    ask_ = toolButton(QStringLiteral("Ask about this"), "bubble.left.and.text.bubble.right",
                      QStringLiteral("Ask the assistant about this measurement"), controls);
    ask_->setObjectName(QStringLiteral("labsAsk"));
    connect(ask_, &QToolButton::clicked, this, [this] {
        if (!data_) return;
        // Switches to the ask screen first, then sends, so the question appears on the screen in
        // front.
        model_.selection = SidebarItem::ask;
        model_.conversation().send(askQuestion(data_->name));
    });
    flow->addWidget(ask_);
    return controls;
}

void LabsDetailPane::setData(std::shared_ptr<const MetricData> data, std::shared_ptr<const MetricData> compare) {
    // Both are replaced before the refresh, so that a measurement is not shown beside the previous
    // one's comparison. With null data refresh returns at once and the widgets keep what they
    // showed.
    data_ = std::move(data);
    compare_ = std::move(compare);
    refresh();
}

void LabsDetailPane::setMeals(std::set<MealTime> meals) {
    // An unchanged set stops here, which saves recomputing the model and rebuilding the chips.
    if (meals == meals_) return;
    meals_ = std::move(meals);
    refresh();
}

DetailState LabsDetailPane::state() const {
    // The stored choices are read afresh on each call, so the pane keeps no copy that could fall
    // behind.
    const UserDefaults& defaults = model_.defaults();
    return {meals_, textOf(defaults, keys::labsRange), textOf(defaults, keys::labsSmoothing),
            textOf(defaults, keys::labsColorBy), flagOf(defaults, keys::labsShowEvents)};
}

void LabsDetailPane::setStored(const DefaultsKey& key, const std::string& value) {
    // Does not refresh by itself; the update comes through the connection to the defaults' changed
    // signal.
    model_.defaults().set(key.name, value);
}

void LabsDetailPane::refresh() {
    if (!data_) return;
    // The clock is read once, so that the model and the period key below refer to the same moment.
    const PeriodContext context{model_.defaults(), model_.clock().now()};
    shown_ = detailModel(*data_, compare_.get(), state(), model_.chartEvents(), context);
    std::string period = periodKey(shown_.range, context);
    // Compared before the old key is overwritten. When the period has moved, showCharts hands over
    // the inputs even if they are equal.
    const bool samePeriod = period == chartsPeriod_;
    chartsPeriod_ = std::move(period);
    // The show methods read shown_, so they come after detailModel. mealRow_ and the tiles are
    // refilled only from here, which is why their methods have no check of data_ of their own.
    showHeader();
    showControls();
    showMealChips();
    showTiles();
    showCharts(samePeriod);
    showTable();
}

// The smoothing changes only how the charts draw their points: the rest of the pane stays.
void LabsDetailPane::smoothingChanged() {
    if (!data_) return;
    const Smoothing smoothing = Smoothing::fromRawValue(state().smoothingRaw).value_or(Smoothing::automatic);
    // Patches the inputs in place rather than calling detailModel, so the series, tiles and
    // readings are not computed again.
    shown_.main.smoothing = smoothing;
    if (shown_.comparison) shown_.comparison->smoothing = shown_.main.smoothing;
    showControls();
    // The period has not moved, so the comparison of inputs alone decides whether a chart is given
    // new ones.
    showCharts(true);
}

void LabsDetailPane::showHeader() {
    // Also reached from the trendNames signal, which can arrive before there is a measurement.
    if (!data_) return;
    name_->setText(qt(shown_.filtered.name));
    clearLayout(*chipHost_->layout());
    chipHost_->layout()->addWidget(
        new Chip(qt(LabCategory::of(shown_.filtered.name).id()), look::color(SystemColor::secondaryText), chipHost_));
    mealLine_->setVisible(data_->isFamily);
    mealLine_->setText(qt(headerMealLine(meals_)));
    const auto& favourites = model_.trendNames();
    // Tests data_->name, the same name the star's click toggles.
    const bool pinned = std::find(favourites.begin(), favourites.end(), data_->name) != favourites.end();
    star_->setIcon(pinned ? symbols::tintedIcon("star.fill", look::color(SystemColor::yellow))
                          : symbols::tintedIcon("star", look::color(SystemColor::secondaryText)));
    star_->setToolTip(pinned ? QStringLiteral("Remove from the Dashboard trends")
                             : QStringLiteral("Show on the Dashboard trends"));
    star_->setAccessibleName(pinned ? QStringLiteral("Remove from Dashboard") : QStringLiteral("Show on Dashboard"));
}

void LabsDetailPane::showControls() {
    if (!data_) return;
    // Computed on each call, which is cheap beside filling the widgets; the result doubles as the
    // key that tells whether the menu is out of date.
    CompareMenuContent content = compareMenu(model_.analytes(), data_->name, model_.compareMetric());
    // Hundreds of measurements make a large menu: it is rebuilt only when what it lists changes.
    if (content != menuShown_) {
        compareButton_->setText(actionTitle(content.label));
        QMenu* menu = compareButton_->menu();
        menu->clear();
        // Each action keeps its own copy of the name, because it runs long after the loop variable
        // is gone.
        const auto choose = [this](const std::string& name) { return [this, name] { model_.compareMetric = name; }; };
        if (content.stopComparing) {
            menu->addAction(QStringLiteral("Stop Comparing"), this, [this] { model_.compareMetric = std::nullopt; });
            menu->addSeparator();
        }
        if (!content.suggested.empty()) {
            menu->addSection(QStringLiteral("Suggested"));
            for (const std::string& name : content.suggested) menu->addAction(actionTitle(name), this, choose(name));
        }
        for (const CompareSubmenu& submenu : content.categories) {
            QMenu* sub = menu->addMenu(actionTitle(submenu.category.id()));
            for (const std::string& name : submenu.names) sub->addAction(actionTitle(name), this, choose(name));
        }
        // Moved only after the menu is filled, since the loops above still read it.
        menuShown_ = std::move(content);
    }

    smoothing_->setVisible(shown_.dense);
    const int smoothingIndex = smoothing_->findText(qt(state().smoothingRaw));
    // findText gives -1 for a stored text that is not in the list; the first mode is then shown.
    smoothing_->setCurrentIndex(smoothingIndex >= 0 ? smoothingIndex : 0);
    colorBy_->setVisible(data_->isFamily);
    // The same comparison as in detailModel, where anything but "By source" means by meal, so the
    // checked segment and the chart agree.
    const bool bySource = state().colorByRaw == "By source";
    colorGroup_->buttons().at(bySource ? 0 : 1)->setChecked(true);
    events_->setChecked(flagOf(model_.defaults(), keys::labsShowEvents));
    ask_->setVisible(model_.settings().hasAPIKey() && model_.conversation().acceptsQuestions());
}

void LabsDetailPane::showMealChips() {
    // A widget holds one layout at a time, so the old one has to go before the new FlowLayout can
    // be installed.
    delete mealRow_->layout();
    // deleteLater and not delete: this can run inside the clicked handler of one of these very
    // chips, through chooseMeals, setMeals and refresh, and the chip must survive until its signal
    // has returned.
    for (QWidget* child : mealRow_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
    mealRow_->setVisible(data_->isFamily);
    // The old chips are already on their way out, so a measurement outside the family leaves the
    // row empty as well as hidden.
    if (!data_->isFamily) return;
    auto* flow = new FlowLayout(6, 6, mealRow_);
    const MealFilterRow row = mealFilterRow(*data_, meals_);
    const std::vector<MealTime> present = presentMeals(*data_);
    for (const MealChipContent& chip : row.chips) {
        std::optional<QColor> dot;
        // A chip without a meal is the "All" chip and gets no colour dot.
        if (chip.meal) dot = look::color(chip.meal->group().color());
        auto* button = new MealChip(qt(chip.label), qt(chip.countText()), dot, chip.on, mealRow_);
        button->setAccessibleName(qt(chip.accessibilityLabel()));
        flow->addWidget(button);
        // The meal and the list of present meals are captured by value, because the locals end
        // with this method. meals_ is read at the click instead.
        connect(button, &MealChip::clicked, this, [this, meal = chip.meal, present] {
            // "All" keeps the selected date; the meal chips clear it.
            if (!meal) return chooseMeals({}, false);
            chooseMeals(toggledMeals(meals_, *meal, present), true);
        });
    }
    if (row.allAfterMeals) {
        auto* link = buttons::link(QStringLiteral("All after meals"), TextStyle::callout, mealRow_);
        link->setToolTip(QStringLiteral("Show after-breakfast, after-lunch and after-dinner readings together"));
        flow->addItem(new QWidgetItem(new QWidget(mealRow_)));  // the small space before the link
        flow->addWidget(link);
        connect(link, &QPushButton::clicked, this, [this, present] { chooseMeals(afterMeals(present), true); });
    }
}

void LabsDetailPane::chooseMeals(std::set<MealTime> meals, bool clearsDate) {
    // Cleared before setMeals, so the date goes even when the meals turn out the same and setMeals
    // returns early.
    if (clearsDate) selectedDate_.setValue(std::nullopt);
    setMeals(std::move(meals));
}

void LabsDetailPane::showTiles() {
    QLayout* flow = tiles_->layout();
    // The tiles are rebuilt from nothing, since their number and style can differ between
    // measurements.
    clearLayout(*flow);
    for (const StatTileContent& tile : shown_.tiles) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        // A tile without a value shows only its caption.
        if (!tile.value.empty()) {
            QLabel* value = nullptr;
            if (tile.style == StatTileContent::Style::large) {
                auto* row = new QHBoxLayout;
                row->setSpacing(6);
                value = styledLabel(qt(tile.value), {TextStyle::title2, std::nullopt, 1, QFont::DemiBold, false, {}});
                row->addWidget(value, 0, Qt::AlignBaseline);
                row->addWidget(new FlagBadge(tile.flag, false), 0, Qt::AlignVCenter);
                row->addStretch(1);
                column->addLayout(row);
            } else if (tile.style == StatTileContent::Style::callout) {
                // Callout values are running text, so they can be selected and are capped at 520,
                // like the caption below them.
                value = selectable(styledLabel(qt(tile.value), TextStyle::callout));
                value->setMaximumWidth(520);
                column->addWidget(value);
            } else {
                value = styledLabel(qt(tile.value), {TextStyle::title3, std::nullopt, 1, QFont::Medium, false, {}});
                column->addWidget(value);
            }
            // Each of the three branches has set value by now.
            value->setFont(look::tabularDigits(value->font()));
        }
        if (!tile.caption.empty()) {
            QLabel* line = styledLabel(qt(tile.caption), TextStyle::caption, SystemColor::secondaryText);
            if (tile.style == StatTileContent::Style::callout) {
                line->setWordWrap(true);
                line->setMaximumWidth(520);
            }
            column->addWidget(line);
        }
        flow->addWidget(new StatTile(qt(tile.title), content));
    }
}

void LabsDetailPane::showCharts(bool samePeriod) {
    // A chart whose inputs did not change keeps what it prepared and drew.
    mainChart_->setMinimumHeight(static_cast<int>(shown_.main.height));
    // The period is checked as well as the inputs, because equal inputs can still need another
    // axis once the days behind the range have moved.
    if (!samePeriod || mainChart_->inputs() != shown_.main) mainChart_->setInputs(shown_.main);
    // The hover is shared only while comparing: alone, the main chart shows no date another chart left.
    if (!shown_.comparison) linked_->setValue(std::nullopt);
    compareCard_->setVisible(shown_.comparison.has_value());
    compareCaption_->setVisible(shown_.comparison.has_value());
    // The comparison inputs come from compare_ at the last refresh; compare_ is needed here too,
    // for the title.
    if (shown_.comparison && compare_) {
        compareTitle_->setText(qt(compare_->name));
        if (!samePeriod || compareChart_->inputs() != *shown_.comparison) compareChart_->setInputs(*shown_.comparison);
    }
}

void LabsDetailPane::showTable() {
    // Runs on its own when the export date changes, and then uses the readings already in shown_.
    if (!data_) return;
    otherUnits_->setVisible(shown_.otherUnitsNote.has_value());
    otherUnitsText_->setText(qt(shown_.otherUnitsNote.value_or("")));
    ReadingsTableInputs inputs;
    inputs.readings = shown_.readings;
    inputs.valueTitle = QStringLiteral("Value");
    inputs.name = qt(shown_.tableName);
    inputs.period = qt(shown_.phrase);
    // The note looks at the meal-filtered data of all time, not just the period, so it can appear
    // even when the period holds no Apple Health reading.
    if (const auto note = healthNote(shown_.filtered, model_.healthDataThrough())) inputs.note = qt(*note);
    table_->setInputs(std::move(inputs));
    glucoseCaption_->setVisible(data_->isFamily);
}

}  // namespace zeltara::labs
