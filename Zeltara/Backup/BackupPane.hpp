#pragma once

#include <QWidget>

#include "Zeltara/Backup/BackupPanels.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zeltara {

class AppModel;

namespace backup {

// The "Back Up" tab: what to include, the optional password typed twice, the button that
// asks where to write the backup and starts it, and the last backup and result (with what an
// incomplete one left out). The password
// stays in the two fields and is handed to the controller for one backup only. Main thread only.
class BackupPane final : public QWidget {
    Q_OBJECT
public:
    BackupPane(AppModel& model, const BackupPanels& panels, QWidget* parent = nullptr);

    QCheckBox& includeImaging() const { return *includeImaging_; }
    QCheckBox& includeHealthExport() const { return *includeHealthExport_; }
    QCheckBox& encrypt() const { return *encrypt_; }
    QLineEdit& password() const { return *password_; }
    QLineEdit& confirm() const { return *confirm_; }
    QPushButton& backUpButton() const { return *backUp_; }

    // "Choose Location & Back Up…".
    void chooseAndBackUp();

private:
    void refresh();

    AppModel& model_;
    const BackupPanels& panels_;
    QCheckBox* includeImaging_ = nullptr;
    QCheckBox* includeHealthExport_ = nullptr;
    QCheckBox* encrypt_ = nullptr;
    QWidget* passwordBlock_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QLabel* mismatch_ = nullptr;
    QPushButton* backUp_ = nullptr;
    QLabel* lastCaption_ = nullptr;
    QWidget* resultRow_ = nullptr;
    QWidget* result_ = nullptr;
    QWidget* leftOut_ = nullptr;
};

}  // namespace backup
}  // namespace zeltara
