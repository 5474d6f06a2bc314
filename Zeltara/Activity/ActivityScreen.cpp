/*
 * Puts a filterable list of types, an import footer and a detail pane on one page of a stacked
 * widget, with the onboarding as the other page. The load helper runs readOverview and hands the
 * result to applyOverview, which keeps it as a shared const snapshot, passes it to the row painter
 * and the footer, and refreshes list and page. A click in the list goes through select, which
 * stores the key, marks the row and replaces the pane. The constructor creates the widgets before
 * its closing showList and showPane, because both use them without null checks.
 */
#include "Zeltara/Activity/ActivityScreen.hpp"

#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Activity/ActivityRowPainter.hpp"
#include "Zeltara/Health/HealthDetailPane.hpp"
#include "Zeltara/Activity/ImportFooter.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SectionedList.hpp"

namespace zeltara::activity {
namespace {

// Picture hooks: show this pane type whatever the stored selection and its check; compare the
// first pane with this type; open the ECG recording of this day.
constexpr std::string_view typeHook = "activityType";
constexpr std::string_view compareHook = "activityCompare";
constexpr std::string_view ecgHook = "activityECG";

}  // namespace

// The stored selection is taken as it is here; it is checked against the listed types only when an
// overview arrives in applyOverview.
ActivityScreen::ActivityScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), selected_(textOf(model.defaults(), keys::healthMetric)) {
    setObjectName(QStringLiteral("activityScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    sides_ = new QStackedWidget(this);
    outer->addWidget(sides_);

    auto* importButton = new QPushButton(QStringLiteral("Import export.zip\u2026"));
    buttons::makeProminent(*importButton);
    onboarding_ = new EmptyStateView(
        "heart.text.square", QStringLiteral("Bring in your Apple Health data"),
        QStringLiteral("On the iPhone open Health \u2192 your profile picture \u2192 Export All Health Data, then put "
                       "export.zip in the Medical folder (for example \u201CApple Health/export.zip\u201D). Later exports "
                       "only add what's new."),
        importButton, sides_);
    onboarding_->setObjectName(QStringLiteral("activityOnboarding"));

    auto* split = new QSplitter(Qt::Horizontal, sides_);
    split->setChildrenCollapsible(false);
    split_ = split;
    auto* column = new QWidget(split);
    column->setMinimumWidth(250);
    column->setMaximumWidth(360);
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    search_ = new SearchField(QStringLiteral("Search activity"), std::string(rawID(SidebarItem::activity)), column);
    search_->setContentsMargins(8, 8, 8, 8);
    connect(search_, &SearchField::textChanged, this, [this](const QString& text) { setFilter(text.toStdString()); });
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(8, 8, 8, 8);
    searchRow->addWidget(search_);
    list->addLayout(searchRow);
    list->addWidget(divider(column, SystemColor::separator, 1));
    auto painter = std::make_unique<ActivityRowPainter>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The list
    // holds the painter from then on, so painter_ must not be deleted here.
    painter_ = painter.get();
    list_ = new SectionedList(std::move(painter), column);
    list_->setObjectName(QStringLiteral("activityList"));
    connect(list_, &SectionedList::rowSelected, this, [this](const std::string& key) { select(key); });
    list->addWidget(list_, 1);
    list->addWidget(divider(column, SystemColor::separator, 1));
    footer_ = new ImportFooter(model_, column);
    list->addWidget(footer_);
    // Connected this late because the footer that receives the click is created after the button.
    connect(importButton, &QPushButton::clicked, footer_, &ImportFooter::chooseFile);

    detailHost_ = new QWidget(split);
    detailHost_->setMinimumWidth(480);
    auto* detail = new QVBoxLayout(detailHost_);
    detail->setContentsMargins(0, 0, 0, 0);
    split->addWidget(column);
    split->addWidget(detailHost_);
    // Extra width goes to the detail side; the column keeps its width within its limits of 250 to
    // 360.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({290, 900});
    sides_->addWidget(split_);
    sides_->addWidget(onboarding_);
    sides_->setCurrentWidget(split_);

    // Assigned directly instead of through select, so a hook never overwrites the stored
    // selection. Both hooks are read before the first pane is built at the end of the constructor.
    if (const auto hook = model_.defaults().string(typeHook)) selected_ = *hook;
    if (const auto hook = model_.defaults().string(ecgHook)) model_.pendingECGDate = *hook;

    // The loader captures nothing of the screen and works from the read context alone; only the
    // second callback touches members and widgets.
    load_ = new ScreenLoad<ActivityOverview>(
        model_, *this, {},
        []() -> ScreenLoad<ActivityOverview>::Loader {
            return [](const ReadContext& read) { return readOverview(read.db, read.now, &read.failures); };
        },
        [this](ActivityOverview overview) { applyOverview(std::move(overview)); });

    model_.healthImportStatus.onChange(this, [this] {
        // An ended import loads the overview and the pane at once: the library's reload that
        // follows it reads every measurement and can take long after a sensor's years of readings.
        if (!model_.healthImportStatus()) {
            load_->invalidate();
            showPane();
        }
        // Runs on every status change, not just at the end: when a first import starts,
        // showsOnboarding turns false and the page with the footer comes forward.
        showSide();
    });
    model_.focusSearchTick.onChange(this, [this] {
        const auto selection = model_.selection();
        search_->findRequested(selection ? std::optional<std::string>(std::string(rawID(*selection))) : std::nullopt);
    });
    showList();
    showPane();
}

// False until the first overview has arrived, so the onboarding does not flash up while loading.
// Any listed type, a recorded import or a running import is enough to keep it away.
bool ActivityScreen::showsOnboarding() const {
    return loaded_ && !overview_->lastImport && !model_.healthImportStatus() && overview_->types.empty();
}

void ActivityScreen::applyOverview(ActivityOverview overview) {
    overview_ = std::make_shared<const ActivityOverview>(std::move(overview));
    loaded_ = true;
    painter_->setOverview(overview_);
    footer_->setLastImport(overview_->lastImport);
    // The picture hook keeps its pane; otherwise a stored selection that names nothing listed
    // goes back to step counts.
    if (!model_.defaults().string(typeHook)) {
        const std::string settled = settledSelection(selected_, overview_->types);
        // The list may still hold the old sections at this point; showList below sets the new ones
        // and marks the selection again.
        if (settled != selected_) select(settled);
    }
    showList();
    showSide();
    // Scrolls to the selection only when the number of types changes, for example from 0 to 12 on
    // the first load. A reload with the same count requests no scroll, so the user's place is not
    // disturbed from here.
    if (overview_->types.size() != typeCount_) {
        typeCount_ = overview_->types.size();
        reveal(selected_);
    }
}

// Selecting the current key again does nothing, so the pane and its state survive. selected_ is
// set before the list is told, so a rowSelected signal for the same key would return at once.
void ActivityScreen::select(const std::string& key) {
    if (key == selected_) return;
    selected_ = key;
    model_.defaults().set(keys::healthMetric.name, key);
    list_->setSelectedId(key);
    reveal(key);
    showPane();
}

void ActivityScreen::setFilter(const std::string& filter) {
    if (filter == filter_) return;
    // Stored before the search field is changed: a textChanged signal caused by setText comes back
    // here with the same text and ends at the comparison above.
    filter_ = filter;
    if (search_->text().toStdString() != filter) search_->setText(QString::fromStdString(filter));
    showList();
}

void ActivityScreen::showList() {
    std::vector<ListSection> sections;
    for (const TypeGroup& group : listedGroups(typeInfo(overview_->types), filter_)) {
        sections.push_back({group.title, group.title, group.keys, false});
    }
    list_->setSections(std::move(sections));
    // New sections need the selection marked again. A filter that hides the selected type changes
    // neither selected_ nor the pane.
    list_->setSelectedId(selected_);
}

void ActivityScreen::showSide() { sides_->setCurrentWidget(showsOnboarding() ? static_cast<QWidget*>(onboarding_) : split_); }

void ActivityScreen::showPane() {
    // A new pane for every type: nothing of the previous type's state (comparison, loads) stays.
    if (pane_) pane_->deleteLater();
    // Has to be read before pane_ is overwritten. It limits the comparison hook to the first pane,
    // so types chosen later open without a comparison.
    const bool first = pane_ == nullptr;
    pane_ = new HealthDetailPane(model_, selected_, keys::healthRange, true, detailHost_);
    detailHost_->layout()->addWidget(pane_);
    if (const auto hook = model_.defaults().string(compareHook); hook && first) pane_->setCompareType(*hook);
}

// Asks twice, after 150 ms and again after 600 ms. The second request is dropped if another type
// was selected meanwhile, so the list is not pulled back to an old row. The key is captured by
// copy because the caller's string may be gone by then, and passing this as context cancels the
// timers with the screen.
void ActivityScreen::reveal(const std::string& key) {
    QTimer::singleShot(150, this, [this, key] { list_->reveal(key); });
    QTimer::singleShot(600, this, [this, key] {
        if (selected_ == key) list_->reveal(key);
    });
}

}  // namespace zeltara::activity
