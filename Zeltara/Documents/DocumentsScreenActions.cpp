// The Documents screen's keyboard, context menu, sheets, trash confirmation and the launch
// requests that open them for pictures.

#include <algorithm>

#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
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
#include "Zeltara/Views/FocusReturn.hpp"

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

void DocumentsScreen::presentSheet() {
    const auto& request = model_.docSheet();
    // The screen carries the rename sheet; the window's sheet table carries the merge and
    // likely-duplicates sheets, which can be asked for from anywhere.
    if (!request || request->kind != DocSheet::Kind::rename) {
        if (sheet_) sheet_->reject();
        return;
    }
    if (sheet_) return;
    // Sheets belong to the window, which carries them (and pictures them) as its modal sheet.
    QDialog* dialog = docSheetDialog(model_, *request, window());
    if (!dialog) {
        model_.docSheet = std::nullopt;  // nothing can show it
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this] {
        // Closed because another sheet took its place: that request stays.
        if (model_.docSheet() && model_.docSheet()->kind == DocSheet::Kind::rename) model_.docSheet = std::nullopt;
    });
    sheet_ = dialog;
    returnFocusOnClose(*dialog);
    dialog->open();
}

void DocumentsScreen::presentTrashConfirm() {
    if (!model_.showTrashConfirm()) {
        if (trashConfirm_) trashConfirm_->reject();
        return;
    }
    if (trashConfirm_) return;
    const std::vector<std::string>& targets = model_.trashTargets();
    const std::optional<DocRow> single = targets.size() == 1 ? model_.document(targets.front()) : std::nullopt;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(trashTitle(targets, single)),
                                QString::fromStdString(trashTitle(targets, single)), QMessageBox::NoButton, window());
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("The source file and its transcription, translation and extracted data go to the "
                                           "Trash. You can restore the file from there."));
    QPushButton* move = box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return must not move files: the safe choice is the default.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, move] {
        if (box->clickedButton() == move) {
            model_.confirmTrash();
        } else {
            model_.trashTargets = std::vector<std::string>{};
        }
        model_.showTrashConfirm = false;
    });
    trashConfirm_ = box;
    returnFocusOnClose(*box);
    box->open();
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
    if (const int row = tableModel_->rowOf(id); row >= 0) table_->scrollTo(tableModel_->index(row, 0));
    if (tab) detail_->setTab(*tab);
}

}  // namespace zeltara::documents
