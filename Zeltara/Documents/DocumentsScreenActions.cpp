// The Documents screen's keyboard, context menu and the launch requests that open its sheets
// (the window's sheet table shows them) for pictures.

#include <algorithm>

#include <QKeyEvent>
#include <QTableView>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Documents/DocumentActionsMenu.hpp"
#include "Zeltara/Documents/DocumentCommands.hpp"
#include "Zeltara/Documents/DocumentSheets.hpp"
#include "Zeltara/Documents/DocumentTableModel.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Documents/DocumentsScreen.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/Workspace.hpp"

namespace zeltara::documents {
namespace {

// The ids of table rows, in table order.
std::vector<std::string> idsOf(const DocumentTableModel& model, const QModelIndexList& indexes) {
    std::vector<std::string> ids;
    for (const QModelIndex& index : indexes) ids.push_back(model.rows().at(static_cast<std::size_t>(index.row())).id);
    return ids;
}

}  // namespace

bool DocumentsScreen::openSelected() {
    const auto ids = idsOf(*tableModel_, table_->selectionModel()->selectedRows());
    if (ids.size() != 1) return false;
    const auto row = model_.document(ids.front());
    if (!row) return false;
    const auto file = documentFile(model_, *row);
    if (!file) return false;
    workspace::open(*file);
    return true;
}

bool DocumentsScreen::previewSelected() {
    const std::set<std::string>& selected = model_.selectedDocIDs();
    if (selected.size() != 1) return false;
    const auto row = model_.document(*selected.begin());
    if (!row) return false;
    const auto file = documentFile(model_, *row);
    if (!file) return false;
    model_.quickLookURL = file;
    return true;
}

bool DocumentsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) return previewSelected();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentsScreen::showContextMenu(const QPoint& position) {
    // As in file managers: a row outside the selection is acted on alone.
    const QModelIndex at = table_->indexAt(position);
    std::vector<std::string> ids;
    if (at.isValid() && !table_->selectionModel()->isRowSelected(at.row(), {})) {
        ids.push_back(tableModel_->rows().at(static_cast<std::size_t>(at.row())).id);
    } else {
        ids = idsOf(*tableModel_, table_->selectionModel()->selectedRows());
    }
    if (ids.empty()) return;
    auto* menu = new DocumentActionsMenu(model_, ids, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(table_->viewport()->mapToGlobal(position));
}

void DocumentsScreen::applyLaunchRequests() {
    // "-selectDocuments N" selects the first N rows; "-document" selects one document by its
    // id, file name or path, and "-documentTab" chooses its pane's tab; "-documentSheet" then
    // opens "rename" (for the first selected) or the "trash" confirmation for the selection.
    // For pictures; the merge and duplicates sheets are asked for with "-docSheet".
    if (launchRequestsApplied_ || rows().empty()) return;
    launchRequestsApplied_ = true;
    const LaunchArguments& arguments = model_.defaults().arguments();
    if (const auto text = arguments.value("selectDocuments")) {
        const auto count = zelt::numbers::parseInteger(*text).value_or(0);
        std::set<std::string> ids;
        for (std::size_t i = 0; i < rows().size() && static_cast<std::int64_t>(i) < count; ++i) ids.insert(rows()[i].id);
        model_.selectedDocIDs = ids;
    }
    if (const auto wanted = arguments.value("document")) selectForPicture(*wanted, arguments.value("documentTab"));
    const auto sheet = arguments.value("documentSheet");
    if (!sheet) return;
    std::vector<std::string> ids;
    for (const DocRow& row : selectedDocuments(model_.selectedDocIDs(), model_.documents())) ids.push_back(row.id);
    if (*sheet == "rename" && !ids.empty()) model_.docSheet = DocSheet::rename(ids.front());
    if (*sheet == "trash" && !ids.empty()) {
        model_.trashTargets = ids;
        model_.showTrashConfirm = true;
    }
}

void DocumentsScreen::selectForPicture(const std::string& wanted, const std::optional<std::string>& tab) {
    const std::vector<DocRow>& documents = model_.documents();
    const auto found = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) {
        return row.id == wanted || row.filename == wanted || row.path == wanted;
    });
    if (found == documents.end()) return;
    const std::string id = found->id;
    model_.selectedDocIDs = std::set<std::string>{id};
    scrollToOpened();
    if (tab) detail_->setTab(*tab);
}

}  // namespace zeltara::documents
