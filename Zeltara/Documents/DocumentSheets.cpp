#include "Zeltara/Documents/DocumentSheets.hpp"

#include "Zeltara/Documents/DocumentTexts.hpp"
#include "Zeltara/Documents/EmptyStateView.hpp"
#include "Zeltara/Documents/RenameSheet.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara::documents {

QDialog* docSheetDialog(AppModel& model, const DocSheet& sheet, QWidget* parent) {
    switch (sheet.kind) {
        case DocSheet::Kind::rename:
            if (sheet.ids.empty()) return nullptr;
            return new RenameSheet(model, sheet.ids.front(), parent);
        // SLOT: the merge sheet (sheet.ids) and the likely-duplicates sheet are plugged in here.
        case DocSheet::Kind::merge:
        case DocSheet::Kind::duplicates:
            return nullptr;
    }
    return nullptr;
}

QWidget* documentDetailPane(AppModel& model, const std::string& id, QWidget* parent) {
    // SLOT: the document detail pane for `id` is plugged in here. Until then the pane area
    // shows the empty-selection state.
    (void)id;
    auto* placeholder = new EmptyStateView("doc.text.magnifyingglass", parent);
    const EmptyState texts = noSelection(static_cast<std::int64_t>(model.activeDocuments().size()));
    placeholder->setTexts(QString::fromStdString(texts.title), QString::fromStdString(texts.description));
    return placeholder;
}

}  // namespace zeltara::documents
