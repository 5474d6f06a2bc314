#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

// Renames one document's file in its folder. Proposes the library's tidy name (worked out in
// the background on the read-only library) until the user types; refusals appear in the main
// window's alert and the sheet stays open with the typed name. Main thread only.
class RenameSheet final : public QDialog {
    Q_OBJECT
public:
    RenameSheet(AppModel& model, std::string id, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPushButton* renameButton() const { return rename_; }
    QPushButton* suggestionButton() const { return useSuggestion_; }
    // The library's suggestion arrived (tests and the background task call this).
    void suggestionArrived(std::optional<std::string> suggestion);
    // Renames with the typed name in the background; closes the sheet once it has succeeded.
    // Nothing more is asked while one rename runs.
    void apply();
    bool isRenaming() const { return renaming_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    std::string id_;
    QString initialName_;
    std::optional<std::string> suggestion_;
    QLineEdit* name_ = nullptr;
    QPushButton* useSuggestion_ = nullptr;
    QPushButton* rename_ = nullptr;
    bool renaming_ = false;
};

}  // namespace zeltara::documents
