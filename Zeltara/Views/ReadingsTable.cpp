/*
 * Shows a measurement's readings in a sortable table with a count line, copy and export buttons,
 * an empty state and a note. The constructor builds the widgets once; rebuild fills them from the
 * inputs, and setInputs runs it again for new data. Selection and chart date drive each other:
 * selectionChanged puts a row's date into the binding, selectedDateChanged picks the row for a
 * date, and the rules in readings return none once the two agree, which ends the exchange. The
 * chosen row is remembered by id, since row numbers change with sorting and new inputs.
 */
#include "Zeltara/Views/ReadingsTable.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/UserDefaults.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/ReadingList.hpp"
#include "Zeltara/Views/SaveDialog.hpp"
#include "Zeltara/Views/ReadingsCellDelegate.hpp"
#include "Zeltara/Views/ReadingsTableModel.hpp"
#include "Zeltara/Views/SortArrows.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
// The defaults are kept by reference and must outlive the widget. The date binding may be null,
// and it is held in a QPointer, so it may also be destroyed first.
ReadingsTable::ReadingsTable(ReadingsTableInputs inputs, const UserDefaults& defaults, DateBinding* selectedDate,
                             ReadingsTableActions actions, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), defaults_(defaults), selectedDate_(selectedDate),
      actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = styledLabel(QString(), TextStyle::headline, SystemColor::text);
    subtitle_ = styledLabel(QString(), TextStyle::callout, SystemColor::secondaryText);
    subtitle_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    messageLabel_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText);
    header->addWidget(messageLabel_, 0, Qt::AlignTop);
    copy_ = new QPushButton(symbols::icon("doc.on.doc"), QStringLiteral("Copy CSV"));
    copy_->setToolTip(QStringLiteral("Copy these rows as comma-separated text"));
    export_ = new QPushButton(symbols::icon("square.and.arrow.up"), QStringLiteral("Export\u2026"));
    export_->setToolTip(QStringLiteral("Save these rows as a CSV file"));
    for (QPushButton* b : {copy_, export_}) {
        b->setFont(look::font(TextStyle::caption));
        header->addWidget(b, 0, Qt::AlignTop);
    }
    connect(copy_, &QPushButton::clicked, this, &ReadingsTable::copyCSV);
    connect(export_, &QPushButton::clicked, this, &ReadingsTable::exportCSV);
    column->addLayout(header);

    model_ = new ReadingsTableModel(this);
    table_ = new QTableView;
    table_->setModel(model_);
    // A view does not take ownership of its delegate, so the table is passed as the parent that
    // deletes it.
    table_->setItemDelegate(new ReadingsCellDelegate(table_));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(true);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Must stay equal to the 26 per row in readings::tableHeight, or the fixed table height no
    // longer fits the rows.
    table_->verticalHeader()->setDefaultSectionSize(26);
    // Set before the handler below is connected, so that handler does not run for the starting
    // arrow; sortOrder_ has its own starting value, date descending.
    table_->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    sortarrows::pointAtOrder(*table_->horizontalHeader());
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, Qt sends mouse moves only while a button is held.
    table_->setMouseTracking(true);
    column->addWidget(table_);
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        // Qt reports section -1 when the sort arrow is removed; the last order then stays in
        // force.
        if (section < 0 || section >= model_->columnCount()) return;
        // A click on a header replaces the whole order with one key; earlier keys are not kept as
        // tie-breakers.
        sortOrder_ = {{model_->columnKey(section), order == Qt::AscendingOrder}};
        model_->setSortOrder(sortOrder_);
        // Sorting moves the chosen reading to another row, so it is found again by id and selected
        // there.
        if (selection_) {
            const int row = model_->rowOf(*selection_);
            if (row >= 0) table_->selectRow(row);
        }
    });
    connect(table_, &QTableView::customContextMenuRequested, this, &ReadingsTable::contextMenu);
    connect(table_, &QTableView::clicked, this, &ReadingsTable::cellClicked);
    // Activation is Qt's signal for the platform's open gesture, such as Enter or a double click.
    // It works from any column, unlike a single click, which cellClicked limits to the source
    // column.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid()) openFirstLink(model_->reading(index.row()));
    });

    empty_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(10);
    emptyColumn->setAlignment(Qt::AlignCenter);
    QLabel* nothing = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText);
    nothing->setText(QStringLiteral("Nothing was recorded in this period."));
    nothing->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(nothing);
    showAll_ = new QPushButton(QStringLiteral("Show All Time"));
    showAll_->setFont(look::font(TextStyle::caption));
    connect(showAll_, &QPushButton::clicked, this, [this] {
        if (actions_.onShowAll) actions_.onShowAll();
    });
    emptyColumn->addWidget(showAll_, 0, Qt::AlignCenter);
    empty_->setMinimumHeight(50);
    column->addWidget(empty_);

    note_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText);
    note_->setWordWrap(true);
    column->addWidget(note_);

    if (selectedDate_) connect(selectedDate_, &DateBinding::changed, this, &ReadingsTable::selectedDateChanged);
    // Comes last because rebuild touches the widgets made above, down to the note.
    rebuild();
}

void ReadingsTable::setInputs(ReadingsTableInputs inputs) {
    const std::size_t before = rows_ ? rows_->size() : 0;
    inputs_ = std::move(inputs);
    rebuild();
    // The hook runs again only when the number of rows differs, for instance from 0 to 12 once
    // data arrives, and not before the first show, which runs it itself.
    const bool countChanged = rows_->size() != before;
    if (countChanged && shownOnce_) runExportHook();
}

// The model's order is the header's sort order.
std::string ReadingsTable::sortedCSV() const { return readings::csv(*rows_, model_->order(), inputs_.daily); }

void ReadingsTable::rebuild() {
    // Rows handed in ready-made win. Otherwise the vector is moved into a list, so the readings
    // are not copied.
    rows_ = inputs_.rows ? inputs_.rows : std::make_shared<ReadingList>(std::move(inputs_.readings));
    // Stored back so that another rebuild on the same inputs finds these rows and does not wrap
    // the emptied vector.
    inputs_.rows = rows_;
    inputs_.readings.clear();
    const readings::Layout layout = readings::layoutFor(inputs_.daily, inputs_.totals);
    const bool empty = rows_->size() == 0;
    title_->setText(layout == readings::Layout::readings ? QStringLiteral("Readings") : QStringLiteral("Days"));
    subtitle_->setText(QString::fromStdString(readings::coverage(*rows_, layout)) + QStringLiteral(", ") +
                       inputs_.period);
    // A message from an earlier copy or save stays visible when new inputs arrive.
    messageLabel_->setVisible(message_.has_value());
    copy_->setEnabled(!empty);
    export_->setEnabled(!empty);
    title_->setEnabled(!empty);
    subtitle_->setEnabled(!empty);

    // While the rows are swapped, selection changes must not reach selectionChanged, which would
    // read ids and dates halfway through. Dropping the connection here also keeps the connect
    // below from adding a second one at each rebuild.
    disconnect(table_->selectionModel(), nullptr, this, nullptr);
    model_->setRows(rows_, layout, inputs_.valueTitle);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReadingsTable::selectionChanged);
    const auto& columns = model_->columns();
    // The value column grows toward its maximum to leave room for flag badges.
    const bool flags = rows_->anyFlagged();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Flag badges need space in the value column of single readings; the day layouts keep the
        // ideal width.
        const bool roomForBadge = flags && columns[i].key == readings::Column::value && layout == readings::Layout::readings;
        table_->setColumnWidth(int(i), roomForBadge ? columns[i].maximum - 30 : columns[i].ideal);
    }
    table_->setFixedHeight(static_cast<int>(readings::tableHeight(rows_->size())));
    table_->setVisible(!empty);
    empty_->setVisible(empty);
    // Without a callback the button would do nothing, so it is hidden.
    showAll_->setVisible(static_cast<bool>(actions_.onShowAll));
    note_->setVisible(inputs_.note.has_value());
    if (inputs_.note) note_->setText(*inputs_.note);
    // The chosen row stays chosen when it is still among the rows.
    if (selection_) {
        // The selection signal is connected again by now, so selecting the row can also move the
        // chart's date to it. If the id is gone, selection_ still keeps it, and the row is
        // selected again should later inputs bring it back.
        const int row = model_->rowOf(*selection_);
        if (row >= 0) table_->selectRow(row);
    }
}

void ReadingsTable::selectionChanged() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // An emptied selection does not clear selection_; the last chosen id is needed to restore the
    // row after a sort or a rebuild.
    if (rows.isEmpty()) return;
    // Stored before the date is set, because selectedDateChanged compares against selection_ and
    // would otherwise work with the previous row.
    selection_ = model_->idAt(rows.front().row());
    if (!selectedDate_) return;
    if (const auto date = readings::dateForSelection(*rows_, *selection_, selectedDate_->value()))
        selectedDate_->setValue(*date);
}

void ReadingsTable::selectedDateChanged() {
    const auto date = selectedDate_->value();
    // Clearing the chart's date leaves the selected row as it is.
    if (!date) return;
    const auto id = readings::rowForDate(*rows_, *date, selection_);
    if (!id) return;
    const int row = model_->rowOf(*id);
    if (row < 0) return;
    // Selecting the row runs selectionChanged, which moves the date to the row's own: a chart date
    // of 10:20 whose nearest reading is at 10:00 ends at 10:00. The row is then already selected,
    // so no further change follows.
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
}

void ReadingsTable::openFirstLink(const Reading& reading) {
    if (reading.links.empty() || !actions_.openLink) return;
    actions_.openLink(reading.links.front().docID, reading.links.front().page);
}

void ReadingsTable::cellClicked(const QModelIndex& index) {
    if (!index.isValid() || model_->columnKey(index.column()) != readings::Column::source) return;
    // The reading is held by value, so it stays usable while the menu below runs its own event
    // loop.
    const Reading reading = model_->reading(index.row());
    if (reading.links.empty()) return;
    // The delegate works out the area of its "more links" mark from a cell rectangle and font
    // metrics, so both are set here as the table has them.
    QStyleOptionViewItem option;
    option.rect = table_->visualRect(index);
    option.fontMetrics = table_->fontMetrics();
    const QRect more = ReadingsCellDelegate::moreLinksRect(option, index);
    // The clicked signal carries the cell but not the point, so the pointer is read from the
    // cursor and mapped to the viewport, the coordinates visualRect uses.
    const QPoint pointer = table_->viewport()->mapFromGlobal(QCursor::pos());
    if (!more.isEmpty() && more.contains(pointer)) {
        QMenu menu(this);
        menu.setToolTipsVisible(true);
        // Starts at 1: the first link is the one a click elsewhere in the cell opens.
        for (std::size_t i = 1; i < reading.links.size(); ++i) {
            const ReadingLink link = reading.links[i];
            menu.addAction(actionTitle(readings::linkLabel(link)), this, [this, link] {
                if (actions_.openLink) actions_.openLink(link.docID, link.page);
            });
        }
        menu.exec(table_->viewport()->mapToGlobal(more.bottomLeft()));
        // Leaves here even when the menu was dismissed, so the first link is not opened as well.
        return;
    }
    if (actions_.openLink) actions_.openLink(reading.links.front().docID, reading.links.front().page);
}

void ReadingsTable::contextMenu(const QPoint& position) {
    // Day rows have no menu, which is why Copy Row below can ask for the CSV with daily set to
    // false.
    if (readings::layoutFor(inputs_.daily, inputs_.totals) != readings::Layout::readings) return;
    const QModelIndex index = table_->indexAt(position);
    if (!index.isValid()) return;
    const std::int64_t id = model_->idAt(index.row());
    // The clicked rows in the caller's order.
    std::vector<Reading> clicked;
    // Looks rows up by id rather than by table position, since the table may be sorted
    // differently; rows that share the id are all taken.
    for (std::size_t i = 0; i < rows_->size(); ++i) {
        if (rows_->id(i) == id) clicked.push_back(rows_->reading(i));
    }
    QMenu menu(this);
    if (!clicked.empty() && !clicked.front().links.empty()) {
        menu.addAction(QStringLiteral("Open Source Document"), this, [this, first = clicked.front()] { openFirstLink(first); });
    }
    // The action holds its own copy of the rows, so it does not depend on the table's current rows
    // when it is chosen. The copied text includes the header line.
    menu.addAction(QStringLiteral("Copy Row"), this, [clicked] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(QString::fromStdString(readings::csv(clicked, false)));
    });
    menu.exec(table_->viewport()->mapToGlobal(position));
}

void ReadingsTable::copyCSV() {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(QString::fromStdString(sortedCSV()));
    message_ = QStringLiteral("Copied ") + QString::fromStdString(Fmt::counted(std::int64_t(rows_->size()), "row"));
    messageLabel_->setText(*message_);
    messageLabel_->show();
}

void ReadingsTable::exportCSV() {
    const QString name = QString::fromStdString(readings::suggestedFileName(inputs_.name.toStdString(), inputs_.period.toStdString()));
    // The one save dialog for what the user takes away: desktop, else home, never the last folder.
    const auto path = askWhereToSave(this, {.title = QStringLiteral("Export"),
                                            .proposedName = name,
                                            .filter = QStringLiteral("Comma-separated text (*.csv)"),
                                            .defaultSuffix = QStringLiteral("csv")});
    // No path means nothing was chosen: no file is written and the previous message stays.
    if (!path) return;
    saveCSV(QString::fromStdString(path->string()));
}

void ReadingsTable::saveCSV(const QString& path) {
    // Building the text and writing it are both inside the try, so a failure in either ends as a
    // message in the header instead of leaving this method.
    try {
        zelt::writeFileAtomically(path.toStdString(), sortedCSV());
        message_ = QStringLiteral("Saved ") + QFileInfo(path).fileName();
    } catch (const std::exception& error) {
        message_ = QStringLiteral("Could not save: ") + QString::fromUtf8(error.what());
    }
    messageLabel_->setText(*message_);
    messageLabel_->show();
}

void ReadingsTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    // Later shows, such as returning to the screen, do not run the hook again.
    shownOnce_ = true;
    runExportHook();
}

void ReadingsTable::runExportHook() {
    const auto path = defaults_.string("testExportCSV");
    if (!path || rows_->size() == 0) return;
    // A missing callback counts as being on the screen in front. With several tables alive, this
    // keeps those on other screens from writing to the same path.
    if (actions_.onSelectedScreen && !actions_.onSelectedScreen()) return;
    try {
        zelt::writeFileAtomically(*path, sortedCSV());
    } catch (const std::exception&) {
        // The test hook's write failing is not the user's concern.
    }
}

}  // namespace zeltara
