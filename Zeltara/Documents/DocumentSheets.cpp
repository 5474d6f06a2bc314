#include "Zeltara/Documents/DocumentSheets.hpp"

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Documents/DocumentActionsMenu.hpp"
#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Documents/RenameSheet.hpp"
#include "Zeltara/Documents/TagEditor.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara::documents {

QDialog* docSheetDialog(AppModel& model, const DocSheet& sheet, QWidget* parent) {
    switch (sheet.kind) {
        case DocSheet::Kind::rename:
            if (sheet.ids.empty()) return nullptr;
            return new RenameSheet(model, sheet.ids.front(), parent);
        // The window's sheet table carries these two.
        case DocSheet::Kind::merge:
        case DocSheet::Kind::duplicates:
            return nullptr;
    }
    return nullptr;
}

DocumentDetailPane* documentDetailPane(AppModel& model, QWidget* parent) {
    // The pane borrows this screen's tag editor and actions menu; the pane's folder cannot
    // depend on this one, so they are handed to it.
    DocumentHeaderControls controls;
    controls.tagEditor = [](AppModel& owner, const std::vector<DocRow>& docs, QWidget* into) -> QWidget* {
        return new TagEditor(owner, docs, into);
    };
    controls.actions = [](QMenu& menu, AppModel& owner, const std::vector<std::string>& ids) {
        addActionEntries(menu, owner, ids);
    };
    return new DocumentDetailPane(model, std::move(controls), parent);
}

}  // namespace zeltara::documents
