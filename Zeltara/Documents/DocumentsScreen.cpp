/*
 * Shows a filtered document list beside a pane that follows the selection. Scope and thread live
 * in the model, the kind in the stored defaults, and text, type, tag and sort order in this
 * object; a change to any of them leads to refresh, which derives rows, pickers, selection and
 * pane anew. Selection runs both ways between the table and model_.selectedDocIDs, with
 * syncingSelection_ stopping the echo. The widgets must exist before watchModel and refresh run,
 * as both use them.
 */
#include "Zeltara/Documents/DocumentsScreen.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Documents/BulkActionsPane.hpp"
#include "Zeltara/Documents/DocumentSheets.hpp"
#include "Zeltara/Documents/DocumentTableModel.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Documents/TitleCellDelegate.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/ScreenLoad.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/SearchField.hpp"
#include "Zeltara/Views/SortArrows.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::documents {
namespace {

MailLookup mailOf(const AppModel& model) { return {model.emails(), model.attachmentOf()}; }

}  // namespace

DocumentsScreen::DocumentsScreen(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Neither side can be dragged away to nothing.
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    outer->addWidget(split);
    split->addWidget(buildList(split));
    split->addWidget(buildPanes(split));
    // The list keeps its share of the window as it grows, up to its maximum, so that titles have
    // room on a wide screen; the pane keeps the larger part.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({400, 760});
    // The watchers reach into widgets of both sides, so they are connected after these are built.
    // Connecting fills nothing by itself, hence the first refresh.
    watchModel();
    refresh();
}

QWidget* DocumentsScreen::buildList(QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setMinimumWidth(300);
    list->setMaximumWidth(720);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildBanner(list));
    // The table alone has a stretch factor, so it takes all spare height while header, banner and
    // footer keep theirs.
    column->addWidget(buildTable(list), 1);
    column->addWidget(buildFooter());
    return list;
}

QWidget* DocumentsScreen::buildBanner(QWidget* parent) {
    // The margins belong to `banner_` itself, not to the column around it, so a hidden banner
    // leaves no gap. refresh decides whether it shows.
    banner_ = new QWidget(parent);
    auto* bannerPad = new QVBoxLayout(banner_);
    bannerPad->setContentsMargins(8, 0, 8, 6);
    auto* bannerPanel = new RoundedPanel(8, SystemColor::orange, 0.12, banner_);
    bannerPanel->setToolTip(QStringLiteral("Suggestions only: nothing is merged until you choose to in the review sheet."));
    auto* bannerRow = new QHBoxLayout(bannerPanel);
    bannerRow->setContentsMargins(10, 6, 10, 6);
    bannerRow->setSpacing(8);
    auto* bannerIcon = new QLabel(bannerPanel);
    bannerIcon->setPixmap(symbols::tinted("square.on.square", 14, look::color(SystemColor::orange)));
    bannerRow->addWidget(bannerIcon);
    bannerText_ = styledLabel(QString(), TextStyle::callout, SystemColor::text, bannerPanel);
    bannerText_->setWordWrap(true);
    bannerRow->addWidget(bannerText_, 1);
    bannerRow->addSpacing(4);
    auto* review = new QPushButton(QStringLiteral("Review\u2026"), bannerPanel);
    review->setFont(look::font(TextStyle::caption));
    // The sheet is requested through the model instead of being opened here; the button in the
    // header makes the same request.
    connect(review, &QPushButton::clicked, this, [this] { model_.docSheet = DocSheet::duplicates(); });
    bannerRow->addWidget(review);
    bannerPad->addWidget(bannerPanel);
    return banner_;
}

QWidget* DocumentsScreen::buildTable(QWidget* parent) {
    auto* tableArea = new QStackedWidget(parent);
    table_ = new QTableView(tableArea);
    tableModel_ = new DocumentTableModel(table_);
    table_->setModel(tableModel_);
    table_->setItemDelegateForColumn(DocumentTableModel::titleColumn, new TitleCellDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->setFrameShape(QFrame::NoFrame);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setMinimumSectionSize(84);
    table_->horizontalHeader()->setSectionResizeMode(DocumentTableModel::dateColumn, QHeaderView::Interactive);
    table_->horizontalHeader()->setSectionResizeMode(DocumentTableModel::titleColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setColumnWidth(DocumentTableModel::dateColumn, 92);
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setSortIndicator(DocumentTableModel::dateColumn, Qt::DescendingOrder);
    sortarrows::pointAtOrder(*table_->horizontalHeader());
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->installEventFilter(this);
    // Connected only after sorting is enabled and the indicator is set: both make the view call
    // the model's sort, which emits sortRequested. Were wireTable called earlier, that would run
    // refresh before `emptyTable_` and the other widgets exist.
    wireTable();
    emptyTable_ = new EmptyStateView("doc.text.magnifyingglass", tableArea);
    tableArea->addWidget(table_);
    tableArea->addWidget(emptyTable_);
    return tableArea;
}

void DocumentsScreen::wireTable() {
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // The date column keeps between 84 and 110 points.
        if (section == DocumentTableModel::dateColumn && (size > 110 || size < 84)) {
            // Setting the width emits sectionResized again, but the clamped value passes the test
            // above, so it ends there. A drag to 130 gives a second call with 110, which does
            // nothing.
            table_->setColumnWidth(section, std::clamp(size, 84, 110));
        }
    });
    // A click on a column header replaces the whole order with that one key.
    connect(tableModel_, &DocumentTableModel::sortRequested, this, [this](SortKey key) { setSortOrder({key}); });
    connect(table_, &QTableView::customContextMenuRequested, this, &DocumentsScreen::showContextMenu);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { openSelected(); });
    // The selection model comes with setModel, so this must follow it; setting another model later
    // would leave the connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Changes made by refreshSelection and makeCurrent come from the model already and must
        // not be written back.
        if (syncingSelection_) return;
        std::set<std::string> ids;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
            ids.insert(tableModel_->rows().at(static_cast<std::size_t>(index.row())).id);
        }
        // This replaces the whole selection with rows of the table, so a selected document that
        // the filter hides is dropped once the user selects something. The change leads to
        // refresh, where refreshSelection finds table and model in agreement.
        model_.selectedDocIDs = ids;
    });
}

QWidget* DocumentsScreen::buildPanes(QWidget* parent) {
    // The three pages are built once and kept; refreshRightSide picks one by the number of
    // selected documents.
    right_ = new QStackedWidget(parent);
    right_->setMinimumWidth(480);
    right_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    noSelection_ = new EmptyStateView("doc.text.magnifyingglass", right_);
    detail_ = documentDetailPane(model_, right_);
    bulk_ = new BulkActionsPane(model_, right_);
    right_->addWidget(noSelection_);
    right_->addWidget(detail_);
    right_->addWidget(bulk_);
    return right_;
}

void DocumentsScreen::watchModel() {
    // These are the model fields whose change must redraw the screen. A further field read by
    // refresh belongs in this list too, or the screen stays stale until something else changes.
    for (const FieldSignal* signal : {model_.documents.signal(), model_.emails.signal(), model_.attachmentOf.signal(),
                                      model_.documentScope.signal(), model_.documentThread.signal(),
                                      model_.selectedDocIDs.signal(), model_.isProcessing.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { refresh(); });
    }
    watchDuplicates();
    // A document opened from anywhere: its row is in view, and the next arrow key moves in the
    // list, not the sidebar; after an Unlock elsewhere, what is typed goes to the password field.
    model_.openTick.onChange(this, [this] {
        // Revealing comes first: a document that a filter hides has no row to scroll to.
        revealOpened();
        scrollToOpened();
        // The table takes the focus unless focusPassword reports success.
        if (model_.openedToUnlock() && detail_->focusPassword()) return;
        table_->setFocus(Qt::OtherFocusReason);
    });
    model_.focusSearchTick.onChange(this, [this] {
        const auto selected = model_.selection();
        // The field is told which sidebar entry is selected, by the same kind of raw id it was
        // built with in buildHeader.
        search_->findRequested(selected ? std::optional<std::string>(std::string(rawID(*selected))) : std::nullopt);
    });
    connect(&model_.defaults(), &StandardDefaults::changed, this, [this](const QString& key) {
        // The kind is the only filter kept in the defaults, so changes to other settings do not
        // rebuild the list. One made outside this screen is picked up here as well.
        if (key.toStdString() == keys::documentsKind.name) refresh();
    });
}

QWidget* DocumentsScreen::buildHeader() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* searchRow = new QHBoxLayout;
    search_ = new SearchField(QStringLiteral("Filter by title, file, provider, tag"), std::string(rawID(SidebarItem::documents)),
                              header);
    connect(search_, &SearchField::textChanged, this, [this](const QString& text) { setFilterText(text); });
    searchRow->addWidget(search_, 1);
    auto* duplicates = new QToolButton(header);
    duplicates->setAutoRaise(true);
    duplicates->setIcon(symbols::icon("square.on.square"));
    duplicates->setToolTip(QStringLiteral("Find likely duplicates"));
    duplicates->setAccessibleName(QStringLiteral("Find likely duplicates"));
    connect(duplicates, &QToolButton::clicked, this, [this] { model_.docSheet = DocSheet::duplicates(); });
    searchRow->addWidget(duplicates);
    column->addLayout(searchRow);

    auto* pickers = new QWidget(header);
    auto* flow = new FlowLayout(8, 6, pickers);
    scope_ = new QComboBox(pickers);
    scope_->setAccessibleName(QStringLiteral("Scope"));
    scope_->setToolTip(QStringLiteral("Which documents are listed"));
    scope_->setFixedWidth(170);
    // The items are created once with zero counts, for their values and order; refreshPickers
    // writes the real counts over the texts.
    for (const PickerItem& item : scopeItems({}, 0)) scope_->addItem(qt(item.text), qt(item.value));
    // `activated` comes only from a choice by the user. With `currentIndexChanged`, the
    // setCurrentIndex calls in refreshPickers would come back here as choices.
    connect(scope_, &QComboBox::activated, this,
            [this](int index) { model_.documentScope = scope_->itemData(index).toString().toStdString(); });
    flow->addWidget(scope_);
    kind_ = new QComboBox(pickers);
    kind_->setAccessibleName(QStringLiteral("Kind"));
    for (const PickerItem& item : kindItems(mailOf(model_))) kind_->addItem(qt(item.text), qt(item.value));
    connect(kind_, &QComboBox::activated, this,
            [this](int index) { setKindFilter(kind_->itemData(index).toString().toStdString()); });
    flow->addWidget(kind_);
    type_ = new QComboBox(pickers);
    type_->setAccessibleName(QStringLiteral("Type"));
    type_->setToolTip(QStringLiteral("Filter by document type"));
    type_->setFixedWidth(150);
    // The box is still empty at this point; refreshPickers adds "All types" and the types found in
    // the documents.
    connect(type_, &QComboBox::activated, this,
            [this](int index) { setTypeFilter(type_->itemData(index).toString().toStdString()); });
    flow->addWidget(type_);
    tagButton_ = new QToolButton(pickers);
    tagButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tagButton_->setPopupMode(QToolButton::InstantPopup);
    // The menu arrow would sit on the text; the button reads as a menu by its place among the pickers.
    tagButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* tags = new QMenu(tagButton_);
    tagButton_->setMenu(tags);
    // The menu is built anew each time it opens, so it needs no update when tags change. Clearing
    // it deletes the old actions and their connections with them.
    connect(tags, &QMenu::aboutToShow, this, [this, tags] {
        tags->clear();
        connect(tags->addAction(QStringLiteral("Any tag")), &QAction::triggered, this, [this] { setTagFilter(std::nullopt); });
        tags->addSeparator();
        for (const std::string& tag : model_.allTags()) {
            // `tag` is captured by value because the action outlives the loop's variable.
            connect(tags->addAction(actionTitle("#" + tag)), &QAction::triggered, this, [this, tag] { setTagFilter(tag); });
        }
    });
    flow->addWidget(tagButton_);
    column->addWidget(pickers);

    strip_ = new RoundedPanel(7, SystemColor::accent, 0.1, header);
    auto* stripRow = new QHBoxLayout(strip_);
    stripRow->setContentsMargins(8, 4, 8, 4);
    stripRow->setSpacing(6);
    auto* stripIcon = new QLabel(strip_);
    stripIcon->setPixmap(symbols::tinted("bubble.left.and.bubble.right", 14, look::color(SystemColor::secondaryText)));
    stripRow->addWidget(stripIcon);
    stripText_ = styledLabel(QString(), TextStyle::callout, SystemColor::text, strip_);
    stripRow->addWidget(stripText_, 1);
    stripRow->addSpacing(4);
    auto* showAll = new QPushButton(QStringLiteral("Show All"), strip_);
    showAll->setFont(look::font(TextStyle::caption));
    // Clearing the model's thread is enough: its signal leads to refresh, which hides the strip
    // and lists the other documents again.
    connect(showAll, &QPushButton::clicked, this, [this] { model_.documentThread = std::nullopt; });
    stripRow->addWidget(showAll);
    column->addWidget(strip_);
    return header;
}

QWidget* DocumentsScreen::buildFooter() {
    auto* bar = new RoundedPanel(0, SystemColor::secondaryBackground, 1, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 5, 10, 5);
    footer_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, bar);
    row->addWidget(footer_);
    row->addStretch();
    row->addWidget(styledLabel(QStringLiteral("\u2191\u2193 select \u00B7 Space Quick Look \u00B7 Return open"),
                               TextStyle::caption, SystemColor::secondaryText, bar));
    return bar;
}

std::string DocumentsScreen::storedKind() const { return textOf(model_.defaults(), keys::documentsKind); }

DocumentFilter DocumentsScreen::filter() const {
    DocumentFilter filter;
    filter.scope = model_.documentScope();
    filter.text = filterText_;
    filter.type = typeFilter_;
    // The stored kind counts only while there are e-mails. A stored "messages" is not erased
    // without them, just read as "all", and takes effect again when e-mails return.
    filter.kind = effectiveKind(storedKind(), !model_.emails().empty());
    filter.tag = tagFilter_;
    filter.thread = model_.documentThread();
    return filter;
}

const std::vector<DocRow>& DocumentsScreen::rows() const { return tableModel_->rows(); }

void DocumentsScreen::setFilterText(const QString& text) {
    // The field is brought in line first, for callers other than the field itself. If setText
    // reports back through textChanged, the inner call does the work, and the outer one then finds
    // the text equal and stops, so refresh runs once.
    if (search_->text() != text) search_->setText(text);
    if (filterText_ == text.toStdString()) return;
    filterText_ = text.toStdString();
    refresh();
}

void DocumentsScreen::setTypeFilter(const std::string& type) {
    typeFilter_ = type;
    refresh();
}

void DocumentsScreen::setTagFilter(const std::optional<std::string>& tag) {
    tagFilter_ = tag;
    refresh();
}

void DocumentsScreen::setKindFilter(const std::string& kind) {
    // Stored in the defaults and not in a member, so the choice outlives this screen.
    model_.defaults().set(keys::documentsKind.name, kind);
    refresh();
}

void DocumentsScreen::setSortOrder(std::vector<SortKey> order) {
    sortOrder_ = std::move(order);
    if (!sortOrder_.empty()) {
        // The header can mark one column only, so it shows the first key; further keys still count
        // in sortRows.
        const SortKey& key = sortOrder_.front();
        // Without the blocker the new indicator would make the view sort, and its sortRequested
        // would call this method again with a single key, losing the others. It ends with this
        // block, before refresh.
        const QSignalBlocker block(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(
            key.column == SortColumn::date ? DocumentTableModel::dateColumn : DocumentTableModel::titleColumn,
            key.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    refresh();
}

// The order matters: rows and cells first, then everything that reads them back from the table
// model, such as the count, the selection and the current row. It may be called freely, since
// setRows skips the reset when nothing changed.
void DocumentsScreen::refresh() {
    const MailLookup mail = mailOf(model_);
    std::vector<DocRow> rows = documentRows(model_.documents(), filter(), mail, sortOrder_);
    const auto sizes = model_.threadSizes();
    std::vector<TitleCell> cells;
    cells.reserve(rows.size());
    for (const DocRow& row : rows) cells.push_back(titleCell(row, mail, sizes));
    // New rows reset the table, which forgets its current row: the keyboard would then move
    // from the top. The current row is found again by its document.
    const QModelIndex current = table_->currentIndex();
    // The id must be taken from the old rows, before setRows replaces them. Afterwards only the
    // column is read from `current`, a plain number that the reset does not touch.
    const std::optional<std::string> currentID =
        current.isValid() ? std::optional(tableModel_->rows().at(static_cast<std::size_t>(current.row())).id) : std::nullopt;
    // A reset clears the table's selection without emitting selectionChanged, so
    // model_.selectedDocIDs survives it and refreshSelection can restore the rows below.
    tableModel_->setRows(std::move(rows), std::move(cells));
    if (currentID) makeCurrent(*currentID, current.column());

    refreshPickers();
    const std::string scope = model_.documentScope();
    banner_->setVisible(showsDuplicatesBanner(duplicateGroups_, scope));
    bannerText_->setText(qt(duplicatesBannerText(duplicateGroups_)));
    strip_->setVisible(model_.documentThread().has_value());
    if (const auto& thread = model_.documentThread()) stripText_->setText(QStringLiteral("Conversation: ") + qt(*thread));

    const std::size_t count = tableModel_->rows().size();
    footer_->setText(qt(footerText(count)));
    const EmptyState empty = documents::emptyTable(filterText_);
    emptyTable_->setTexts(qt(empty.title), qt(empty.description));
    // The cast relies on buildTable having put the table straight into a stacked widget. A wrapper
    // placed between the two would break it.
    auto* area = static_cast<QStackedWidget*>(table_->parentWidget());
    area->setCurrentWidget(count == 0 ? static_cast<QWidget*>(emptyTable_) : table_);
    refreshSelection();
    refreshRightSide();
    applyLaunchRequests();
}

void DocumentsScreen::refreshPickers() {
    const std::vector<DocRow>& documents = model_.documents();
    const auto active = static_cast<std::int64_t>(model_.activeDocuments().size());
    const std::vector<PickerItem> scopes = scopeItems(documents, active);
    // Only the texts change, so the values behind them stay valid. `at` relies on scopeItems
    // returning as many items as when the box was filled.
    for (int i = 0; i < scope_->count(); ++i) scope_->setItemText(i, qt(scopes.at(static_cast<std::size_t>(i)).text));
    scope_->setCurrentIndex(scope_->findData(qt(model_.documentScope())));

    const MailLookup mail = mailOf(model_);
    kind_->setVisible(!model_.emails().empty());
    const std::vector<PickerItem> kinds = kindItems(mail);
    for (int i = 0; i < kind_->count(); ++i) kind_->setItemText(i, qt(kinds.at(static_cast<std::size_t>(i)).text));
    kind_->setToolTip(qt(kindTooltip(mail)));
    // A stored kind that is not in the list gives -1 and falls back to the first item,
    // "Everything".
    kind_->setCurrentIndex(std::max(0, kind_->findData(qt(storedKind()))));
    // Sized to the item it shows, not to its longest one.
    kind_->setFixedWidth(kind_->fontMetrics().horizontalAdvance(kind_->currentText()) + 44);

    const std::vector<std::string> types = documentTypes(documents);
    std::vector<std::string> shown;
    // Entry 0 is "All types" and entry 1 the separator, so the types themselves start at 2.
    for (int i = 2; i < type_->count(); ++i) shown.push_back(type_->itemData(i).toString().toStdString());
    // Rebuilt only when the types differ, to leave the box alone otherwise. The count check is for
    // the first run without any types: both lists are empty and thus equal, yet "All types" still
    // has to be added.
    if (shown != types || type_->count() == 0) {
        const QSignalBlocker block(type_);
        type_->clear();
        type_->addItem(QStringLiteral("All types"), QStringLiteral("all"));
        type_->insertSeparator(1);
        for (const std::string& type : types) type_->addItem(qt(typeLabel(type)), qt(type));
    }
    type_->setCurrentIndex(type_->findData(qt(typeFilter_)));

    tagButton_->setText(actionTitle(tagMenuLabel(tagFilter_)));
    tagButton_->setIcon(tagFilter_ ? QIcon() : symbols::icon("tag"));
}

void DocumentsScreen::refreshSelection() {
    const std::set<std::string>& selected = model_.selectedDocIDs();
    std::set<std::string> shown;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        shown.insert(tableModel_->rows().at(static_cast<std::size_t>(index.row())).id);
    }
    // Selected ids that the filter hides are left out of the comparison, or it would never match.
    // With a and b selected and b hidden, a table showing a is already right, and the model keeps
    // b.
    std::set<std::string> wanted;
    for (const std::string& id : selected) {
        if (tableModel_->rowOf(id) >= 0) wanted.insert(id);
    }
    if (shown == wanted) return;  // leaves the table's anchor alone while the user selects
    QItemSelection selection;
    for (const std::string& id : selected) {
        const int row = tableModel_->rowOf(id);
        // Both columns are selected because selectedRows reports only rows selected across their
        // full width.
        if (row >= 0) selection.select(tableModel_->index(row, 0), tableModel_->index(row, 1));
    }
    // Without the guard, selectionChanged would write the visible ids to the model and lose the
    // selected documents that the filter hides.
    syncingSelection_ = true;
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncingSelection_ = false;
    // A selection made elsewhere (a command, another screen) is where the keyboard goes on from.
    const QModelIndex current = table_->currentIndex();
    const bool currentSelected =
        current.isValid() && wanted.count(tableModel_->rows().at(static_cast<std::size_t>(current.row())).id) > 0;
    if (!wanted.empty() && !currentSelected) {
        // Starts one past the last row, so any listed row is smaller. With rows 7 and 3 wanted,
        // row 3, the topmost, becomes current.
        int top = tableModel_->rowCount();
        for (const std::string& id : wanted) top = std::min(top, tableModel_->rowOf(id));
        makeCurrent(tableModel_->rows().at(static_cast<std::size_t>(top)).id, DocumentTableModel::titleColumn);
    }
}

// Loosens the filters only for exactly one selected document that the model knows and the table
// does not list. The scope may still hide it afterwards, and scrollToOpened then does nothing.
void DocumentsScreen::revealOpened() {
    const std::set<std::string>& selected = model_.selectedDocIDs();
    if (selected.size() != 1) return;
    const std::optional<DocRow> row = model_.document(*selected.begin());
    if (!row || tableModel_->rowOf(row->id) >= 0) return;
    const DocumentFilter shown = revealing(*row, filter(), mailOf(model_));
    // The members are set directly, not through their setters, so that one refresh covers all
    // three. `filterText_` changes before the field does, so a textChanged from the field finds
    // nothing new in setFilterText.
    typeFilter_ = shown.type;
    tagFilter_ = shown.tag;
    filterText_ = shown.text;
    if (search_->text() != qt(filterText_)) search_->setText(qt(filterText_));
    refresh();
}

void DocumentsScreen::scrollToOpened() {
    const std::set<std::string>& selected = model_.selectedDocIDs();
    if (selected.size() != 1) return;
    if (const int row = tableModel_->rowOf(*selected.begin()); row >= 0) table_->scrollTo(tableModel_->index(row, 0));
}

void DocumentsScreen::makeCurrent(const std::string& id, int column) {
    const int row = tableModel_->rowOf(id);
    if (row < 0) return;
    // An invalid index has column -1, which is raised to 0 here.
    const QModelIndex index = tableModel_->index(row, std::max(0, column));
    if (table_->currentIndex() == index) return;
    syncingSelection_ = true;
    // `NoUpdate` moves the keyboard position and leaves the selected rows as they are.
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    syncingSelection_ = false;
}

void DocumentsScreen::refreshRightSide() {
    // Looked up in the whole document list, not in the table's rows: a selected document stays in
    // the pane when the filter hides its row.
    const std::vector<DocRow> chosen = selectedDocuments(model_.selectedDocIDs(), model_.documents());
    // The pane starts afresh for another document and drops a load still running for the one
    // before. It lets go of its document while hidden, so that choosing it again starts afresh.
    detail_->showDocument(chosen.size() == 1 ? qt(chosen.front().id) : QString());
    if (chosen.empty()) {
        const EmptyState texts = noSelection(static_cast<std::int64_t>(model_.activeDocuments().size()));
        noSelection_->setTexts(qt(texts.title), qt(texts.description));
        right_->setCurrentWidget(noSelection_);
    } else if (chosen.size() == 1) {
        right_->setCurrentWidget(detail_);
    } else {
        // The bulk pane gets its documents only when it is about to show, so while hidden it keeps
        // the previous ones.
        bulk_->setDocuments(chosen);
        right_->setCurrentWidget(bulk_);
    }
}

void DocumentsScreen::watchDuplicates() {
    using Count = ScreenLoad<std::int64_t>;
    // Works in two steps: the inner function counts the candidates from the read context alone,
    // capturing nothing of the screen, and the last one stores the number. Until it reports, the
    // banner goes by the former value, and the refresh here brings it up to date.
    new Count(
        model_, *this, {},
        [] {
            return [](const ReadContext& read) {
                return static_cast<std::int64_t>(read.library.duplicateCandidates(&read.failures).size());
            };
        },
        [this](std::int64_t groups) {
            duplicateGroups_ = groups;
            refresh();
        });
}

}  // namespace zeltara::documents
