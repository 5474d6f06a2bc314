/*
 * Builds the backup form and keeps it in step with the backup controller. A change of a checkbox,
 * a password field or one of the controller's watched fields runs refresh, which works out
 * everything that varies from the widgets and the controller, so no handler updates a part by
 * itself. The main button leads to chooseAndBackUp, which asks for a destination, gathers the
 * options and hands them to the controller. The outcome comes back only through the controller's
 * fields.
 */
#include "Zeltara/Backup/BackupPane.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Backup/BackupRules.hpp"
#include "Zeltara/Backup/BackupWidgets.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackupController.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara::backup {

BackupPane::BackupPane(AppModel& model, const BackupPanels& panels, QWidget* parent)
    : QWidget(parent), model_(model), panels_(panels) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The installed desktop entry registers the backup file type, so a double-click opens it.
    column->addWidget(styledLabel(
        QStringLiteral("Makes one backup file with your whole Medical folder — documents, translations and extracted "
                       "data, the database, saved chats, and the Zelt app itself — plus a checksum for every file. "
                       "Open it on any computer with Zelt by double-clicking; restore it here."),
        {.text = TextStyle::body, .color = SystemColor::secondaryText, .wrap = true}, this));

    includeImaging_ = new QCheckBox(actionTitle("Include imaging (MRI & X-ray CDs, 3D models — about 500 MB)"), this);
    includeHealthExport_ =
        new QCheckBox(QStringLiteral("Include the Apple Health export.zip (its data is in the database either way)"), this);
    encrypt_ = new QCheckBox(QStringLiteral("Encrypt with a password (AES-256)"), this);
    for (QCheckBox* box : {includeImaging_, includeHealthExport_, encrypt_}) {
        // The form starts with everything included and encryption on. This emits toggled, but
        // nothing is connected yet.
        box->setChecked(true);
        buttons::outlineVisibly(*box);
        column->addWidget(box);
    }

    // The fields, the advice and the mismatch line share one parent, so that refresh shows or
    // hides them together. Hiding doesn't clear the fields: a typed password is back when
    // encryption is switched on again.
    passwordBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(passwordBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    auto* fields = new QHBoxLayout;
    password_ = secureField(QStringLiteral("Password (8+ characters)"), passwordBlock_);
    password_->setObjectName(QStringLiteral("password"));
    confirm_ = secureField(QStringLiteral("Confirm"), passwordBlock_);
    confirm_->setObjectName(QStringLiteral("confirm"));
    fields->addWidget(password_);
    fields->addWidget(confirm_);
    block->addLayout(fields);
    block->addWidget(styledLabel(QStringLiteral("Keep this password somewhere safe — without it the backup can't be "
                                                "opened. Your OpenAI key and PDF passwords are never included."),
                                 {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true},
                                 passwordBlock_));
    mismatch_ = styledLabel(QStringLiteral("The passwords don't match."), TextStyle::caption, SystemColor::red,
                            passwordBlock_);
    mismatch_->setObjectName(QStringLiteral("mismatch"));
    block->addWidget(mismatch_);
    column->addWidget(passwordBlock_);

    auto* actions = new QHBoxLayout;
    backUp_ = new QPushButton(actionTitle("Choose Location & Back Up…"), this);
    backUp_->setObjectName(QStringLiteral("backUp"));
    backUp_->setIcon(symbols::icon("externaldrive"));
    buttons::makeProminent(*backUp_);
    connect(backUp_, &QPushButton::clicked, this, [this] { chooseAndBackUp(); });
    actions->addWidget(backUp_);
    actions->addStretch();
    column->addLayout(actions);
    // Under the button, where the whole line has the pane's width ("… · incomplete (damaged
    // database)" does not fit beside it); it wraps rather than being cut at the pane's edge.
    lastCaption_ = styledLabel(QString(), {.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true},
                               this);
    lastCaption_->setObjectName(QStringLiteral("lastBackup"));
    column->addWidget(lastCaption_);

    resultRow_ = new QWidget(this);
    auto* resultLine = new QHBoxLayout(resultRow_);
    resultLine->setContentsMargins(0, 0, 0, 0);
    // Left empty here; refresh fills it through showIconLabel, as it does leftOut_.
    result_ = new QWidget(resultRow_);
    result_->setObjectName(QStringLiteral("result"));
    resultLine->addWidget(result_, 1);
    auto* reveal = new QPushButton(QStringLiteral("Show in File Manager"), resultRow_);
    reveal->setObjectName(QStringLiteral("reveal"));
    // Qt makes push buttons in a dialog auto-default, where Enter in a text field can press them.
    // Showing the file should take a deliberate click.
    reveal->setAutoDefault(false);
    connect(reveal, &QPushButton::clicked, this, [this] {
        // Looks the record up at the click rather than keeping a path from construction, so it
        // shows the newest backup. Without a record nothing happens.
        if (const auto last = model_.backup().last()) panels_.reveal(last->path, {});
    });
    resultLine->addWidget(reveal, 0, Qt::AlignTop);
    column->addWidget(resultRow_);
    // An incomplete backup says what it lacks, below what it holds.
    leftOut_ = new QWidget(this);
    leftOut_->setObjectName(QStringLiteral("leftOut"));
    column->addWidget(leftOut_);

    // Connected only now that every widget refresh touches exists. Connected earlier, the
    // setChecked calls above would run refresh on pointers not yet set.
    for (QCheckBox* box : {includeImaging_, includeHealthExport_, encrypt_}) {
        connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
    }
    for (QLineEdit* field : {password_, confirm_}) connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    const BackupController& controller = model_.backup();
    for (const FieldSignal* signal : {controller.busy.signal(), controller.history.signal(),
                                      controller.lastResult.signal(), controller.lastLeftOut.signal()}) {
        // With the pane as context, the connection ends when the pane is destroyed, so a change of
        // the controller's fields after that doesn't call into it.
        connect(signal, &FieldSignal::changed, this, [this] { refresh(); });
    }
    // The signals report changes only, so the first state has to be set by a direct call.
    refresh();
}

void BackupPane::refresh() {
    const BackupController& controller = model_.backup();
    const bool encrypt = encrypt_->isChecked();
    const std::string password = password_->text().toStdString();
    const std::string confirm = confirm_->text().toStdString();
    passwordBlock_->setVisible(encrypt);
    // Also worked out while encryption is off, but the line lies inside passwordBlock_ and stays
    // hidden with it.
    mismatch_->setVisible(passwordsDiffer(password, confirm));
    // The only check of the passwords in this class: chooseAndBackUp takes the text as it is and
    // relies on the button being disabled while the passwords are not acceptable or a backup runs.
    backUp_->setEnabled(!controller.busy() && passwordsOK(encrypt, password, confirm));
    const std::optional<BackupRecord> last = controller.last();
    lastCaption_->setVisible(last.has_value());
    lastCaption_->setText(last ? QString::fromStdString(lastBackupCaption(*last)) : QString());
    // Needs a record as well as a result, because the row's button opens the record's path and
    // would do nothing without one.
    const bool result = controller.lastResult().has_value() && last.has_value();
    resultRow_->setVisible(result);
    // Both labels get nullopt when the row is hidden, so what was left out is never passed on
    // without the result it belongs to.
    showIconLabel(*result_, "checkmark.circle.fill", result ? controller.lastResult() : std::nullopt, TextStyle::body,
                  SystemColor::green);
    showIconLabel(*leftOut_, "exclamationmark.triangle.fill", result ? controller.lastLeftOut() : std::nullopt,
                  TextStyle::body, SystemColor::orange);
}

void BackupPane::chooseAndBackUp() {
    // Asked first; the checkboxes and the password are read after the panel has returned. Without
    // a destination the method ends and nothing has changed.
    const std::optional<std::filesystem::path> destination =
        panels_.saveLocation(proposedFileName(model_.clock().now()));
    // A library whose database is damaged is backed up as it is (the error page offers its
    // rebuild): the moment before a repair is when a backup matters most.
    if (!destination || (!model_.library() && !model_.databaseDamaged())) return;
    // Filled by position: the two flags are both bool, so swapping them would compile and mix up
    // the choices. The password stays nullopt unless encryption is checked, even if the hidden
    // fields still hold text.
    zelt::Backup::Options options{includeImaging_->isChecked(), includeHealthExport_->isChecked(), std::nullopt};
    if (encrypt_->isChecked()) options.password = password_->text().toStdString();
    model_.backup().backUp(model_.libraryPaths(), *destination, options);
}

}  // namespace zeltara::backup
