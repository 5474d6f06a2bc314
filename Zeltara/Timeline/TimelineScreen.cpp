/*
 * Shows the loaded entries under a bar of filters, with a rail of years beside the list. A load
 * replaces entries_ and hands them to the painter; a filter change only runs refresh, which
 * filters and groups those entries again and updates bar, list and rail. The category and upcoming
 * choices live in the defaults store: the controls write there, and the store's changed signal
 * brings the new state back. The search text is kept in search_. Clicks arrive as row ids, are
 * resolved to an entry through the list's layout and the painter, and then act on the model or the
 * calendar.
 */
#include "Zeltara/Timeline/TimelineScreen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/CalendarHandOver.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Timeline/CategoryChip.hpp"
#include "Zeltara/Timeline/TimelineQuery.hpp"
#include "Zeltara/Timeline/TimelineRowPainter.hpp"
#include "Zeltara/Timeline/TimelineRowRules.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "ZeltCore/clinical/CalendarExport.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::timeline {
namespace {

constexpr int railWidth = 46;

}  // namespace

// The bar and body are built before the load and the first refresh, since refresh touches the
// button, count, chips, list and rail they create. The refresh at the end shows the empty state
// and the stored filters until entries arrive.
TimelineScreen::TimelineScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("timelineScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(divider(this, SystemColor::separator, 1));
    column->addWidget(buildBody(), 1);

    // The loaded entries carry the day they were folded on; the filters are applied here.
    load_ = new ScreenLoad<TimelineEntries>(
        model_, *this, {},
        [] {
            return [](const ReadContext& read) {
                return loadTimeline(read.db, zelt::calendar::isoDay(read.now), &read.failures);
            };
        },
        [this](TimelineEntries entries) { loaded(std::move(entries)); });

    // The controls only write to the store, so this is where their change takes effect; it also
    // picks up a change written from elsewhere. Other keys are ignored.
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        const std::string name = key.toStdString();
        if (name == keys::timelineCategories.name || name == keys::timelineUpcoming.name ||
            name == keys::timelineMessagesIntroduced.name || name == keys::timelineCheckupsIntroduced.name) {
            refilter();
        }
    });
    // Find in This Screen leaves the timeline in front and gives its filter the focus.
    model_.focusSearchTick.onChange(this, [this] {
        const auto selected = model_.selection();
        field_->findRequested(selected ? std::optional<std::string>(std::string(rawID(*selected))) : std::nullopt);
    });
    refresh();
}

TimelineScreen::~TimelineScreen() = default;

QWidget* TimelineScreen::buildBar() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    field_ = new SearchField(QStringLiteral("Filter the timeline"), std::string(rawID(SidebarItem::timeline)), bar);
    field_->setMaximumWidth(320);
    connect(field_, &SearchField::textChanged, this, [this](const QString& text) {
        search_ = text.toStdString();
        refilter();
    });
    row->addWidget(field_, 1);
    upcoming_ = new QPushButton(symbols::icon("calendar.badge.clock"), QStringLiteral("Upcoming only"), bar);
    buttons::makeSegment(*upcoming_);
    // Connected to clicked and not toggled: refresh calls setChecked, which does not emit clicked,
    // so putting the stored state on the button does not write it back.
    connect(upcoming_, &QPushButton::clicked, this, [this](bool on) { setUpcomingOnly(on); });
    row->addWidget(upcoming_);
    row->addStretch();
    count_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, bar);
    row->addWidget(count_);
    column->addLayout(row);

    auto* chipsHost = new QWidget(bar);
    auto* flow = new FlowLayout(6, 6, chipsHost);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TimelineCategory category : allCategories) {
        auto* chip = new CategoryChip(category, chipsHost);
        connect(chip, &QAbstractButton::clicked, this, [this, category] { toggleCategory(category); });
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    column->addWidget(chipsHost);
    return bar;
}

QWidget* TimelineScreen::buildBody() {
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto painter = std::make_unique<TimelineRowPainter>();
    // The list takes ownership of the painter on the next line; painter_ only points at it and is
    // valid as long as the list keeps it.
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), body);
    list_->setAccessibleName(QStringLiteral("Timeline"));
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(list_, &SectionedList::rowClicked, this, &TimelineScreen::rowClicked);
    // Activation names only the row and has no point in it, so it opens the entry without asking
    // hitAt.
    connect(list_, &SectionedList::rowActivated, this, [this](const std::string& id) {
        const auto place = list_->layout().find(id);
        if (!place) return;
        if (const TimelineItem* item = painter_->item(place->first, place->second)) openEntry(*item);
    });
    row->addWidget(list_, 1);

    railHost_ = new QWidget(body);
    auto* railRow = new QHBoxLayout(railHost_);
    railRow->setContentsMargins(0, 0, 0, 0);
    railRow->setSpacing(0);
    auto* line = new QFrame(railHost_);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, look::color(SystemColor::separator));
    line->setPalette(linePalette);
    railRow->addWidget(line);
    rail_ = new QScrollArea(railHost_);
    rail_->setFixedWidth(railWidth);
    scrollVertically(*rail_, {.bar = Qt::ScrollBarAlwaysOff});
    rail_->setAutoFillBackground(true);
    QPalette railPalette = rail_->palette();
    railPalette.setColor(QPalette::Window, look::color(SystemColor::secondaryBackground));
    rail_->setPalette(railPalette);
    rail_->viewport()->setAutoFillBackground(false);
    railRow->addWidget(rail_);
    railHost_->hide();
    row->addWidget(railHost_);
    return body;
}

CategoryChoice TimelineScreen::choice() const {
    return {textOf(model_.defaults(), keys::timelineCategories),
            flagOf(model_.defaults(), keys::timelineMessagesIntroduced),
            flagOf(model_.defaults(), keys::timelineCheckupsIntroduced)};
}

// Built anew for each refresh from the store, search_ and the clock. The day here is the present
// one, while the painter keeps the moment of the last load.
TimelineFilter TimelineScreen::filter() const {
    return {enabledCategories(choice()), flagOf(model_.defaults(), keys::timelineUpcoming), search_,
            zelt::calendar::isoDay(model_.clock().now())};
}

const std::vector<YearGroup>& TimelineScreen::groups() const { return painter_->groups(); }

void TimelineScreen::setSearch(const std::string& text) { field_->setText(qt(text)); }

void TimelineScreen::toggleCategory(TimelineCategory category) {
    const CategoryChoice next = toggled(choice(), category);
    // The flags first: the list is written last, and its change shows the new choice whole.
    model_.defaults().set(keys::timelineMessagesIntroduced.name, next.messagesIntroduced ? "1" : "0");
    model_.defaults().set(keys::timelineCheckupsIntroduced.name, next.checkupsIntroduced ? "1" : "0");
    model_.defaults().set(keys::timelineCategories.name, next.enabledRaw);
}

void TimelineScreen::setUpcomingOnly(bool on) {
    model_.defaults().set(keys::timelineUpcoming.name, on ? "1" : "0");
}

// entries_ is filled before the painter gets the pointer to its items, and setEntries has to run
// before refresh, which groups by positions in the new items.
void TimelineScreen::loaded(TimelineEntries entries) {
    entries_ = std::move(entries);
    loaded_ = true;
    painter_->setEntries(&entries_.items, model_.clock().now());
    // A new load: the list is laid out afresh even when its sections look the same.
    refresh(true);
}

// With relayout false the list is laid out again only when the groups or sections differ, so a
// keystroke that changes no entry keeps the layout as it is. The painter gets its groups before
// the list gets its sections, because row heights are asked for by section and row, and those are
// looked up in the groups.
void TimelineScreen::refresh(bool relayout) {
    const TimelineFilter current = filter();
    const std::vector<std::size_t> shown = filteredEntries(entries_, current);
    std::vector<YearGroup> grouped = yearGroups(entries_.items, shown, current.upcomingOnly);

    upcoming_->setChecked(current.upcomingOnly);
    count_->setText(qt(countText(shown.size(), entries_.items.size())));
    count_->setToolTip(plainToolTip(qt(foldingToolTip(entries_.rawCount, entries_.items.size()))));
    // Counted over all loaded entries, so a chip's number does not depend on the search or on
    // which chips are on. at() throws for a missing key, so categoryCounts has to cover the
    // category of every chip.
    const auto counts = categoryCounts(entries_.items);
    for (CategoryChip* chip : chips_) {
        const std::string raw(rawValue(chip->category()));
        chip->setState(current.enabled.contains(raw), counts.at(raw));
    }

    const EmptyTexts empty = emptyTexts(entries_.items.empty(), search_);
    list_->setEmptyState("calendar", qt(empty.title), qt(empty.description));
    std::vector<ListSection> sections = TimelineRowPainter::sections(entries_.items, grouped);
    if (relayout || grouped != painter_->groups() || sections != list_->layout().sections()) {
        painter_->setGroups(grouped);
        list_->setSections(std::move(sections));
    }
    rebuildRail(grouped);
}

void TimelineScreen::refilter() {
    refresh();
    // Another choice of entries is read from its beginning, not from where the last one was.
    list_->verticalScrollBar()->setValue(0);
}

// Makes one button per year, and hides the rail when fewer than two years leave nothing to jump
// between. Unchanged years return early and keep the existing buttons, so typing in the filter
// does not rebuild them each time.
void TimelineScreen::rebuildRail(const std::vector<YearGroup>& groups) {
    std::vector<std::string> years;
    years.reserve(groups.size());
    for (const YearGroup& group : groups) years.push_back(group.year);
    railHost_->setVisible(years.size() >= 2);
    if (years == railYears_) return;
    railYears_ = years;

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    const QFont font = look::tabularDigits(look::font(TextStyle::caption));
    for (const std::string& year : years) {
        auto* button = new QToolButton(column);
        button->setText(actionTitle(year));
        button->setFont(font);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        look::setTextColor(*button, SystemColor::secondaryText);
        const QString jump = QStringLiteral("Jump to ") + qt(year);
        button->setToolTip(plainToolTip(jump));
        button->setAccessibleName(jump);
        connect(button, &QToolButton::clicked, this, [this, year] { jumpTo(year); });
        layout->addWidget(button);
    }
    layout->addStretch();
    // setWidget deletes the previous column with its buttons, and it needs the new column to have
    // its layout already, or the column would not show.
    rail_->setWidget(column);
}

// The first year goes to scroll position 0, the very beginning of the list; later years are found
// by their section.
void TimelineScreen::jumpTo(const std::string& year) {
    const auto& groups = painter_->groups();
    if (groups.empty()) return;
    if (groups.front().year == year) {
        list_->verticalScrollBar()->setValue(0);
    } else {
        list_->scrollToSection(year);
    }
}

// Turns the id into section and row, then lets hitAt decide what was meant. An id that the current
// layout does not hold does nothing. hitAt limits extra to the shown chips, so the index into
// extras is in range.
void TimelineScreen::rowClicked(const std::string& id, QPoint position) {
    const auto place = list_->layout().find(id);
    if (!place) return;
    const TimelineItem* item = painter_->item(place->first, place->second);
    if (!item) return;
    const TimelineRowPainter::Hit hit = painter_->hitAt(place->first, place->second, position);
    switch (hit.kind) {
    case TimelineRowPainter::Hit::Kind::main: openEntry(*item); break;
    case TimelineRowPainter::Hit::Kind::calendar: addToCalendar(*item); break;
    case TimelineRowPainter::Hit::Kind::extra: openExtra(item->extras[hit.extra]); break;
    case TimelineRowPainter::Hit::Kind::none: break;
    }
}

void TimelineScreen::openEntry(const TimelineItem& item) {
    const RowTarget target = rowTarget(item.row);
    switch (target.kind) {
    case RowTarget::Kind::document: model_.open(target.value, target.page); break;
    case RowTarget::Kind::imaging: model_.openImaging(target.value, std::nullopt); break;
    // Both kinds end on the labs screen. The metric, and for an ECG its day, are set before the
    // selection, so they are in place when the change of selection takes effect.
    case RowTarget::Kind::ecg:
    case RowTarget::Kind::heartNotifications:
        if (target.kind == RowTarget::Kind::ecg) {
            model_.pendingECGDate = target.value;
            model_.selectedMetric = std::string("ECG recordings");
        } else {
            model_.selectedMetric = std::string("Heart notifications");
        }
        model_.compareMetric = std::nullopt;
        model_.selection = SidebarItem::labs;
        break;
    case RowTarget::Kind::nothing: break;
    }
}

void TimelineScreen::addToCalendar(const TimelineItem& item) {
    const DatedRow& row = item.row;
    // Asked again with the present day, because the button was painted for the day of the load: a
    // row of 2024-03-05 clicked after midnight is no longer upcoming and adds nothing.
    if (!showsCalendarButton(row, zelt::calendar::isoDay(model_.clock().now()))) return;
    const auto now = std::chrono::time_point_cast<std::chrono::system_clock::duration>(model_.clock().now());
    if (auto message = calendarHandOver::add(calendarEventTitle(row), row.dateText(), zelt::CalendarExport::notes(row.docTitle), now)) {
        model_.alertMessage = std::move(message);
    }
}

// An extra without a document id has no page to open, so its click does nothing.
void TimelineScreen::openExtra(const TimelineExtra& extra) {
    if (extra.docId) model_.open(*extra.docId, extra.page);
}

}  // namespace zeltara::timeline
