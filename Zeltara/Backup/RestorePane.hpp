#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>

#include "Zeltara/Backup/BackupPanels.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zeltara {

class AppModel;

namespace backup {

// The "Restore" tab: choose a backup file (asking its password when it is encrypted), see its
// summary, verify its checksums and restore it, merged into the open library or into a new
// folder (preselected while no library is open, and then offered as the Medical folder once
// restored). Whether a password is needed comes from the file's check and, once it is opened,
// from its manifest, so a reopened window still asks for it. Main thread only.
class RestorePane final : public QWidget {
    Q_OBJECT
public:
    RestorePane(AppModel& model, const BackupPanels& panels, QWidget* parent = nullptr);

    QLineEdit& password() const { return *password_; }
    QPushButton& chooseButton() const { return *choose_; }
    QPushButton& openButton() const { return *open_; }
    QPushButton& verifyButton() const { return *verify_; }
    QPushButton& restoreButton() const { return *restore_; }
    QRadioButton& mergeChoice() const { return *merge_; }
    QRadioButton& newFolderChoice() const { return *newFolder_; }
    // Shown after a restore into a new folder made while no library is open.
    QPushButton& openRestoredButton() const { return *openRestored_; }
    bool needsPassword() const;
    const std::optional<std::filesystem::path>& pendingFile() const { return pendingFile_; }

    // "Choose Backup…", "Open" (and Return in the password field), "Verify Checksums" and the
    // restore button. `take` is what choosing does with the chosen file.
    void chooseBackup();
    void take(const std::filesystem::path& file);
    void openPending();
    void verify();
    void runRestore();
    // Opens the folder just restored into as the Medical folder.
    void openRestored();

private:
    void refresh();
    void takeHandedFile();
    // A restore into `folder` is done, and nothing on the system can show the folder: a plain
    // message says so, with what was not restored.
    void tellRestored(const std::filesystem::path& folder);
    std::optional<std::string> passwordToPass() const;

    AppModel& model_;
    const BackupPanels& panels_;
    std::optional<std::filesystem::path> pendingFile_;
    bool checkedEncrypted_ = false;
    std::optional<std::filesystem::path> restoredInto_;
    bool modeChosen_ = false;  // the user picked merge or new folder
    QPushButton* choose_ = nullptr;
    QLabel* fileName_ = nullptr;
    QWidget* passwordRow_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* open_ = nullptr;
    QWidget* opened_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* contents_ = nullptr;
    QLabel* databaseNote_ = nullptr;
    QRadioButton* merge_ = nullptr;
    QRadioButton* newFolder_ = nullptr;
    QPushButton* verify_ = nullptr;
    QPushButton* restore_ = nullptr;
    QWidget* report_ = nullptr;
    QWidget* notRestored_ = nullptr;
    QPushButton* openRestored_ = nullptr;
};

}  // namespace backup
}  // namespace zeltara
