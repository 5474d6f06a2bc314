/*
 * Builds the detail pane for the one document a launch argument names. The lookup runs at once and
 * again whenever the model's document list changes, so a row that arrives later is still found.
 */
#include "Zeltara/DocumentDetail/DocumentPreviewScreen.hpp"

#include "Zeltara/DocumentDetail/DocumentDetailPane.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

namespace zeltara {

QWidget* buildDocumentPreview(SidebarItem screen, AppModel& model) {
    if (screen != SidebarItem::documents) return nullptr;
    const auto wanted = model.defaults().arguments().value("document");
    if (!wanted || wanted->empty()) return nullptr;
    auto* pane = new DocumentDetailPane(model);
    const std::string tab = model.defaults().arguments().value("documentTab").value_or("en");
    const auto show = [pane, &model, name = *wanted, tab] {
        for (const DocRow& row : model.documents()) {
            if (row.id == name || row.filename == name || row.path == name) {
                // Later list changes leave a pane that already shows this document alone;
                // otherwise each would set the tab back.
                if (pane->documentID() == row.id) return;
                model.selectedDocIDs = std::set<std::string>{row.id};
                pane->showDocument(QString::fromStdString(row.id));
                pane->setTab(tab);
                return;
            }
        }
    };
    model.documents.onChange(pane, show);
    show();
    return pane;
}

}  // namespace zeltara
