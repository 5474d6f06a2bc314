/*
 * Takes a backup from choice to restore: take() checks its header, an unencrypted file is opened
 * at once, and an encrypted one waits for the password and openPending(). The controller then
 * publishes a manifest, which brings up the summary with verify() and runRestore(). What is open,
 * busy or reported lives in the controller, while the pane adds the file waiting to be opened, the
 * answer of the header check and the folder last restored into. Each change ends in refresh(),
 * which works out all visibility and enabling from both.
 */
#include "Zeltara/Backup/RestorePane.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Backup/BackupRules.hpp"
#include "Zeltara/Backup/BackupWidgets.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/MessageBoxWidth.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::backup {

namespace fs = std::filesystem;

RestorePane::RestorePane(AppModel& model, const BackupPanels& panels, QWidget* parent)
    : QWidget(parent), model_(model), panels_(panels) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* chooseRow = new QHBoxLayout;
    choose_ = new QPushButton(symbols::icon("doc.badge.arrow.up"), QStringLiteral("Choose Backup…"), this);
    choose_->setObjectName(QStringLiteral("chooseBackup"));
    choose_->setAutoDefault(false);
    connect(choose_, &QPushButton::clicked, this, [this] { chooseBackup(); });
    chooseRow->addWidget(choose_);
    fileName_ = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText, this);
    fileName_->setObjectName(QStringLiteral("fileName"));
    chooseRow->addWidget(fileName_, 1);
    column->addLayout(chooseRow);

    passwordRow_ = new QWidget(this);
    auto* passwordLine = new QHBoxLayout(passwordRow_);
    passwordLine->setContentsMargins(0, 0, 0, 0);
    password_ = secureField(QStringLiteral("Backup password"), passwordRow_);
    password_->setObjectName(QStringLiteral("restorePassword"));
    connect(password_, &QLineEdit::returnPressed, this, [this] { openPending(); });
    // Typing enables or disables Open, Verify and Restore, which depend on whether the field is
    // empty.
    connect(password_, &QLineEdit::textChanged, this, [this] { refresh(); });
    passwordLine->addWidget(password_, 1);
    open_ = new QPushButton(QStringLiteral("Open"), passwordRow_);
    open_->setObjectName(QStringLiteral("open"));
    // Return in the field already calls openPending(); an auto-default button would let the dialog
    // press it for the same key.
    open_->setAutoDefault(false);
    connect(open_, &QPushButton::clicked, this, [this] { openPending(); });
    passwordLine->addWidget(open_);
    column->addWidget(passwordRow_);

    // Everything that needs an opened backup sits in this one widget, so refresh() can show or
    // hide it as a whole.
    opened_ = new QWidget(this);
    auto* openedColumn = new QVBoxLayout(opened_);
    openedColumn->setContentsMargins(0, 0, 0, 0);
    openedColumn->setSpacing(12);
    auto* box = new RoundedPanel(8, SystemColor::secondaryBackground, opened_);
    box->setObjectName(QStringLiteral("summary"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(4);
    heading_ = styledLabel(QString(), TextStyle::headline, std::nullopt, box);
    counts_ = styledLabel(QString(), {.text = TextStyle::body, .color = SystemColor::secondaryText, .wrap = true}, box);
    contents_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, box);
    // A backup of a damaged library says what it holds of the damaged database, one of a library
    // a writer left unfinished what it holds of that.
    databaseNote_ = styledLabel(QString(), {.text = TextStyle::body, .wrap = true}, box);
    counts_->setObjectName(QStringLiteral("backupCounts"));
    contents_->setObjectName(QStringLiteral("backupContents"));
    databaseNote_->setObjectName(QStringLiteral("backupDatabaseNote"));
    for (QLabel* label : {heading_, counts_, databaseNote_, contents_}) lines->addWidget(label);
    openedColumn->addWidget(box);

    merge_ = new QRadioButton(
        QStringLiteral("Add what's missing to this library — never overwrites; keeps a copy of the current database"),
        opened_);
    newFolder_ = new QRadioButton(QStringLiteral("Restore everything into a new folder (new computer, lost disk)…"), opened_);
    // Makes the two modes exclude each other, so runRestore() needs to look at `merge_` alone.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* choice : {merge_, newFolder_}) {
        modes->addButton(choice);
        buttons::outlineVisibly(*choice);
        openedColumn->addWidget(choice);
    }
    // Without a library (a new computer) there is nothing to add to: everything goes into a new
    // folder. The library may open after the window (a backup opened at launch), and the choice
    // follows it until the user makes one.
    for (QRadioButton* choice : {merge_, newFolder_})
        connect(choice, &QRadioButton::clicked, this, [this] { modeChosen_ = true; });
    // setChecked() emits toggled but not clicked, so this preselection does not count as the
    // user's choice and can follow the library again later.
    const auto preselect = [this] {
        if (!modeChosen_) (model_.library() ? merge_ : newFolder_)->setChecked(true);
    };
    model_.library.onChange(this, preselect);
    preselect();

    auto* actions = new QHBoxLayout;
    verify_ = new QPushButton(QStringLiteral("Verify Checksums"), opened_);
    verify_->setObjectName(QStringLiteral("verify"));
    verify_->setAutoDefault(false);
    connect(verify_, &QPushButton::clicked, this, [this] { verify(); });
    actions->addWidget(verify_);
    actions->addStretch();
    // Made without a title: refresh() sets it, as it depends on the chosen mode.
    restore_ = new QPushButton(opened_);
    restore_->setObjectName(QStringLiteral("restore"));
    restore_->setAutoDefault(false);
    buttons::makeProminent(*restore_);
    connect(restore_, &QPushButton::clicked, this, [this] { runRestore(); });
    actions->addWidget(restore_);
    openedColumn->addLayout(actions);
    column->addWidget(opened_);

    report_ = new QWidget(this);
    report_->setObjectName(QStringLiteral("report"));
    column->addWidget(report_);
    // A restore that could not place everything names what it lacks, below what it did.
    notRestored_ = new QWidget(this);
    notRestored_->setObjectName(QStringLiteral("notRestored"));
    column->addWidget(notRestored_);
    openRestored_ = new QPushButton(QStringLiteral("Open Restored Folder"), this);
    openRestored_->setObjectName(QStringLiteral("openRestored"));
    openRestored_->setAutoDefault(false);
    connect(openRestored_, &QPushButton::clicked, this, [this] { openRestored(); });
    column->addWidget(openRestored_, 0, Qt::AlignLeft);

    // Connected after all widgets exist, because refresh() touches nearly every one of them and
    // the preselection above already toggles the buttons. One button is enough: with an exclusive
    // pair, every switch toggles `merge_`.
    connect(merge_, &QRadioButton::toggled, this, [this] { refresh(); });
    const BackupController& controller = model_.backup();
    // The pane shows the controller's state and not the outcome of its own calls, so a backup
    // already open when the pane is built appears as well.
    for (const FieldSignal* signal : {controller.busy.signal(), controller.restoreFile.signal(),
                                      controller.restoreManifest.signal(), controller.restoreReport.signal(),
                                      controller.restoreNotRestored.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { refresh(); });
    }
    // Choosing is disabled while the controller is busy; a handed file waits for it as well.
    for (const FieldSignal* signal : {controller.handedFile.signal(), controller.busy.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { takeHandedFile(); });
    }
    refresh();
    // Picks up a file handed over before the pane existed, for which no change signal will come.
    takeHandedFile();
}

void RestorePane::takeHandedFile() {
    BackupController& controller = model_.backup();
    // A copy, because the field is cleared before the file is used.
    const std::optional<fs::path> file = controller.handedFile();
    if (!file || controller.busy()) return;
    // Cleared before take(): the change runs this handler again, which then finds no file and
    // returns, so the file is taken once.
    controller.handedFile = std::nullopt;
    take(*file);
}

// Combines two sources: the header check of a file chosen in this pane, and the manifest of
// whatever the controller has open. A new pane over a backup opened earlier has just the second.
bool RestorePane::needsPassword() const {
    const auto& manifest = model_.backup().restoreManifest();
    // The qualifier is needed, as the member function hides the free one of the same name.
    return backup::needsPassword(checkedEncrypted_, manifest ? &*manifest : nullptr);
}

// None means that the backup needs no password. Text left in the field from an earlier encrypted
// backup is therefore not passed along for an unencrypted one.
std::optional<std::string> RestorePane::passwordToPass() const {
    if (!needsPassword()) return std::nullopt;
    return password_->text().toStdString();
}

// Derives the whole pane from the controller's fields, the password text and the pane's own
// members. It can run at any time and in any order of signals, as it keeps nothing from the run
// before.
void RestorePane::refresh() {
    const BackupController& controller = model_.backup();
    const bool busy = controller.busy();
    const auto& manifest = controller.restoreManifest();
    choose_->setEnabled(!busy);
    fileName_->setText(controller.restoreFile() ? qt(controller.restoreFile()->filename().string()) : QString());
    const bool needs = needsPassword();
    // Either file will do: a chosen one that is still waiting, or one the controller already holds
    // when the window has been opened anew and nothing is pending.
    passwordRow_->setVisible(needs && (controller.restoreFile() || pendingFile_));
    // `pendingFile_` stays set after the backup has opened, so it is the manifest that makes Open
    // disappear.
    open_->setVisible(pendingFile_.has_value() && !manifest);
    open_->setEnabled(!password_->text().isEmpty() && !busy);
    // An encrypted backup is never verified or restored without its password.
    const bool passwordReady = !needs || !password_->text().isEmpty();
    // Without a manifest the labels keep their old text, which does not show because the whole
    // block is hidden.
    opened_->setVisible(manifest.has_value());
    if (manifest) {
        const Summary summary = summaryOf(*manifest);
        heading_->setText(qt(summary.heading));
        counts_->setText(qt(summary.counts));
        contents_->setText(qt(summary.contents));
        databaseNote_->setText(qt(summary.databaseNote.value_or("")));
        databaseNote_->setVisible(summary.databaseNote.has_value());
    }
    verify_->setEnabled(!busy && passwordReady);
    // The title follows the mode: "Restore Missing Files" for merging, otherwise the one that
    // announces the folder dialog.
    restore_->setText(actionTitle(restoreButtonTitle(merge_->isChecked())));
    restore_->setEnabled(!busy && passwordReady);
    // An absent report hides its row, so a new operation that clears the field also clears the
    // line.
    showIconLabel(*report_, "checkmark.circle", controller.restoreReport(), TextStyle::body, std::nullopt);
    showIconLabel(*notRestored_, "exclamationmark.triangle.fill",
                  controller.restoreReport() ? controller.restoreNotRestored() : std::nullopt, TextStyle::body,
                  SystemColor::orange);
    // Three conditions must hold: a folder restored into by this pane while no library was open, a
    // report, and an idle controller.
    openRestored_->setVisible(restoredInto_ && controller.restoreReport() && !busy);
}

void RestorePane::chooseBackup() {
    if (const std::optional<fs::path> file = panels_.chooseBackup()) take(*file);
}

// Starts over with a new file, whether chosen or handed over. What the controller had open is
// dropped first, so that the old summary does not stand beside the new file while its header is
// read.
void RestorePane::take(const fs::path& file) {
    model_.backup().forgetOpened();
    // The folder belongs to an earlier restore, and its "Open Restored Folder" button goes with
    // it.
    restoredInto_ = std::nullopt;
    pendingFile_ = file;
    // Taken as unencrypted until the check answers, which keeps the password row hidden in the
    // meantime.
    checkedEncrypted_ = false;
    refresh();
    // Reading the file's header may wait on a slow disk: off the main thread, and only the
    // answer for the file still chosen counts.
    runInBackground(
        this, [file] { return zelt::Backup::isEncrypted(file); },
        [this, file](bool encrypted) {
            // If file A is chosen and then B before A's header is read, A's answer finds B pending
            // and is dropped; B's own answer decides.
            if (pendingFile_ != file) return;
            checkedEncrypted_ = encrypted;
            // Comes before the focus is set, since this is what makes the password row visible.
            refresh();
            if (!encrypted) {
                // Without a password to wait for, the file opens with no further click, and the
                // summary appears when the manifest arrives.
                model_.backup().open(file, std::nullopt);
                return;
            }
            // What the user types next is the password: the field takes the keys.
            password_->setFocus(Qt::OtherFocusReason);
        });
}

// Reached from Return in the password field as well as from the button, so it tests for a waiting
// file and a busy controller itself. The file stays pending, which allows another try after a
// wrong password.
void RestorePane::openPending() {
    if (!pendingFile_ || model_.backup().busy()) return;
    model_.backup().open(*pendingFile_, password_->text().toStdString());
}

void RestorePane::verify() {
    // Forgotten so that whatever report follows this check does not bring back the button for a
    // folder restored earlier.
    restoredInto_ = std::nullopt;
    model_.backup().verify(passwordToPass());
}

// The controller takes either the open library's paths or a new folder: merging passes the first,
// restoring everything the second, and the other is none in each case.
void RestorePane::runRestore() {
    BackupController& controller = model_.backup();
    if (merge_->isChecked()) {
        // A mode the user has clicked is not changed when the library goes, so merging can be
        // selected with no library to merge into.
        if (!model_.library()) return;
        // The open library's files have changed on disk by then, so the model is reloaded. The
        // callback holds the model and not the pane, and does not depend on the window.
        controller.restore(passwordToPass(), model_.library()->paths(), std::nullopt, [model = &model_] { model->reload(); });
        return;
    }
    // Asked before anything changes: a cancel leaves the pane and the earlier report as they were.
    const std::optional<fs::path> folder = panels_.chooseFolder();
    if (!folder) return;
    restoredInto_ = std::nullopt;
    // With a library open the restored folder is shown in the file manager; without one (a new
    // computer) Zelt offers to open it as the Medical folder.
    const bool reveal = model_.library() != nullptr;
    // Whether a library was open is settled when the restore starts, not when it ends. The guarded
    // pointer covers a pane destroyed before the completion runs.
    controller.restore(passwordToPass(), std::nullopt, folder,
                       [self = QPointer<RestorePane>(this), reveal, folder = *folder] {
                           if (!self) return;
                           // Where nothing can show it, the restore is said to be done, and where.
                           if (reveal && self->panels_.reveal) {
                               // `self` is tested again inside, because this callback may run
                               // later than the one around it.
                               self->panels_.reveal(folder, [self, folder] {
                                   if (self) self->tellRestored(folder);
                               });
                           }
                           // With a library open the field stays none, and so "Open Restored
                           // Folder" does not show.
                           if (!reveal) self->restoredInto_ = folder;
                           // No signal reports a change of `restoredInto_`, so the button would
                           // not appear without this call.
                           self->refresh();
                       });
}

void RestorePane::tellRestored(const fs::path& folder) {
    // A success: no warning, and no heading of a failure.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Backup Restored"),
                                qt("The backup is restored into " + folder.string() + "."), QMessageBox::NoButton,
                                window());
    box->setObjectName(QStringLiteral("restoredNotShown"));
    // open() below returns at once, so the box has to delete itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Keeps a folder name with characters such as "<" from being read as markup.
    box->setTextFormat(Qt::PlainText);
    std::string said;
    // What the restore could not place comes first, set off by a blank line, so that it is not
    // lost behind the note about the file manager.
    if (const auto& notRestored = model_.backup().restoreNotRestored()) said = *notRestored + "\n\n";
    box->setInformativeText(qt(said + std::string(workspace::noFolderOpener)));
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    widenForTitle(*box);
    box->open();
}

// Leads from a restore without a library into using the result: the sheet is closed first, then
// the folder goes to the model's finishWelcome().
void RestorePane::openRestored() {
    if (!restoredInto_ || model_.backup().busy()) return;
    const fs::path folder = *restoredInto_;
    model_.showBackupSheet = false;
    model_.finishWelcome(folder);
}

}  // namespace zeltara::backup
