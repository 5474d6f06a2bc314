/*
 * Joins the searchable results list on the left to a stack of detail pages on the right. The
 * model's selectedMetric is the centre: a click in the list only sets it, and the change handler
 * then updates the list, the meals, the visible page and the background load. Loaded data comes
 * back through applyLoaded, and showDetail decides again which page is on top. Changes of the
 * search, the list filter or the analytes all end in showList, which rebuilds the sections from
 * one shared snapshot of the analytes. Folding is remembered in collapsed_, apart from what a
 * search temporarily opens.
 */
#include "Zeltara/Labs/LabsScreen.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Health/HealthDetailPane.hpp"
#include "Zeltara/Labs/AnalytePainter.hpp"
#include "Zeltara/Labs/LabsDetailPane.hpp"
#include "Zeltara/Labs/LabsList.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/DateBinding.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::labs {

LabsScreen::LabsScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), collapsed_(initialCollapsed()), lastSelected_(model.selectedMetric()) {
    setObjectName(QStringLiteral("labsScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);
    split->addWidget(buildListColumn());

    selectedDate_ = new DateBinding(this);
    detail_ = new QStackedWidget(split);
    detail_->setMinimumWidth(480);
    pane_ = new LabsDetailPane(model_, *selectedDate_, detail_);
    progress_ = new QWidget(detail_);
    auto* progressColumn = new QVBoxLayout(progress_);
    auto* spinner = new QProgressBar(progress_);
    // An empty range makes the bar a busy indicator, as the load reports no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    progressColumn->addWidget(spinner, 0, Qt::AlignCenter);
    empty_ = new EmptyStateView("chart.xyaxis.line", QStringLiteral("Select a result"), QString(), nullptr, detail_);
    // The three lasting pages of the stack; showRecord adds a fourth when a health record is
    // selected.
    for (QWidget* side : {static_cast<QWidget*>(pane_), progress_, static_cast<QWidget*>(empty_)}) {
        detail_->addWidget(side);
    }
    split->addWidget(detail_);
    // The list grows with the window too (a quarter of what it gains), so that long names and
    // values have room on a wide screen.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({310, 900});

    load_ = new ScreenLoad<Loaded, LoadKey>(
        model_, *this, {},
        // A load started for other names, or before the library changed again, shows nothing.
        [this] { return loadKey(model_.selectedMetric(), model_.compareMetric(), model_.revision()); },
        [](const LoadKey& key) -> ScreenLoad<Loaded, LoadKey>::Loader {
            // The key is copied into the loader, so it reads the names the load was started for,
            // whatever the model holds by then.
            return [key](const ReadContext& read) {
                Loaded loaded{nullptr, nullptr};
                if (key.name) loaded.data = std::make_shared<MetricData>(MetricData::load(read.db, *key.name, &read.failures));
                // A load told to stop after the first read skips the second one.
                if (key.compare && !read.stop.stop_requested()) {
                    loaded.compare = std::make_shared<MetricData>(MetricData::load(read.db, *key.compare, &read.failures));
                }
                return loaded;
            };
        },
        [this](Loaded loaded) { applyLoaded(std::move(loaded)); });

    model_.analytes.onChange(this, [this] { analytesChanged(); });
    // After the load helper has started its load for the new revision: a new default selection
    // or a redirect supersedes it.
    model_.revision.onChange(this, [this] { settleSelection(); });
    model_.selectedMetric.onChange(this, [this] { selectionChanged(); });
    model_.compareMetric.onChange(this, [this] { load_->invalidate(); });
    model_.focusSearchTick.onChange(this, [this] {
        const auto selected = model_.selection();
        search_->findRequested(selected ? std::optional<std::string>(std::string(rawID(*selected))) : std::nullopt);
    });
    // The first fill needs the painter, the list and all three pages, so it comes after everything
    // above is built.
    analytesChanged();
}

QWidget* LabsScreen::buildListColumn() {
    auto* column = new QWidget(this);
    column->setMinimumWidth(270);
    column->setMaximumWidth(640);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* filterLine = new QHBoxLayout;
    filterLine->setContentsMargins(8, 8, 8, 8);
    filterLine->setSpacing(6);
    search_ = new SearchField(QStringLiteral("Search results"), std::string(rawID(SidebarItem::labs)), column);
    connect(search_, &SearchField::textChanged, this, [this](const QString& text) { setFilter(text.toStdString()); });
    filterLine->addWidget(search_, 1);
    listFilterBox_ = new QComboBox(column);
    listFilterBox_->setObjectName(QStringLiteral("labsShow"));
    listFilterBox_->setAccessibleName(QStringLiteral("Show"));
    listFilterBox_->setFixedWidth(118);
    listFilterBox_->setToolTip(plainToolTip(QStringLiteral(
        "Show all results, only those flagged in the latest document, or only those with enough values to chart")));
    for (const ListFilterChoice& choice : listFilterChoices()) listFilterBox_->addItem(qt(choice.title), qt(choice.value));
    // `activated` fires only for a choice by the user, so setCurrentIndex in setListFilter does
    // not come back here.
    connect(listFilterBox_, &QComboBox::activated, this,
            [this](int index) { setListFilter(listFilterBox_->itemData(index).toString().toStdString()); });
    filterLine->addWidget(listFilterBox_);
    layout->addLayout(filterLine);
    layout->addWidget(divider(column, SystemColor::separator, 1));

    auto painter = std::make_unique<AnalytePainter>();
    // The plain pointer is taken before the move, which hands the painter to the list and leaves
    // the unique_ptr empty.
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), column);
    list_->setObjectName(QStringLiteral("labsList"));
    connect(list_, &SectionedList::rowSelected, this, [this](const std::string& id) { model_.selectedMetric = id; });
    connect(list_, &SectionedList::headerClicked, this, [this](const std::string& key) {
        // While a search or filter keeps every category open a click still counts, for later;
        // otherwise the list folds the section itself and tells foldChanged.
        if (!narrowed()) return;
        // A toggle: erase returns 0 when the category was not folded, and only then is it
        // inserted.
        if (!collapsed_.erase(key)) collapsed_.insert(key);
    });
    connect(list_, &SectionedList::foldChanged, this, [this](const std::string& key, bool folded) {
        if (narrowed()) return;
        if (folded) collapsed_.insert(key);
        else collapsed_.erase(key);
    });
    layout->addWidget(list_, 1);
    return column;
}

bool LabsScreen::narrowed() const { return !filter_.empty() || listFilter_ != "all"; }

void LabsScreen::setFilter(const std::string& filter) {
    // Also ends the loop through the search field: filter_ is set before setText, so the
    // textChanged it causes arrives here with an equal text.
    if (filter == filter_) return;
    filter_ = filter;
    if (search_->text().toStdString() != filter) search_->setText(qt(filter));
    showList();
}

void LabsScreen::setListFilter(const std::string& listFilter) {
    if (listFilter == listFilter_) return;
    listFilter_ = listFilter;
    const int index = listFilterBox_->findData(qt(listFilter));
    if (index >= 0) listFilterBox_->setCurrentIndex(index);
    showList();
}

void LabsScreen::analytesChanged() {
    // The row pointers made in showList point into this copy, so it must stay alive and unchanged
    // until the next one replaces it.
    analytes_ = std::make_shared<const std::vector<Analyte>>(model_.analytes());
    painter_->setAnalytes(analytes_);
    showList();
    // Going from 12 to 13 rows scrolls to the selected row again; an update that keeps the count
    // at 13 leaves the scrolling alone.
    if (analytes_->size() != lastRowCount_) {
        lastRowCount_ = analytes_->size();
        reveal(model_.selectedMetric());
    }
    // Rows arriving while the screen is on view may bring the default selection.
    if (isVisible() && !model_.selectedMetric()) settleSelection();
    showDetail();
}

void LabsScreen::showList() {
    const std::vector<const Analyte*> visible = visibleRows(*analytes_, filter_, listFilter_);
    const std::vector<CategorySection> shown = sections(visible, collapsed_, filter_, listFilter_);
    painter_->setSections(shown);
    std::vector<ListSection> listSections;
    for (const CategorySection& section : shown) {
        ListSection entry{std::string(section.category.id()), std::string(section.category.id()), {}, !narrowed()};
        // The analyte's name serves as the row id, which is why a clicked id can be stored in
        // selectedMetric directly.
        for (const Analyte* row : section.rows) entry.rowIds.push_back(row->name);
        listSections.push_back(std::move(entry));
    }
    // Goes through all categories, even those without visible rows, and passes on collapsed_
    // rather than the section's `folded`. That way a search does not overwrite the folding the
    // user chose.
    for (const LabCategory& category : LabCategory::allCases()) {
        const std::string key(category.id());
        if (list_->isFolded(key) != collapsed_.contains(key)) list_->setFolded(key, collapsed_.contains(key));
    }
    list_->setSections(std::move(listSections));
    // The "No Results" text is only for rows hidden by the search or filter; with no analytes at
    // all both texts stay blank.
    if (visible.empty() && !analytes_->empty()) {
        list_->setEmptyState("magnifyingglass", QStringLiteral("No Results for \u201C") + qt(filter_) + QStringLiteral("\u201D"),
                             QStringLiteral("Check the spelling or try a new search."));
    } else {
        list_->setEmptyState("magnifyingglass", QString(), QString());
    }
    list_->setSelectedId(model_.selectedMetric());
}

void LabsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    settleSelection();
    reveal(model_.selectedMetric());
}

// A default is picked only when nothing is selected, but the redirect is checked either way, since
// an existing selection may need it too.
void LabsScreen::settleSelection() {
    if (!model_.selectedMetric()) {
        if (const auto first = defaultSelection(model_.analytes())) model_.selectedMetric = first;
    }
    redirectToFamily();
}

// Replaces a selected name that has a family redirect by its family and returns true if it did.
// The meals go to the pane first, so they are already set when the change of selection is handled.
bool LabsScreen::redirectToFamily() {
    const auto redirect = familyRedirect(model_.selectedMetric());
    if (!redirect) return false;
    pane_->setMeals(redirect->meals);
    model_.selectedMetric = redirect->family;
    return true;
}

void LabsScreen::selectionChanged() {
    const std::optional<std::string> before = lastSelected_;
    const std::optional<std::string> after = model_.selectedMetric();
    // Stored before the redirect below, which changes the selection once more: that second change
    // must see the redirected name as its `before` when keepsMeals compares the two.
    lastSelected_ = after;
    // A date picked in one measurement does not carry over to the next.
    selectedDate_->setValue(std::nullopt);
    list_->setSelectedId(after);
    reveal(after);
    // The rest is left to the change that the redirect itself causes, so no load is asked for
    // under the replaced name.
    if (redirectToFamily()) return;
    if (!keepsMeals(before, after)) pane_->setMeals({});
    showDetail();
    load_->invalidate();
}

// Brings a row into view, unfolding its category for good if it was folded. Names without a row in
// the current analytes are ignored.
void LabsScreen::reveal(const std::optional<std::string>& name) {
    if (!name || !painter_->analyte(*name)) return;
    const Analyte* row = painter_->analyte(*name);
    const std::string key(row->category.id());
    if (collapsed_.erase(key)) showList();
    // The timers run after this call has returned, so they need their own copy of the name.
    const std::string wanted = *name;
    QTimer::singleShot(150, this, [this, wanted] { list_->reveal(wanted); });
    // A second try for a list that was still settling at 150 ms; it is dropped if another row has
    // been selected meanwhile.
    QTimer::singleShot(600, this, [this, wanted] {
        if (model_.selectedMetric() == wanted) list_->reveal(wanted);
    });
}

void LabsScreen::applyLoaded(Loaded loaded) {
    data_ = std::move(loaded.data);
    compareData_ = std::move(loaded.compare);
    // Without a selected name the load brings no data, and the pane then keeps its earlier content
    // while showDetail chooses the page.
    if (data_) pane_->setData(data_, compareData_);
    showDetail();
}

QWidget* LabsScreen::currentDetail() const { return detail_->currentWidget(); }

void LabsScreen::showRecord(const std::string& record) {
    // One pane per record kind: reselecting the same row keeps its loaded list and open sheet.
    if (!record_ || record_->type() != record) {
        // Deleting the old pane also takes it out of the stack, so at most one record pane exists
        // at a time.
        delete record_;
        record_ = new activity::HealthDetailPane(model_, record, keys::labsRange, false, detail_);
        detail_->addWidget(record_);
    }
    detail_->setCurrentWidget(record_);
}

void LabsScreen::showDetail() {
    const auto& analytes = model_.analytes();
    const auto selected = model_.selectedMetric();
    // The name of the loaded data is passed along with the selection, because data_ may still
    // belong to the previously selected measurement while a new load runs.
    switch (detailSide(analytes, selected, data_ ? std::optional<std::string>(data_->name) : std::nullopt)) {
        case DetailSide::healthRecord: showRecord(recordOf(analytes, selected).value_or(std::string())); return;
        case DetailSide::pane: detail_->setCurrentWidget(pane_); return;
        case DetailSide::progress: detail_->setCurrentWidget(progress_); return;
        case DetailSide::empty:
            // Worded anew on each showing, as the number of measurements may have changed.
            empty_->setTexts(QStringLiteral("Select a result"), qt(emptyDetailDescription(analytes.size())));
            detail_->setCurrentWidget(empty_);
            return;
    }
}

}  // namespace zeltara::labs
