#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Zeltara/Background/NewestJob.hpp"
#include "Zeltara/Model/BackupRecord.hpp"
#include "Zeltara/Settings/SettingsForm.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace zeltara {

class AppModel;
class ElidedLabel;
class KeyTest;

// "Never", or the backup's date and time, its size and whether it is encrypted as the backup
// window writes them, joined by middle dots: "20 Nov 2026 at 10:15 · 1.2 GB · encrypted".
QString lastBackupText(const std::optional<BackupRecord>& last);

// The settings window: a scrolling form of the settings (the key, the models, the PDF
// passwords, chat and voice) stored only by Save, and actions that act at once (the key test,
// the backup window, the Medical folder, the sample library, the data folder, the index
// rebuild), and the newest backup as the history changes (the history file is followed while
// the window is shown, as another Zelt may add to it). The settings and the
// keyring are read and written on the thread pool: the window opens at once and fills in when
// they are read. Main thread only.
class SettingsWindow final : public QDialog {
    Q_OBJECT
public:
    struct Desktop {
        // The folder for "Change Folder…", or none when the user cancels.
        std::function<std::optional<std::filesystem::path>(QWidget& parent)> chooseFolder;
        std::function<void(const std::filesystem::path& file)> reveal;
    };
    static Desktop systemDesktop();

    static constexpr QSize kSize{600, 720};

    explicit SettingsWindow(AppModel& model, QWidget* parent = nullptr);
    SettingsWindow(AppModel& model, Desktop desktop, QWidget* parent = nullptr);

    // The form's values as the fields hold them.
    settings::Form form() const;
    // The settings have been read into the form since the window was last shown.
    bool isLoaded() const { return loaded_; }
    // The status line, empty while there is none.
    QString message() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildOpenAI();
    QWidget* buildChat();
    QWidget* buildVoice();
    QWidget* buildPasswords();
    QWidget* buildBackup();
    QWidget* buildLibrary();
    // The open library's folder (or the one a start would open), from "~" under the home folder.
    std::string recordsFolderText() const;
    void load();
    void fill(const settings::Form& form, bool keychainBlocked);
    // The note under the key, the passwords' tip and the settings file's note say where the
    // secrets are: as read, then as each save put them.
    void showSecretsPlace(const zelt::Settings& settings);
    void fillPicker();
    void showMessage(const std::optional<std::string>& message);
    void test();
    void save();
    void changeFolder();
    void openSample();
    void showDataFolder();
    void rebuild();
    void showRebuilding();
    // The backup history's newest entry, followed as backups are made and the history is read.
    void showLastBackup();

    AppModel& model_;
    Desktop desktop_;
    KeyTest* keyTest_ = nullptr;
    bool loaded_ = false;
    NewestJob loadJob_{this};
    std::vector<std::string> available_;
    bool rebuilding_ = false;
    bool saving_ = false;

    QWidget* formArea_ = nullptr;
    QLineEdit* apiKey_ = nullptr;
    QLabel* keyringNote_ = nullptr;
    QWidget* blockedNote_ = nullptr;
    QLineEdit* ocrModel_ = nullptr;
    QLineEdit* extractionModel_ = nullptr;
    QWidget* pickerRow_ = nullptr;
    QComboBox* picker_ = nullptr;
    QSpinBox* concurrency_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* settingsFileNote_ = nullptr;
    QLineEdit* chatModel_ = nullptr;
    QComboBox* effort_ = nullptr;
    QCheckBox* saveChats_ = nullptr;
    QComboBox* realtimeModel_ = nullptr;
    QComboBox* voice_ = nullptr;
    QComboBox* transcription_ = nullptr;
    QCheckBox* pushToTalk_ = nullptr;
    QLineEdit* passwords_ = nullptr;
    QWidget* backupSection_ = nullptr;
    QLabel* lastBackup_ = nullptr;
    ElidedLabel* recordsFolder_ = nullptr;
    QPushButton* sample_ = nullptr;
    QPushButton* rebuild_ = nullptr;
    QLabel* rebuildStatus_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace zeltara
