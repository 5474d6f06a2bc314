#pragma once

// The two places where the Documents screen meets views built beside it: the sheet for a
// document request of the model and the document pane, with the controls it borrows.

class QDialog;
class QWidget;

namespace zeltara {
class AppModel;
class DocumentDetailPane;
struct DocSheet;
}  // namespace zeltara

namespace zeltara::documents {

// The sheet for a request, or none when that sheet is not available (the screen then clears
// the request). The caller shows it and owns it.
QDialog* docSheetDialog(AppModel& model, const DocSheet& sheet, QWidget* parent);

// The detail pane, with this screen's tag editor and actions menu, showing no document yet.
DocumentDetailPane* documentDetailPane(AppModel& model, QWidget* parent);

}  // namespace zeltara::documents
