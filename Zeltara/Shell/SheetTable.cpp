/*
 * Builds the list of rows from which SheetPresenter shows the main window's dialogs. When a
 * watched field changes, the presenter asks each row's `request` for an id, calls `make` when a
 * new id appears, and calls `dismiss` when the user closes the dialog or none could be made. Plain
 * flags and optional values go through flagSheet and valueSheet; the helpers here serve rows that
 * share one field, depend on two fields, or open beside the window. Nothing is stored here:
 * requests live in the model and open dialogs in the presenter.
 */
#include "Zeltara/Shell/SheetTable.hpp"

#include <QMessageBox>

#include "Zeltara/Backup/BackupView.hpp"
#include "Zeltara/Backup/QuitDuringBackupAlert.hpp"
#include "Zeltara/Documents/DataQualitySheet.hpp"
#include "Zeltara/Documents/DocumentSheets.hpp"
#include "Zeltara/Documents/LikelyDuplicatesSheet.hpp"
#include "Zeltara/Documents/MergeSheet.hpp"
#include "Zeltara/MailImport/MailImportSheet.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/QuickLook/QuickLookSheet.hpp"
#include "Zeltara/Settings/SettingsWindow.hpp"
#include "Zeltara/Shell/FullDiskAccessSheet.hpp"
#include "Zeltara/TableImport/TableImportSheet.hpp"
#include "Zeltara/VisitSummary/SummaryLaunchExport.hpp"
#include "Zeltara/VisitSummary/VisitSummarySheet.hpp"
#include "Zeltara/Views/MessageBoxWidth.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// A document sheet of one kind, while the model's `docSheet` asks for that kind.
SheetRow documentSheet(std::string name, DocSheet::Kind kind,
                       QDialog* (*make)(AppModel&, const DocSheet&, QWidget& window)) {
    // The rows made here all watch the one `docSheet` field, so a change of kind moves several of
    // them in one pass. Going from duplicates to merge, the "duplicates" row loses its request and
    // closes, then the "merge" row gets an id and opens; neither step clears the field.
    return {std::move(name),
            [](const AppModel& model) { return std::vector<const FieldSignal*>{model.docSheet.signal()}; },
            [kind](const AppModel& model) -> std::optional<std::string> {
                const std::optional<DocSheet>& sheet = model.docSheet();
                if (!sheet || sheet->kind != kind) return std::nullopt;
                return sheet->id();
            },
            [make](AppModel& model, QWidget& window) -> QDialog* {
                // The presenter calls this just after `request` gave an id, so the field normally
                // holds a value; a null result would make it call `dismiss`.
                return model.docSheet() ? make(model, *model.docSheet(), window) : nullptr;
            },
            [](AppModel& model) { model.docSheet = std::nullopt; }};
}

// The Full Disk Access sheet waits while an alert is pending.
SheetRow fullDiskAccessSheet() {
    return {"fullDiskAccess",
            [](const AppModel& model) {
                // Both fields must be watched because the request depends on both. With the prompt
                // flag set and an alert pending there is no request; clearing `alertMessage`
                // signals a change, and the sheet then opens. An alert that arrives while the
                // sheet is open closes it but leaves the flag set, so it returns afterwards.
                return std::vector<const FieldSignal*>{model.showFullDiskAccessPrompt.signal(),
                                                       model.alertMessage.signal()};
            },
            [](const AppModel& model) -> std::optional<std::string> {
                if (!model.showFullDiskAccessPrompt() || model.alertMessage()) return std::nullopt;
                return "shown";
            },
            [](AppModel& model, QWidget& window) -> QDialog* {
                return new FullDiskAccessSheet(model, model.defaults(), &window);
            },
            [](AppModel& model) { model.showFullDiskAccessPrompt = false; }};
}

// The row's sheet as a window of its own beside the main window, which it leaves usable.
SheetRow ownWindow(SheetRow row) {
    // NonModal also makes the presenter use show() instead of open() and skip the return of focus
    // on closing.
    row.modality = Qt::NonModal;
    return row;
}

QDialog* alert(AppModel&, const std::string& message, QWidget& window) {
    // The heading is in the dialog too: window managers may show no title bar on a dialog.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't complete that"),
                                QStringLiteral("Couldn't complete that"), QMessageBox::NoButton, &window);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(qt(message));
    // As the only button, this one also answers Escape. Closing the box ends in the row's
    // `dismiss`, which clears `alertMessage`.
    box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    widenForTitle(*box);
    return box;
}

}  // namespace

// The presenter visits the rows in this order, so requests made together open in it. Names must
// differ, since its `sheet` lookup stops at the first match.
std::vector<SheetRow> sheetTable() {
    return {
        flagSheet("dataQuality", &AppModel::showDataQuality,
                  [](AppModel& model, QWidget& window) -> QDialog* {
                      return new documents::DataQualitySheet(model, &window);
                  }),
        valueSheet<DocRow>(
            "tableImport", &AppModel::tableImportDoc, [](const DocRow& row) { return row.id; },
            [](AppModel& model, const DocRow& row, QWidget& window) -> QDialog* {
                // Only `row.id` is compared, so new data for the same document leaves the open
                // sheet as it was made.
                return new tableimport::TableImportSheet(model, row, &window);
            }),
        valueSheet<std::filesystem::path>(
            "quickLook", &AppModel::quickLookURL, [](const std::filesystem::path& file) { return file.string(); },
            [](AppModel&, const std::filesystem::path& file, QWidget& window) -> QDialog* {
                return new quicklook::QuickLookSheet(file, &window);
            }),
        fullDiskAccessSheet(),
        flagSheet("mailImport", &AppModel::showMailImport,
                  [](AppModel& model, QWidget& window) -> QDialog* {
                      return new mailimport::MailImportSheet(model, &window);
                  }),
        documentSheet("duplicates", DocSheet::Kind::duplicates,
                      [](AppModel& model, const DocSheet&, QWidget& window) -> QDialog* {
                          return new LikelyDuplicatesSheet(model, &window);
                      }),
        documentSheet("merge", DocSheet::Kind::merge,
                      [](AppModel& model, const DocSheet& sheet, QWidget& window) -> QDialog* {
                          return new MergeSheet(model, sheet.ids, &window);
                      }),
        documentSheet("rename", DocSheet::Kind::rename, documents::renameSheet),
        flagSheet("trash", &AppModel::showTrashConfirm, documents::trashConfirmation),
        flagSheet("backup", &AppModel::showBackupSheet,
                  [](AppModel& model, QWidget& window) -> QDialog* {
                      // The tab is read once, when the view is made, so `backupTab` has to be set
                      // before the flag; changing it later does not rebuild the sheet.
                      return new backup::BackupView(model, model.backupTab(), &window);
                  }),
        flagSheet("quitDuringBackup", &AppModel::showQuitDuringBackup,
                  [](AppModel& model, QWidget& window) -> QDialog* {
                      return backup::quitDuringBackupAlert(model, window);
                  }),
        flagSheet("visitSummary", &AppModel::showVisitSummary,
                  [](AppModel& model, QWidget& window) -> QDialog* {
                      // The sidebar looks for the name "visitSummary" in `availableSheets` to
                      // enable its tool row, so the two spellings must stay the same.
                      return new visitsummary::VisitSummarySheet(model, &window);
                  }),
        ownWindow(flagSheet("settings", &AppModel::showSettings,
                            [](AppModel& model, QWidget& window) -> QDialog* {
                                return new SettingsWindow(model, &window);
                            })),
        valueSheet<std::string>("alert", &AppModel::alertMessage, [](const std::string& message) { return message; },
                                alert),
    };
}

void startSheetLaunchWork(AppModel& model, QObject& context) { visitsummary::exportSummaryIfAsked(model, context); }

}  // namespace zeltara
