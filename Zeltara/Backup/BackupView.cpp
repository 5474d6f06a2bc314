/*
 * Builds the dialog around the two panes and mirrors the backup controller in what they share: the
 * status row, the error row and the Close button. Changes of the controller's fields lead to
 * refresh(), which reads the current values anew. The segments, the caller and a handed-over file
 * all switch tabs through setTab(). Closing is held back while the controller is busy, both in
 * reject() and in closeEvent(), and the backup history is followed between showEvent() and
 * hideEvent().
 */
#include "Zeltara/Backup/BackupView.hpp"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Backup/BackupPane.hpp"
#include "Zeltara/Backup/BackupWidgets.hpp"
#include "Zeltara/Backup/RestorePane.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::backup {

namespace {

// One half of the tab switch; the fixed width keeps both halves equal whatever their titles.
QToolButton* segment(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(actionTitle(title));
    buttons::makeSegment(*button);
    button->setFixedWidth(110);
    return button;
}

// The open library's Medical folder (or the one whose database is damaged), as it is when asked.
std::function<std::optional<std::filesystem::path>()> medicalFolderOf(AppModel& model) {
    // Holds the model by pointer, so the model has to outlive the panels that carry this function.
    return [model = &model]() -> std::optional<std::filesystem::path> {
        if (model->library()) return model->library()->paths().root();
        // With a damaged database there may be no open library to ask, so the folder comes from
        // the model's own paths.
        if (model->databaseDamaged()) return model->libraryPaths().root();
        return std::nullopt;
    };
}

}  // namespace

// `saveLocation` alone decides whose panels are used: a set that lacks it is replaced as a whole
// by the desktop's, even if its other callbacks are filled.
BackupView::BackupView(AppModel& model, const std::string& tab, QWidget* parent, BackupPanels panels)
    : QDialog(parent),
      model_(model),
      panels_(panels.saveLocation ? std::move(panels) : systemPanels(*this, medicalFolderOf(model))) {
    setObjectName(QStringLiteral("backupView"));
    setWindowTitle(QStringLiteral("Backup & Restore"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    // The dialog keeps to its layout's size hint: it grows and shrinks as panes and rows are shown
    // or hidden, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    QWidget* title = iconLabel("externaldrive.badge.timemachine", QStringLiteral("Backup & Restore"),
                               TextStyle::title2, std::nullopt, false, this);
    header->addWidget(title);
    header->addStretch();
    auto* segments = new QWidget(this);
    segments->setAccessibleName(QStringLiteral("Backup or restore"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto* group = new QButtonGroup(this);
    backupSegment_ = segment(QStringLiteral("Back Up"), segments);
    restoreSegment_ = segment(QStringLiteral("Restore"), segments);
    for (QAbstractButton* button : {backupSegment_, restoreSegment_}) {
        group->addButton(button);
        segmentRow->addWidget(button);
    }
    // Connected to clicked, which setChecked() does not emit, so setTab() can update the segments
    // without calling itself again.
    connect(backupSegment_, &QAbstractButton::clicked, this, [this] { setTab("backup"); });
    connect(restoreSegment_, &QAbstractButton::clicked, this, [this] { setTab("restore"); });
    header->addWidget(segments);
    column->addLayout(header);

    // A backup file handed over while the window is open shows on the Restore tab; connected
    // before the restore pane, which takes the file and clears it.
    connect(model_.backup().handedFile.signal(), &FieldSignal::changed, this, [this] {
        if (model_.backup().handedFile()) setTab("restore");
    });
    // The panes get the member, not the `panels` parameter, which may have been moved from;
    // BackupPane keeps a reference to it.
    backupPane_ = new BackupPane(model_, panels_, this);
    restorePane_ = new RestorePane(model_, panels_, this);
    column->addWidget(backupPane_);
    column->addWidget(restorePane_);
    // The sheet is 600 wide whatever it shows; its height follows the pane and the rows shown.
    const int contentWidth = 600 - 2 * 22;
    // 600 less a margin of 22 on either side leaves 556, the same for both panes, so changing tabs
    // does not change the width.
    backupPane_->setFixedWidth(contentWidth);
    restorePane_->setFixedWidth(contentWidth);

    statusRow_ = new QWidget(this);
    auto* statusLine = new QHBoxLayout(statusRow_);
    statusLine->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(statusRow_);
    spinner->setRange(0, 0);  // runs without a measure
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 10);
    statusLine->addWidget(spinner);
    statusText_ = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText, statusRow_);
    statusText_->setObjectName(QStringLiteral("status"));
    statusLine->addWidget(statusText_, 1);
    statusRow_->setFixedWidth(contentWidth);
    column->addWidget(statusRow_);

    errorRow_ = new QWidget(this);
    errorRow_->setObjectName(QStringLiteral("error"));
    errorRow_->setFixedWidth(contentWidth);
    column->addWidget(errorRow_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in a password
    // field could then press Close.
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &BackupView::reject);
    bottom->addWidget(close_);
    column->addLayout(bottom);

    BackupController& controller = model_.backup();
    // One handler serves all three fields, as refresh() rereads everything it shows.
    for (const FieldSignal* signal : {controller.busy.signal(), controller.status.signal(), controller.error.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { refresh(); });
    }
    // Comes after the panes and segments exist, since setTab() dereferences them. A file handed
    // over before the window was built does not switch the tab; the caller's choice stands.
    setTab(tab);
    refresh();
}

// Sets the segments as well as the panes, because a call can come from the caller or a handed-over
// file and not just from a click.
void BackupView::setTab(const std::string& tab) {
    tab_ = tab;
    const bool backingUp = tab_ == "backup";
    backupSegment_->setChecked(backingUp);
    restoreSegment_->setChecked(!backingUp);
    backupPane_->setVisible(backingUp);
    restorePane_->setVisible(!backingUp);
}

// Without a status the row is hidden and its text emptied; the error row hides itself in the same
// way inside showIconLabel().
void BackupView::refresh() {
    const BackupController& controller = model_.backup();
    statusRow_->setVisible(controller.status().has_value());
    statusText_->setText(QString::fromStdString(controller.status().value_or("")));
    showIconLabel(*errorRow_, "exclamationmark.triangle", controller.error(), TextStyle::body, SystemColor::red);
    close_->setEnabled(!controller.busy());
}

void BackupView::reject() {
    // The sheet stays until the operation under way has ended (Escape included).
    if (model_.backup().busy()) return;
    // The Close button and Escape both end here, so the busy test above covers the two.
    QDialog::reject();
}

// A close asked of the window itself arrives as an event; ignoring it leaves the window open, with
// the same busy test as reject().
void BackupView::closeEvent(QCloseEvent* event) {
    if (model_.backup().busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BackupView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A backup made by another Zelt (an unattended one) is in the history file only: the last
    // backup follows the file while the window is shown.
    model_.backup().followHistory(this);
}

// Ends the following that showEvent() began, for the same window, so that each showing is matched
// by a hiding.
void BackupView::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    model_.backup().stopFollowingHistory(this);
}

}  // namespace zeltara::backup
