#include "Zeltara/Shell/SheetPresenter.hpp"

#include <QDialog>
#include <QWidget>

#include <set>

#include "Zeltara/Views/FocusReturn.hpp"

namespace zeltara {
namespace {

// Set on a sheet that the presenter closes itself, so that its end is not taken for the user's.
constexpr const char* closedByPresenter = "zeltClosedByPresenter";

}  // namespace

SheetPresenter::SheetPresenter(AppModel& model, QWidget& window, std::vector<SheetRow> rows)
    : QObject(&window), model_(model), window_(window), rows_(std::move(rows)), open_(rows_.size()) {
    std::set<std::string> names;
    std::set<const FieldSignal*> watched;
    for (const SheetRow& row : rows_) {
        names.insert(row.name);
        for (const FieldSignal* signal : row.watches(model_)) watched.insert(signal);
    }
    for (const FieldSignal* signal : watched) connect(signal, &FieldSignal::changed, this, [this] { update(); });
    model_.availableSheets = std::move(names);
    // A sheet asked for before the window was there waits until it can carry it.
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

QDialog* SheetPresenter::sheet(std::string_view row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].name == row) return open_[i].dialog.data();
    }
    return nullptr;
}

void SheetPresenter::update() {
    // Making or closing a sheet may change the fields again; that change is handled after
    // this pass, not inside it.
    if (updating_) {
        again_ = true;
        return;
    }
    updating_ = true;
    do {
        again_ = false;
        for (std::size_t i = 0; i < rows_.size(); ++i) updateRow(i);
    } while (again_);
    updating_ = false;
}

void SheetPresenter::updateRow(std::size_t index) {
    const SheetRow& row = rows_[index];
    Open& open = open_[index];
    const std::optional<std::string> request = row.request(model_);
    if (open.dialog && request == open.id) return;
    if (open.dialog) {
        // The request ended or another one replaced it.
        QPointer<QDialog> closing = open.dialog;
        open = Open{};
        closing->setProperty(closedByPresenter, true);
        closing->reject();
    }
    if (!request) return;
    QDialog* dialog = row.make(model_, window_);
    if (!dialog) {
        row.dismiss(model_);  // nothing can show it
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    open = Open{dialog, *request};
    connect(dialog, &QDialog::finished, this, [this, index, dialog] { finished(index, dialog); });
    // A window of its own leaves the main window's focus to the main window.
    if (row.modality != Qt::NonModal) returnFocusOnClose(*dialog);
    if (row.modality == Qt::WindowModal) {
        dialog->open();  // window-modal
        return;
    }
    dialog->setWindowModality(row.modality);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void SheetPresenter::finished(std::size_t index, QDialog* dialog) {
    if (dialog->property(closedByPresenter).toBool()) return;
    Open& open = open_[index];
    if (open.dialog != dialog) return;
    const std::string id = open.id;
    open = Open{};
    // Closed by the user: the request it showed ends with it.
    if (rows_[index].request(model_) == id) rows_[index].dismiss(model_);
}

}  // namespace zeltara
