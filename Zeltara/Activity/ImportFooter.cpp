/*
 * Builds a small footer whose whole look is derived anew in one place: the constructor creates the
 * widgets once, and refresh() then sets their texts, visibility, enabled state and menu entries
 * from the model and the last import row. A change of an observed model value or a call of
 * setLastImport leads there. User actions go the other way, through the button, the file dialog or
 * the confirmation into the model's importHealth, and what comes of them shows up again through
 * the observed values.
 */
#include "Zeltara/Activity/ImportFooter.hpp"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/DataSnapshot.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/FileDialogMessage.hpp"

namespace zeltara::activity {

ImportFooter::ImportFooter(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("importFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(5);

    progress_ = new QWidget(this);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    spinner_ = new QProgressBar(progress_);
    // A range of 0 to 0 makes the bar a busy indicator, as refresh() has only a status text, no
    // percentage, to show.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(16, 16);
    progressRow->addWidget(spinner_, 0, Qt::AlignTop);
    status_ = styledLabel(QString(), {TextStyle::caption, SystemColor::secondaryText, 1, std::nullopt, true, {}});
    status_->setObjectName(QStringLiteral("importStatus"));
    progressRow->addWidget(status_, 1);
    column->addWidget(progress_);

    newExport_ = new QPushButton(symbols::icon("sparkles"), QStringLiteral("Import new export"), this);
    newExport_->setObjectName(QStringLiteral("importNewExport"));
    buttons::makeProminent(*newExport_);
    connect(newExport_, &QPushButton::clicked, this, [this] {
        // The list is read at the click, not captured, so the file is the one at the front now; an
        // empty list does nothing.
        const auto pending = model_.pendingHealthExports();
        if (!pending.empty()) model_.importHealth(pending.front(), false);
    });
    column->addWidget(newExport_);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    through_ = styledLabel(QString(), TextStyle::caption);
    records_ = styledLabel(QString(), TextStyle::caption2, SystemColor::secondaryText);
    texts->addWidget(through_);
    texts->addWidget(records_);
    line->addLayout(texts, 1);
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("importMenu"));
    menuButton_->setAutoRaise(true);
    menuButton_->setIcon(symbols::icon("square.and.arrow.down"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setToolTip(plainToolTip(QStringLiteral("Import an Apple Health export")));
    menuButton_->setAccessibleName(QStringLiteral("Import Apple Health export"));
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    line->addWidget(menuButton_, 0, Qt::AlignVCenter);
    column->addLayout(line);

    // refresh() reads each of these seven values, so each needs its own line here; a model value
    // read there but not observed would leave the footer stale.
    model_.healthImportStatus.onChange(this, [this] { refresh(); });
    model_.healthImportResult.onChange(this, [this] { refresh(); });
    model_.pendingHealthExports.onChange(this, [this] { refresh(); });
    model_.isImportingHealth.onChange(this, [this] { refresh(); });
    model_.healthDataThrough.onChange(this, [this] { refresh(); });
    model_.healthExportToImport.onChange(this, [this] { refresh(); });
    model_.library.onChange(this, [this] { refresh(); });
    refresh();
}

void ImportFooter::setLastImport(std::optional<zelt::Row> lastImport) {
    lastImport_ = std::move(lastImport);
    refresh();
}

void ImportFooter::refresh() {
    const auto status = model_.healthImportStatus();
    const auto result = model_.healthImportResult();
    // While an import runs, its progress; after it, what it did or why it imported nothing.
    progress_->setVisible(status.has_value() || result.has_value());
    spinner_->setVisible(status.has_value());
    // A running import's status wins over the result text of an earlier one; with neither, the row
    // is hidden and the text empty.
    status_->setText(qt(status.value_or(result.value_or(""))));

    const auto pending = model_.pendingHealthExports();
    const bool importing = model_.isImportingHealth();
    newExport_->setVisible(!pending.empty() && !importing);
    if (!pending.empty()) {
        const auto library = model_.library();
        // The path relative to the library's root tells where the export lies; without a library
        // only the file name can be shown.
        const std::string where = library ? library->paths().relative(pending.front()) : pending.front().filename().string();
        newExport_->setToolTip(plainToolTip(QStringLiteral("New export found: ") + qt(where)));
    }

    // The screen's own read of the newest import comes as soon as an import ends; the library's
    // reload, which also says it, can come much later.
    std::optional<std::string> through = model_.healthDataThrough();
    // The fallback is the model's text: it stays when there is no row yet or when the row's
    // export_date is NULL.
    if (const auto date = lastImport_ ? lastImport_->string("export_date") : std::nullopt) {
        through = DataSnapshot::throughText(*date);
    }
    through_->setText(through ? QStringLiteral("Data through ") + qt(*through) : QStringLiteral("No export imported yet"));
    records_->setVisible(lastImport_.has_value());
    if (lastImport_) {
        const auto seen = lastImport_->integer("records_seen");
        // A row without a count shows "?" rather than a 0 that would look like an empty export.
        records_->setText(qt(seen ? Fmt::grouped(std::to_string(*seen)) : std::string("?")) +
                          QStringLiteral(" records in the last export"));
    }

    menuButton_->setEnabled(!importing);
    // The entries are built anew on each refresh because the second one exists only once an import
    // is recorded. clear() deletes the actions the menu owns, so no pointer to one may be kept
    // across a refresh.
    menu_->clear();
    menu_->addAction(QStringLiteral("Import export.zip\u2026"), this, [this] { chooseFile(); });
    if (lastImport_) {
        QAction* full = menu_->addAction(QStringLiteral("Re-import Everything\u2026"), this, [this] { confirmFullImport(); });
        full->setEnabled(model_.healthExportToImport().has_value());
    }
}

void ImportFooter::chooseFile() {
    const auto library = model_.library();
    const QString start = library ? QString::fromStdString(library->paths().root().string()) : QString();
    QFileDialog dialog(window(), QString(), start, QStringLiteral("Zip archives (*.zip)"));
    setDialogMessage(dialog, QStringLiteral("Choose export.zip"),
                     QStringLiteral("Choose the export.zip from Health \u2192 Export All Health Data."));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // exec() returns only once the dialog is closed; a cancel or an empty selection starts
    // nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    model_.importHealth(dialog.selectedFiles().first().toStdString(), false);
}

void ImportFooter::confirmFullImport() {
    // open() returns at once, so the box has to outlive this method: it lives on the heap and
    // deletes itself when closed.
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("reimportConfirmation"));
    box->setWindowTitle(QStringLiteral("Re-import Everything"));
    box->setText(QStringLiteral("Re-import everything from this export?"));
    box->setInformativeText(QStringLiteral("Clears the Apple Health tables and imports the whole export again (about a "
                                           "minute). Use this if you added old data to Health."));
    QPushButton* reimport = box->addButton(QStringLiteral("Re-import Everything"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    connect(reimport, &QPushButton::clicked, this, [this] {
        // Asked again at the click, since the known export can change while the box is open; true
        // requests the full import, where the other two callers pass false.
        if (const auto file = model_.healthExportToImport()) model_.importHealth(*file, true);
    });
    box->open();
}

}  // namespace zeltara::activity
