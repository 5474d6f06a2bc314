#pragma once

// Where the Documents screen meets views built beside it: its two sheets, which the window's
// sheet table shows, and the document pane, with the controls it borrows.

class QDialog;
class QWidget;

namespace zeltara {
class AppModel;
class DocumentDetailPane;
struct DocSheet;
}  // namespace zeltara

namespace zeltara::documents {

// The rename sheet for a rename request, or none when it names no document.
QDialog* renameSheet(AppModel& model, const DocSheet& sheet, QWidget& window);
// Asks before the model's trash targets go to the Trash: "Move to Trash" moves them, any
// other end empties the targets; either ends the request.
QDialog* trashConfirmation(AppModel& model, QWidget& window);

// The detail pane, with this screen's tag editor and actions menu, showing no document yet.
DocumentDetailPane* documentDetailPane(AppModel& model, QWidget* parent);

}  // namespace zeltara::documents
