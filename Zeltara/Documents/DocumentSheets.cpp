/*
 * Builds the rename sheet, the trash confirmation and the detail pane, each parented to the widget
 * passed in and none of them shown here. The confirmation takes its targets from the model when it
 * is built and reports its outcome by changing the model again. The model therefore has to outlive
 * the box.
 */
#include "Zeltara/Documents/DocumentSheets.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Documents/DocumentActionsMenu.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Documents/RenameSheet.hpp"
#include "Zeltara/Documents/TagEditor.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara::documents {

QDialog* renameSheet(AppModel& model, const DocSheet& sheet, QWidget& window) {
    // Only the first id of the request is used.
    if (sheet.ids.empty()) return nullptr;
    return new RenameSheet(model, sheet.ids.front(), &window);
}

QDialog* trashConfirmation(AppModel& model, QWidget& window) {
    const std::vector<std::string>& targets = model.trashTargets();
    // With one target its row is fetched once and used for both the question and the explanation.
    const std::optional<DocRow> single = targets.size() == 1 ? model.document(targets.front()) : std::nullopt;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Move to Trash"),
                                QString::fromStdString(trashQuestion(targets, single)), QMessageBox::NoButton, &window);
    // A file name that looks like markup must appear in the question as it is written.
    box->setTextFormat(Qt::PlainText);
    std::vector<TrashedItems> items;
    for (const std::string& id : targets)
        items.push_back(trashedItems(id, id == targets.front() && single ? single : model.document(id)));
    box->setInformativeText(QString::fromStdString(trashExplanation(items)));
    // For a single document the explanation already names the items, so the details would only
    // repeat them.
    if (items.size() > 1) box->setDetailedText(QString::fromStdString(trashedItemLines(items)));
    QPushButton* move = box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return must not move files: the safe choice is the default.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // `finished` comes however the box ends, so the request is closed in every case. Anything but
    // a click on `move` counts as a refusal and empties the targets.
    QObject::connect(box, &QMessageBox::finished, box, [&model, box, move] {
        if (box->clickedButton() == move) {
            model.confirmTrash();
        } else {
            model.trashTargets = std::vector<std::string>{};
        }
        model.showTrashConfirm = false;
    });
    return box;
}

DocumentDetailPane* documentDetailPane(AppModel& model, QWidget* parent) {
    // The pane borrows this screen's tag editor and actions menu; the pane's folder cannot
    // depend on this one, so they are handed to it.
    DocumentHeaderControls controls;
    // Neither function captures anything: the model to work on arrives as `owner`.
    controls.tagEditor = [](AppModel& owner, const std::vector<DocRow>& docs, QWidget* into) -> QWidget* {
        return new TagEditor(owner, docs, into);
    };
    controls.actions = [](QMenu& menu, AppModel& owner, const std::vector<std::string>& ids) {
        addActionEntries(menu, owner, ids);
    };
    return new DocumentDetailPane(model, std::move(controls), parent);
}

}  // namespace zeltara::documents
