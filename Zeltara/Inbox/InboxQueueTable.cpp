/*
 * Shows the documents that need attention as a table drawn from rows_, a filtered and sorted copy
 * of the model's documents. A change of the documents or of the processing flag goes through
 * scheduleRebuild(), which queues one rebuild() to refill rows_, the cells and the row buttons.
 * Clicks travel the other way: act() turns a button into a call on the model or a change of its
 * state, and the table redraws when the model reports a change. Table row n must stay rows_[n],
 * because selection and double-click find a document by its row number.
 */
#include "Zeltara/Inbox/InboxQueueTable.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Inbox/ProcessingTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// The values double as column indexes, so their order must match the header labels; columnTotal
// has to stay last to equal the number of columns, here 5.
enum Column { fileColumn, pagesColumn, statusColumn, detailColumn, actionsColumn, columnTotal };

// Setting the flags outright leaves out Qt::ItemIsEditable, which a new item has by default. The
// table owns the item once setItem() has taken it.
QTableWidgetItem* cellItem(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return cell;
}

}  // namespace

InboxQueueTable::InboxQueueTable(AppModel& model, QWidget* parent) : QTableWidget(parent), model_(model) {
    setObjectName(QStringLiteral("inboxQueue"));
    setColumnCount(columnTotal);
    setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Pages"), QStringLiteral("Status"),
                               QStringLiteral("Detail"), QString()});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(fileColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(pagesColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(statusColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(detailColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(actionsColumn, QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(pagesColumn, 50);
    setColumnWidth(statusColumn, 90);
    setColumnWidth(actionsColumn, 220);

    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        // Clearing and refilling the table changes the selection too. Without this guard those
        // signals would overwrite selection_ before rebuild() has used it to restore the rows, and
        // would look up rows while the table and rows_ differ.
        if (rebuilding_) return;
        selection_.clear();
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            selection_.insert(rows_[static_cast<std::size_t>(index.row())].id);
        }
    });
    // The primary action: the clicked row's document opens on the Documents screen.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) model_.open(rows_[static_cast<std::size_t>(row)].id);
    });
    // The first fill runs directly, since no button of this table can be in the middle of a click
    // yet.
    rebuild();
    model_.documents.onChange(this, [this] { scheduleRebuild(); });
    model_.isProcessing.onChange(this, [this] { scheduleRebuild(); });
}

// A change may come from a row's own button (a run it started); its cell is replaced only
// after the click has been handled.
void InboxQueueTable::scheduleRebuild() {
    // Several changes before the event loop runs again share one rebuild: if documents and
    // isProcessing both change in one step, the second call ends here.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the rebuild, so that a change arriving while it runs can queue another
        // one.
        rebuildPending_ = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void InboxQueueTable::rebuild() {
    rebuilding_ = true;
    rows_ = ProcessingTexts::queue(model_.documents());
    // This drops the old items and the view's selection but keeps the header labels; selection_
    // still holds the ids because rebuilding_ is set.
    clearContents();
    setRowCount(static_cast<int>(rows_.size()));
    const QColor secondary = look::color(SystemColor::secondaryText);
    for (int r = 0; r < rowCount(); ++r) {
        const DocRow& row = rows_[static_cast<std::size_t>(r)];
        setItem(r, fileColumn, cellItem(QString::fromStdString(row.filename)));
        setItem(r, pagesColumn, cellItem(row.pageCount ? QString::fromStdString(zelt::numbers::integer(*row.pageCount))
                                             : QStringLiteral("\u2014")));
        // A cell widget is stretched over its whole cell; the wrapper and the trailing stretch let
        // the chip keep its own width at the left. The table takes ownership in setCellWidget()
        // and deletes the wrapper when the cell is replaced.
        auto* chipCell = new QWidget;
        auto* chipRow = new QHBoxLayout(chipCell);
        chipRow->setContentsMargins(4, 0, 4, 0);
        chipRow->addWidget(new StatusChip(row.status));
        chipRow->addStretch();
        setCellWidget(r, statusColumn, chipCell);
        const QString text = QString::fromStdString(ProcessingTexts::detail(row));
        QTableWidgetItem* detailItem = cellItem(text);
        detailItem->setForeground(secondary);
        detailItem->setToolTip(plainToolTip(text));
        setItem(r, detailColumn, detailItem);
        setCellWidget(r, actionsColumn, actionCell(row));
        if (selection_.contains(row.id)) selectRow(r);
    }
    // Rows selected before the rebuild but no longer listed leave the selection.
    std::set<std::string> kept;
    for (const DocRow& row : rows_) {
        if (selection_.contains(row.id)) kept.insert(row.id);
    }
    // Only ids that are still listed remain, so a document that leaves the queue and later returns
    // does not come back selected.
    selection_ = std::move(kept);
    rebuilding_ = false;
}

// Builds the buttons that ProcessingTexts::rowActions() lists for the row, in that order. The
// caller hands the returned widget to the table, which then owns it and its buttons.
QWidget* InboxQueueTable::actionCell(const DocRow& row) {
    auto* cell = new QWidget;
    auto* buttons = new QHBoxLayout(cell);
    buttons->setContentsMargins(2, 0, 2, 0);
    buttons->setSpacing(4);
    QFont small = look::font(TextStyle::caption);
    for (const InboxRowAction& action : ProcessingTexts::rowActions(row)) {
        auto* button = new QPushButton(actionTitle(action.title), cell);
        button->setFont(small);
        // The small control size: as wide as the title, not the style's minimum of a dialog button.
        button->setFixedWidth(QFontMetrics(small).horizontalAdvance(button->text()) + 22);
        button->setToolTip(QString::fromStdString(action.help));
        button->setObjectName(QStringLiteral("row-") + QString::fromStdString(action.title));
        // Read once while building; it stays current because a change of isProcessing schedules a
        // rebuild of the whole table.
        if (action.kind == InboxRowAction::Kind::process) button->setEnabled(!model_.isProcessing());
        // The action and the row are captured by value, since both references end before a click
        // can come: the action with the loop, the row when rows_ is next replaced.
        connect(button, &QPushButton::clicked, this, [this, action, row] { act(action, row); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    return cell;
}

void InboxQueueTable::act(const InboxRowAction& action, const DocRow& row) {
    switch (action.kind) {
        case InboxRowAction::Kind::open:
            model_.open(row.id);
            break;
        case InboxRowAction::Kind::unlock:
            model_.openToUnlock(row.id);
            break;
        case InboxRowAction::Kind::importLog:
            // Setting this field is the whole request: the table opens no import window itself.
            model_.tableImportDoc = row;
            break;
        case InboxRowAction::Kind::ignore:
            ignore(row.id);
            break;
        case InboxRowAction::Kind::process:
            model_.process({row.id});
            break;
    }
}

void InboxQueueTable::ignore(const std::string& id) {
    // The id is copied into the closure, so the change does not depend on how long the caller's
    // string lives.
    model_.changeLibrary([id](zelt::Library& library, const std::stop_token&) { library.setIgnored({id}, true); });
}

}  // namespace zeltara
