/*
 * Keeps the clinical tabs, the item list and the detail pane in step with the model. A change of
 * the model or the tab goes through refresh(), which rebuilds the items, hands them to the
 * painter, settles the selection and then updates list, detail and mentions. Search and scope
 * changes redo the list alone, and a selection redoes the detail and the mentions. Two ScreenLoad
 * objects bring in what must be read from the database, and their results come back through
 * applyProcedures and applyMentions.
 */
#include "Zeltara/Clinical/ClinicalScreen.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Clinical/ClinicalDetailPane.hpp"
#include "Zeltara/Clinical/ClinicalItems.hpp"
#include "Zeltara/Clinical/ClinicalQueries.hpp"
#include "Zeltara/Clinical/ClinicalRowPainter.hpp"
#include "Zeltara/Clinical/ClinicalTexts.hpp"
#include "Zeltara/Clinical/MedicationTimeline.hpp"
#include "Zeltara/Clinical/TimelineRules.hpp"
#include "Zeltara/Clinical/VaccinationsView.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/SegmentButton.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::clinical {
namespace {

// Any stored text other than "active" counts as "all", so `scope_` holds one of two values.
std::string storedScope(const UserDefaults& defaults) {
    return textOf(defaults, keys::clinicalScope) == "active" ? "active" : "all";
}

}  // namespace

// The order matters: the widgets come first, then the two loads, then the model's change handlers,
// and refresh() last, because it uses the list, the painter, the detail pane and the mention load.
// `items_` starts as an empty vector, not null, so items() can be called at any time.
ClinicalScreen::ClinicalScreen(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      tab_(clinicalTab(textOf(model.defaults(), keys::clinicalTab))),
      scope_(storedScope(model.defaults())),
      items_(std::make_shared<const std::vector<ClinicalItem>>()) {
    setObjectName(QStringLiteral("clinicalScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());
    outer->addWidget(divider(this, SystemColor::separator, 1));

    stack_ = new QStackedWidget(this);
    auto* split = new QSplitter(Qt::Horizontal, stack_);
    split->setChildrenCollapsible(false);
    split->addWidget(buildListColumn());
    detail_ = new ClinicalDetailPane(model_, split);
    split->addWidget(detail_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({360, 800});
    listDetail_ = split;
    vaccinations_ = new VaccinationsView(model_, stack_);
    timeline_ = new MedicationTimeline(model_, 250, [this](const std::string& id) {
        // The selection is set before the tab so that setTab finds it, whether it rebuilds the
        // items or only moves the selection.
        selected_ = id;
        setTab(ClinicalTab::medications);
    }, stack_);
    stack_->addWidget(listDetail_);
    stack_->addWidget(vaccinations_);
    stack_->addWidget(timeline_);
    outer->addWidget(stack_, 1);

    procedureLoad_ = new ScreenLoad<LoadedProcedures>(
        model_, *this, {},
        [this]() -> ScreenLoad<LoadedProcedures>::Loader {
            // Gives an empty loader on the other tabs, so the procedures table is read only for
            // the tab that shows it.
            if (tab_ != ClinicalTab::procedures) return {};
            return [](const ReadContext& read) { return LoadedProcedures{procedureItems(read.db, &read.failures)}; };
        },
        [this](LoadedProcedures loaded) { applyProcedures(std::move(loaded)); });
    mentionLoad_ = new ScreenLoad<LoadedMentions, MentionKey>(
        model_, *this, {},
        // Rows read for another item, tab or revision never show.
        [this] { return MentionKey{selected_.value_or(""), tab_, model_.revision()}; },
        [this](const MentionKey& key) -> ScreenLoad<LoadedMentions, MentionKey>::Loader {
            // These tests mirror loadMentions: no item, no list or no names means nothing to
            // query.
            const ClinicalItem* item = findItem(*items_, selected_);
            if (!item || !hasList(tab_) || item->names.empty()) return {};
            if (tab_ == ClinicalTab::conditions) {
                const auto& conditions = model_.conditions();
                // A condition in the snapshot carries its own mentions, which loadMentions has
                // already shown.
                const bool inSnapshot = std::any_of(conditions.begin(), conditions.end(),
                                                    [&](const auto& condition) { return condition.id == item->id; });
                if (inSnapshot) return {};
            }
            // The tab and names are copied into the loader because it runs off the GUI thread,
            // where `items_` and `selected_` may be replaced meanwhile.
            return [tab = key.tab, names = item->names](const ReadContext& read) {
                return LoadedMentions{queryMentions(read.db, tab, names, &read.failures)};
            };
        },
        [this](LoadedMentions loaded) { applyMentions(std::move(loaded)); });

    model_.conditions.onChange(this, [this] { refresh(); });
    model_.medications.onChange(this, [this] { refresh(); });
    model_.revision.onChange(this, [this] { refresh(); });
    // Settings do not alter the items, so only the detail is shown again.
    model_.settings.onChange(this, [this] { showDetail(); });
    model_.focusSearchTick.onChange(this, [this] {
        const auto selection = model_.selection();
        search_->findRequested(selection ? std::optional<std::string>(std::string(rawID(*selection))) : std::nullopt);
    });
    updateControls();
    refresh();
}

QWidget* ClinicalScreen::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    auto* picker = new QWidget(bar);
    picker->setAccessibleName(QStringLiteral("Show"));
    picker->setMaximumWidth(680);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    const int count = static_cast<int>(std::size(allTabs));
    for (int i = 0; i < count; ++i) {
        const ClinicalTab tab = allTabs[i];
        auto* button = new SegmentButton(qt(title(tab)), SegmentButton::placeOf(i, count), picker);
        button->setObjectName(QStringLiteral("tab-") + qt(rawValue(tab)));
        button->setToolTip(plainToolTip(QStringLiteral("Show ") + qt(title(tab))));
        // The button's id is its index in `allTabs`; updateControls finds the button by the same
        // index.
        tabs_->addButton(button, i);
        segments->addWidget(button);
        // Qt emits clicked for the user's action but not for setChecked, so updateControls can
        // check a button without coming back here.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { setTab(tab); });
    }
    row->addWidget(picker);
    row->addStretch(1);
    return bar;
}

QWidget* ClinicalScreen::buildListColumn() {
    auto* column = new QWidget(this);
    column->setMinimumWidth(280);
    column->setMaximumWidth(460);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(6);
    search_ = new SearchField(qt(searchPrompt(tab_)), std::string(rawID(SidebarItem::clinical)), column);
    connect(search_, &SearchField::textChanged, this, [this](const QString& text) { setFilter(text.toStdString()); });
    line->addWidget(search_, 1);
    scopePicker_ = new QWidget(column);
    scopePicker_->setAccessibleName(QStringLiteral("Scope"));
    auto* scopeRow = new QHBoxLayout(scopePicker_);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->setSpacing(0);
    scopes_ = new QButtonGroup(this);
    scopes_->setExclusive(true);
    for (int i = 0; i < 2; ++i) {
        // The labels are left empty because the second one depends on the tab; updateControls
        // fills in both.
        auto* button = new SegmentButton(QString(), SegmentButton::placeOf(i, 2), scopePicker_);
        button->setObjectName(i == 0 ? QStringLiteral("scope-all") : QStringLiteral("scope-active"));
        scopes_->addButton(button, i);
        scopeRow->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, i] { setScope(i == 0 ? "all" : "active"); });
    }
    line->addWidget(scopePicker_);
    layout->addLayout(line);
    layout->addWidget(divider(column, SystemColor::separator, 1));

    auto painter = std::make_unique<ClinicalRowPainter>();
    // The list takes ownership of the painter, and this plain pointer is kept so that refresh()
    // can hand it new items.
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), column);
    list_->setObjectName(QStringLiteral("clinicalList"));
    connect(list_, &SectionedList::rowSelected, this, [this](const std::string& id) { select(id); });
    layout->addWidget(list_, 1);
    return column;
}

bool ClinicalScreen::libraryOpen() const { return model_.readingLibrary() != nullptr; }

// Stores the tab and brings the controls in line with it even when the tab is already showing,
// because the timeline's callback may have changed the selection beforehand.
void ClinicalScreen::setTab(ClinicalTab tab) {
    const bool changed = tab != tab_;
    tab_ = tab;
    model_.defaults().set(keys::clinicalTab.name, std::string(rawValue(tab)));
    updateControls();
    // With the tab unchanged the items are still right, so they are not rebuilt and the procedures
    // are not read again.
    if (!changed && hasList(tab)) {
        // The timeline's choice on the tab already shown: the selection alone moves.
        showList();
        showDetail();
        loadMentions();
        list_->reveal(selected_.value_or(""));
        return;
    }
    refresh();
    // refresh() has just shown the procedures held from an earlier read, if there are any; this
    // asks for a new read to replace them.
    if (tab == ClinicalTab::procedures) procedureLoad_->invalidate();
    if (selected_) list_->reveal(*selected_);
}

// The selection is left alone, so an item hidden by the new scope stays in the detail pane.
void ClinicalScreen::setScope(const std::string& scope) {
    scope_ = scope == "active" ? "active" : "all";
    model_.defaults().set(keys::clinicalScope.name, scope_);
    updateControls();
    showList();
}

void ClinicalScreen::setFilter(const std::string& filter) {
    if (filter == filter_) return;
    // Set before the search field is touched: a textChanged signal caused by setText comes back
    // here with the same text and ends at the first test.
    filter_ = filter;
    if (search_->text().toStdString() != filter) search_->setText(qt(filter));
    showList();
}

void ClinicalScreen::select(const std::optional<std::string>& id) {
    if (id == selected_) return;
    // Set before the list is told, so that a rowSelected signal with the same id returns at once
    // and does not load the mentions twice.
    selected_ = id;
    list_->setSelectedId(selected_);
    showDetail();
    loadMentions();
}

// Brings the tab buttons, the stacked page, the search prompt and the scope picker in line with
// `tab_` and `scope_`. It does not touch the items or the list.
void ClinicalScreen::updateControls() {
    const int index = static_cast<int>(std::find(std::begin(allTabs), std::end(allTabs), tab_) - std::begin(allTabs));
    if (auto* button = tabs_->button(index)) button->setChecked(true);
    if (tab_ == ClinicalTab::vaccinations) {
        stack_->setCurrentWidget(vaccinations_);
    } else if (tab_ == ClinicalTab::timeline) {
        stack_->setCurrentWidget(timeline_);
    } else {
        stack_->setCurrentWidget(listDetail_);
    }
    search_->lineEdit()->setPlaceholderText(qt(searchPrompt(tab_)));
    // Procedures have no scope to choose. `scope_` keeps its value while the picker is hidden, so
    // it applies again on the next tab.
    scopePicker_->setVisible(tab_ != ClinicalTab::procedures);
    scopePicker_->setToolTip(plainToolTip(qt(scopeHelp(tab_))));
    scopes_->button(0)->setText(QStringLiteral("All"));
    scopes_->button(1)->setText(qt(activeScopeTitle(tab_)));
    scopes_->button(scope_ == "active" ? 1 : 0)->setChecked(true);
}

// The painter gets the new items before showList names their ids, or the new rows would be looked
// up in the old index. Until then the painter's own shared pointer keeps the old vector alive.
void ClinicalScreen::refresh() {
    items_ = std::make_shared<const std::vector<ClinicalItem>>(
        clinical::items(tab_, model_.conditions(), model_.medications(), procedures_));
    painter_->setItems(items_);
    // The selection is settled only on a list tab with an open library. A visit to the timeline,
    // or a moment with no library and empty lists, therefore does not lose it.
    if (hasList(tab_) && libraryOpen()) {
        selected_ = keptSelection(*items_, visibleItems(*items_, filter_, scope_, tab_), selected_);
    }
    showList();
    showDetail();
    loadMentions();
    applyPictureHooks();
}

void ClinicalScreen::showList() {
    const std::vector<const ClinicalItem*> visible = visibleItems(*items_, filter_, scope_, tab_);
    std::vector<ListSection> sections;
    // The group title serves as both the id and the title of its section. The visible items are
    // pointers into `items_`, but the sections receive copies of the ids and so do not depend on
    // that vector.
    for (const auto& [title, rows] : groups(visible)) {
        ListSection section{title, title, {}, false};
        for (const ClinicalItem* item : rows) section.rowIds.push_back(item->id);
        sections.push_back(std::move(section));
    }
    list_->setSections(std::move(sections));
    // The test uses the unfiltered items: if there are some, an empty list is due to the filter or
    // scope, otherwise the tab has no data.
    if (!items_->empty()) {
        list_->setEmptyState("magnifyingglass", QStringLiteral("No Results for \u201C") + qt(filter_) + QStringLiteral("\u201D"),
                             QStringLiteral("Check the spelling or try a new search."));
    } else {
        list_->setEmptyState("cross.case", QStringLiteral("Nothing extracted yet"), qt(nothingExtractedDescription(tab_)));
    }
    // Repeated after the sections are replaced, so that the selection is marked among the new
    // rows.
    list_->setSelectedId(selected_);
}

void ClinicalScreen::showDetail() {
    // On a tab without a list the item is null, even if an id is still selected for later.
    const ClinicalItem* item = hasList(tab_) ? findItem(*items_, selected_) : nullptr;
    const zelt::Clinical::Medication* medication =
        item && tab_ == ClinicalTab::medications ? findMedication(model_.medications(), item->id) : nullptr;
    detail_->showItem(item, tab_, medication);
}

// Shows rows at once when they need no query, and otherwise starts a read. Having no item, no list
// or no names clears the mentions.
void ClinicalScreen::loadMentions() {
    const ClinicalItem* item = findItem(*items_, selected_);
    const auto assign = [this](std::vector<MentionRow> rows) {
        // Cancels a read still under way, so that its late result cannot replace the rows set
        // here.
        mentionLoad_->cancel();
        mentions_ = std::move(rows);
        detail_->setMentions(mentions_);
    };
    if (!item || !hasList(tab_) || item->names.empty()) return assign({});
    if (tab_ == ClinicalTab::conditions) {
        // A condition missing from the snapshot falls through to the query by name.
        for (const auto& condition : model_.conditions()) {
            if (condition.id == item->id) return assign(conditionMentions(condition));
        }
    }
    // The previous rows stay until the new ones arrive.
    mentionLoad_->invalidate();
}

void ClinicalScreen::applyMentions(LoadedMentions loaded) {
    mentions_ = std::move(loaded.rows);
    detail_->setMentions(mentions_);
}

void ClinicalScreen::applyProcedures(LoadedProcedures loaded) {
    procedures_ = std::move(loaded.items);
    // The result is kept in any case but shown only if its tab is still current. refresh() also
    // settles the selection, since the chosen procedure may be gone.
    if (tab_ == ClinicalTab::procedures) refresh();
}

void ClinicalScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The "clinicalTab" launch argument (or any stored text under that key) chooses the tab
    // each time the screen appears; a text that names no tab is the default tab.
    if (const auto wanted = model_.defaults().string("clinicalTab")) {
        const ClinicalTab tab = clinicalTab(*wanted);
        // Without this test, each appearance of the screen would rebuild the tab and read the
        // procedures again.
        if (tab != tab_) setTab(tab);
    }
    applyPictureHooks();
}

// Takes effect at most once, so it does not override a later choice by the user. With no items
// yet, or no match among them, the flag stays false and the next refresh or show tries again, for
// example once the procedures have been read.
void ClinicalScreen::applyPictureHooks() {
    // "-clinicalItem" selects an item of the tab by id or name, for pictures.
    if (pictureHooksApplied_ || items_->empty()) return;
    const auto wanted = model_.defaults().arguments().value("clinicalItem");
    if (!wanted) {
        // Without the argument there is nothing to wait for, so later calls return at the first
        // test.
        pictureHooksApplied_ = true;
        return;
    }
    for (const ClinicalItem& item : *items_) {
        if (item.id == *wanted || item.name == *wanted) {
            pictureHooksApplied_ = true;
            select(item.id);
            // The id is copied because `items_` may be replaced before the timer fires.
            const std::string id = item.id;
            // A zero timer runs once control is back in the event loop, after the current refresh
            // or show has finished. With `this` as its context, it is dropped if the screen is
            // destroyed first.
            QTimer::singleShot(0, this, [this, id] { list_->reveal(id); });
            return;
        }
    }
}

}  // namespace zeltara::clinical
