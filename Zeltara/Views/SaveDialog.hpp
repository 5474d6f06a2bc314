#pragma once

// The one dialog that asks where to save something the user takes away (a summary PDF, a share
// package, a Markdown export, a backup, a table's CSV): a short window title, the explanation in
// the dialog's own label, the proposed name, starting on the desktop or at home and never inside
// the Medical folder. Main thread only; runs modally.

#include <QString>

#include <filesystem>
#include <optional>

class QFileDialog;
class QWidget;

namespace zeltara {

struct SaveDialogRequest {
    QString title;    // the window's title, short
    QString message;  // shown in the dialog, above its folders; none when empty
    QString proposedName;
    QString filter;         // e.g. "PDF (*.pdf)"
    QString defaultSuffix;  // added to a name typed without one; none when empty
    // The open library's Medical folder, where nothing taken away is proposed.
    std::optional<std::filesystem::path> medical;
};

// The chosen file, or none when the user cancels.
std::optional<std::filesystem::path> askWhereToSave(QWidget* parent, const SaveDialogRequest& request);

// Sets `dialog` up as askWhereToSave shows it (for tests: without running it).
void prepareSaveDialog(QFileDialog& dialog, const SaveDialogRequest& request);

}  // namespace zeltara
