/*
 * Turns the action entries into menu items and carries out the chosen one. addActionEntries takes
 * a snapshot of the model's documents, tags and processing state, and addEntries builds the items
 * from it, recursing into submenus. A triggered item calls performAction, which either sets a
 * request on the model, such as a sheet or the trash confirmation, hands a change to the library,
 * or asks the desktop to open or show files.
 */
#include "Zeltara/Documents/DocumentActionsMenu.hpp"

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Documents/DocumentCommands.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::documents {
namespace {

void addEntries(QMenu& menu, AppModel& model, const std::vector<ActionEntry>& entries,
                const std::vector<std::string>& ids) {
    for (const ActionEntry& entry : entries) {
        if (entry.kind == ActionKind::separator) {
            menu.addSeparator();
            continue;
        }
        const QString title = actionTitle(entry.title);
        // An entry with children becomes a submenu and gets no action of its own, so its enabled
        // and destructive flags have no effect here.
        if (!entry.children.empty()) {
            QMenu* sub = menu.addMenu(title);
            // The children act on the same ids as the parent; just their kind and tag differ.
            addEntries(*sub, model, entry.children, ids);
            continue;
        }
        QAction* action = menu.addAction(title);
        action->setEnabled(entry.enabled);
        // Menus have no destructive role here; the property lets a style or a test find it.
        if (entry.destructive) action->setProperty("destructive", true);
        // The entry and ids are captured by value because the entry list is gone by the time the
        // user clicks. The model is captured by reference and has to outlive the menu.
        QObject::connect(action, &QAction::triggered, &menu, [&model, entry, ids] { performAction(model, entry, ids); });
    }
}

}  // namespace

DocumentActionsMenu::DocumentActionsMenu(AppModel& model, std::vector<std::string> ids, QWidget* parent) : QMenu(parent) {
    addActionEntries(*this, model, ids);
}

void addActionEntries(QMenu& menu, AppModel& model, const std::vector<std::string>& ids) {
    addEntries(menu, model, actionMenu(ids, model.documents(), model.allTags(), model.isProcessing()), ids);
}

void performAction(AppModel& model, const ActionEntry& entry, const std::vector<std::string>& ids) {
    // The rows are looked up again at the time of the click, so status and path are current and
    // documents that left the list drop out. Tagging, merging, ignoring and trashing use the ids
    // as given instead.
    const std::vector<DocRow> docs = rowsFor(ids, model.documents());
    switch (entry.kind) {
        case ActionKind::quickLook:
            // Assigning an empty value when there is no row or no open library also clears an
            // earlier preview request.
            model.quickLookURL = docs.empty() ? std::nullopt : documentFile(model, docs.front());
            break;
        case ActionKind::openDefault:
            if (docs.empty()) break;
            if (const auto file = documentFile(model, docs.front())) workspace::open(*file);
            break;
        case ActionKind::rename:
            if (!docs.empty()) model.docSheet = DocSheet::rename(docs.front().id);
            break;
        case ActionKind::showInFileManager: {
            std::vector<std::filesystem::path> files;
            for (const DocRow& row : docs) {
                if (auto file = documentFile(model, row)) files.push_back(*file);
            }
            workspace::reveal(files);
            break;
        }
        case ActionKind::process:
            // Filtered again here because the menu enables the entry as soon as one row qualifies;
            // the others must not be passed on.
            model.process(processableIDs(docs));
            break;
        case ActionKind::importLog:
            if (!docs.empty()) model.tableImportDoc = docs.front();
            break;
        case ActionKind::addTag:
            if (entry.tag) {
                // The change holds its own copies of the tag and ids, so it does not depend on the
                // entry or the menu that started it.
                model.changeLibrary([tag = *entry.tag, ids](zelt::Library& library, const std::stop_token&) {
                    library.addTags({tag}, ids);
                });
            }
            break;
        case ActionKind::removeTag:
            if (entry.tag) {
                model.changeLibrary([tag = *entry.tag, ids](zelt::Library& library, const std::stop_token&) {
                    library.removeTags({tag}, ids);
                });
            }
            break;
        case ActionKind::merge:
            model.docSheet = DocSheet::merge(ids);
            break;
        case ActionKind::notDuplicate: {
            std::vector<std::string> versions;
            for (const DocRow& row : docs) {
                // In a mixed selection just the duplicates are released: of three rows with one
                // duplicate, a single id reaches unmerge.
                if (row.status == zelt::IndexStatus::duplicate) versions.push_back(row.id);
            }
            model.changeLibrary(
                [versions](zelt::Library& library, const std::stop_token&) { library.unmerge(versions); });
            break;
        }
        case ActionKind::ignore:
        case ActionKind::stopIgnoring: {
            const bool ignore = entry.kind == ActionKind::ignore;
            model.changeLibrary(
                [ids, ignore](zelt::Library& library, const std::stop_token&) { library.setIgnored(ids, ignore); });
            break;
        }
        case ActionKind::trash:
            // The targets are set before the flag, so whatever reacts to the flag finds the ids in
            // place.
            model.trashTargets = ids;
            model.showTrashConfirm = true;
            break;
        case ActionKind::separator:
        case ActionKind::tagHint:
            break;
    }
}

}  // namespace zeltara::documents
