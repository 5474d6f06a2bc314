/*
 * Builds the warning box that asks whether to quit during a backup operation, and connects its
 * destructive button to the model.
 */
#include "Zeltara/Backup/QuitDuringBackupAlert.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"

namespace zeltara::backup {

QDialog* quitDuringBackupAlert(AppModel& model, QWidget& window) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quit while a backup is running?"),
                                QStringLiteral("Quit while a backup is running?"), QMessageBox::NoButton, &window);
    box->setObjectName(QStringLiteral("quitDuringBackup"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("Quitting stops it: an unfinished backup file is removed, and a restore "
                                           "ends between two files. You can run it again later."));
    QPushButton* keep = box->addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
    QPushButton* quit = box->addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    quit->setObjectName(QStringLiteral("quitAnyway"));
    buttons::makeDestructive(*quit);
    // Return and Escape both keep the operation running, so stopping it takes a deliberate choice
    // of the other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    // The model is the connection's context, so the connection ends with it. "Keep Running" needs
    // no handler, as it just dismisses the box.
    QObject::connect(quit, &QPushButton::clicked, &model, [&model] { model.quitAnyway(); });
    // Returned without being shown: that is the caller's step. The window owns the box as its
    // parent.
    return box;
}

}  // namespace zeltara::backup
