/*
 * Keeps the open dialog in step with the model's sheet request. Each pass through present() first
 * closes a dialog whose request is gone or has another id, then opens the one asked for. A dialog
 * that finishes clears the request it was opened for, unless a newer one has replaced it. open_
 * and openID_ tie the two directions together and are set and cleared as a pair.
 */
#include "Zeltara/Documents/DocSheetPresenter.hpp"

#include <QDialog>
#include <QWidget>

#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Documents/LikelyDuplicatesSheet.hpp"
#include "Zeltara/Documents/MergeSheet.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"

namespace zeltara {

DocSheetPresenter::DocSheetPresenter(AppModel& model, QWidget& window) : QObject(&window), model_(model), window_(window) {
    model_.docSheet.onChange(this, [this] { present(); });
    model_.revision.onChange(this, [this] { requestFromLaunchArgument(); });
    // A sheet waits until the window is there to carry it.
    QMetaObject::invokeMethod(this, [this] { present(); }, Qt::QueuedConnection);
}

void DocSheetPresenter::present() {
    const std::optional<DocSheet>& sheet = model_.docSheet();
    const bool ours = sheet && sheet->kind != DocSheet::Kind::rename;
    if (open_ && (!ours || sheet->id() != openID_)) {
        // The members are cleared before reject(), which emits finished at once: the handler below
        // then sees that this dialog is no longer the current one and leaves the state alone.
        QPointer<QDialog> closing = open_;
        open_ = nullptr;
        openID_.clear();
        closing->reject();
    }
    if (!ours || open_) return;

    QDialog* dialog = sheet->kind == DocSheet::Kind::merge
                          ? static_cast<QDialog*>(new MergeSheet(model_, sheet->ids, &window_))
                          : new LikelyDuplicatesSheet(model_, &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    open_ = dialog;
    openID_ = sheet->id();
    // Closed by the user: the request ends with it. Closed because another sheet took its
    // place: the new request stays.
    connect(dialog, &QDialog::finished, this, [this, id = openID_] {
        if (model_.docSheet() && model_.docSheet()->id() == id) model_.docSheet = std::nullopt;
        if (openID_ == id) {
            open_ = nullptr;
            openID_.clear();
        }
    });
    dialog->open();
}

void DocSheetPresenter::requestFromLaunchArgument() {
    // The revision can change before a library is open, so those calls must not use up the single
    // attempt.
    if (launchHandled_ || !model_.library()) return;
    launchHandled_ = true;
    const std::optional<std::string> asked = model_.defaults().arguments().value("docSheet");
    if (!asked) return;
    if (*asked == "duplicates") {
        model_.docSheet = DocSheet::duplicates();
    } else if (*asked == "merge") {
        // The groups may arrive after the model is gone, hence the guarded pointer.
        model_.duplicateCandidates([model = QPointer<AppModel>(&model_)](std::vector<std::vector<std::string>> groups) {
            if (model && !groups.empty()) model->docSheet = DocSheet::merge(groups.front());
        });
    } else if (asked->starts_with("merge:")) {
        // For "merge:a,b", substr(6) drops the prefix and leaves "a,b" to split.
        model_.docSheet = DocSheet::merge(zelt::text::split(asked->substr(6), ","));
    }
}

}  // namespace zeltara
