#pragma once

#include <QDialog>

#include <string>

#include "Zeltara/Backup/BackupPanels.hpp"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zeltara {

class AppModel;

namespace backup {

class BackupPane;
class RestorePane;

// The backup window, a sheet over the main window with two tabs: "Back Up" writes a new
// backup file of the whole Medical folder; "Restore" opens one, shows its summary, verifies
// it and restores it. Every operation goes through the model's backup controller; the window
// keeps only its own choices and passwords, made afresh with every presentation and never
// stored. While the controller is busy the window cannot be closed. Main thread only.
class BackupView final : public QDialog {
    Q_OBJECT
public:
    // `tab` "backup" shows the back-up pane, anything else the restore pane. Empty `panels`
    // are the desktop's own.
    BackupView(AppModel& model, const std::string& tab, QWidget* parent = nullptr, BackupPanels panels = {});

    const std::string& tab() const { return tab_; }
    void setTab(const std::string& tab);
    BackupPane& backupPane() const { return *backupPane_; }
    RestorePane& restorePane() const { return *restorePane_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    BackupPanels panels_;
    std::string tab_;
    QAbstractButton* backupSegment_ = nullptr;
    QAbstractButton* restoreSegment_ = nullptr;
    BackupPane* backupPane_ = nullptr;
    RestorePane* restorePane_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QLabel* statusText_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace backup
}  // namespace zeltara
