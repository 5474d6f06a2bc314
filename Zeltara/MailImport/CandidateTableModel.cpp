/*
 * Presents found mail messages as a table with a tick column. The model keeps pointers to the
 * messages and its own set of chosen message ids; the check state of a row is looked up in that
 * set by id and not stored per row. Ticks come in two ways: the owner replaces the set, which only
 * repaints, or the user edits a cell, which changes one id and reports it through the callback.
 */
#include "Zeltara/MailImport/CandidateTableModel.hpp"

#include <QFont>

#include "Zeltara/MailImport/MailSheetTexts.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara::mailimport {

CandidateTableModel::CandidateTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The messages are not copied, so they must stay alive and in place until other rows are set or
// the model is no longer used.
void CandidateTableModel::setRows(std::vector<const zelt::MailImport::Message*> messages,
                                  const std::set<std::string>& chosen) {
    // Rows and ticks change together between begin and end, so views drop their old indexes and
    // never see new rows with old ticks.
    beginResetModel();
    rows_ = std::move(messages);
    chosen_ = chosen;
    endResetModel();
}

void CandidateTableModel::setChosen(const std::set<std::string>& chosen) {
    // An unchanged set emits nothing.
    if (chosen == chosen_) return;
    chosen_ = chosen;
    // Without rows the last index would be row -1, which is invalid, so no signal is sent.
    if (!rows_.empty()) emit dataChanged(index(0, tick), index(rowCount() - 1, tick), {Qt::CheckStateRole});
}

int CandidateTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CandidateTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant CandidateTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const zelt::MailImport::Message& message = *rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<Column>(index.column());
    // Gathered for the files column alone, because views call this for every cell and role.
    const auto attachments = column == files ? message.realAttachments() : std::vector<zelt::MailImport::Attachment>{};
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case date: return qt(Fmt::date(message.day));
                case from: return qt(message.fromAddress);
                case subject: return qt(message.subject);
                case files: return attachments.empty() ? QVariant() : QVariant(QString::number(attachments.size()));
                case why: return qt(whyText(message));
                default: return {};
            }
        case Qt::CheckStateRole:
            if (column != tick) return {};
            return chosen_.contains(message.id) ? Qt::Checked : Qt::Unchecked;
        case Qt::AccessibleTextRole:
            return column == tick ? QVariant(qt(tickLabel(message))) : QVariant();
        case Qt::ToolTipRole:
            switch (column) {
                // The cell shows only the address; the tooltip gives the whole sender field.
                case from: return plainToolTip(qt(message.from));
                case subject: return plainToolTip(qt(message.subject));
                case files: return attachments.empty() ? QVariant() : QVariant(plainToolTip(qt(filesToolTip(message))));
                case why: return plainToolTip(qt(whyToolTip(message)));
                default: return {};
            }
        case Qt::DecorationRole:
            if (column == files && !attachments.empty()) return symbols::icon("paperclip");
            return {};
        case Qt::FontRole:
            // Equal-width digits keep the dates aligned from row to row.
            if (column == date) return look::tabularDigits(look::font(TextStyle::body));
            return {};
        case Qt::ForegroundRole:
            if (column == why) return look::color(SystemColor::secondaryText);
            return {};
        default: return {};
    }
}

bool CandidateTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only a check-state edit in the tick column is accepted; false tells the view that nothing
    // changed.
    if (!index.isValid() || index.column() != tick || role != Qt::CheckStateRole || index.row() >= rowCount()) {
        return false;
    }
    const std::string& id = rows_[static_cast<std::size_t>(index.row())]->id;
    // Anything but a full check, a partial one included, counts as off.
    const bool on = value.value<Qt::CheckState>() == Qt::Checked;
    if (on) {
        chosen_.insert(id);
    } else {
        chosen_.erase(id);
    }
    // Rows of one message id (a message kept twice) share a tick.
    emit dataChanged(this->index(0, tick), this->index(rowCount() - 1, tick), {Qt::CheckStateRole});
    // Called last, when the set already holds the new state. If the receiver passes an equal set
    // back through setChosen, the comparison there ends it without another signal.
    if (onTick_) onTick_(id, on);
    return true;
}

Qt::ItemFlags CandidateTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are enabled but not selectable; the tick column alone can be checked by the user,
    // which is what lets a view's delegate reach setData.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == tick) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CandidateTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (static_cast<Column>(section)) {
        case date: return QStringLiteral("Date");
        case from: return QStringLiteral("From");
        case subject: return QStringLiteral("Subject");
        case files: return QStringLiteral("Files");
        case why: return QStringLiteral("Why");
        // The tick column has an empty heading.
        default: return QString();
    }
}

}  // namespace zeltara::mailimport
