#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include "Zeltara/Welcome/WelcomeFlow.hpp"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zeltara {

class AppModel;
class KeyTest;

namespace welcome {
class StepDots;
}

// The welcome flow in place of the main window's content: five steps over a footer with the
// step dots and the navigation buttons. Its rules are WelcomeFlow's; the sample library's copy,
// the key's save and the export's copy run in the background while the flow shows that it is
// busy. Over an open library it offers the way back to it. A new screen is made each time the
// model asks for the flow. Main thread only.
class WelcomeScreen final : public QWidget {
    Q_OBJECT
public:
    // What the flow asks of the desktop; tests replace it.
    struct Desktop {
        std::filesystem::path home;
        std::function<std::optional<std::filesystem::path>(QWidget& parent)> chooseFolder;
        std::function<std::optional<std::filesystem::path>(QWidget& parent, const std::filesystem::path& suggested)>
            chooseNewLocation;
        std::function<std::optional<std::filesystem::path>(QWidget& parent)> chooseExport;
        std::function<void(const std::filesystem::path& folder)> openFolder;
    };
    // The real desktop: the user's home and the file dialogs.
    static Desktop systemDesktop();

    explicit WelcomeScreen(AppModel& model, QWidget* parent = nullptr);
    WelcomeScreen(AppModel& model, Desktop desktop, QWidget* parent = nullptr);

    const welcome::FlowState& state() const { return state_; }
    // A copy or a save runs; the controls wait for it.
    bool isBusy() const { return busy_; }

private:
    void render();
    void showFooter();
    void placeFocus();
    QWidget* buildStep();
    QWidget* buildWelcomeStep();
    QWidget* buildFolderStep();
    QWidget* buildKeyStep();
    QWidget* buildSourcesStep();
    QWidget* buildReadyStep();
    QWidget* errorLabel();

    void go(int delta);
    void next();
    void saveKeyOrAdvance();
    void prepareSampleThenAdvance();
    void checkKey();
    void pickExisting();
    void pickNew();
    void pickHealthExport();
    void openFolder();
    void setBusy(bool busy);
    void showKeyPlace(const welcome::KeyPlace& where);
    std::optional<std::filesystem::path> root() const;

    AppModel& model_;
    Desktop desktop_;
    welcome::FlowState state_;
    KeyTest* keyTest_ = nullptr;
    bool busy_ = false;
    // Where the key is, as far as is known: nothing until the settings have been read (the
    // keyring may be slow to answer), then as they were read, then as each save put the key.
    welcome::KeyPlace keyPlace_;
    // A save has said where the key went; the first read no longer counts.
    bool keySaved_ = false;
    QWidget* page_ = nullptr;
    QVBoxLayout* pageHost_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QPushButton* checkKey_ = nullptr;
    QLabel* keyKept_ = nullptr;
    welcome::StepDots* dots_ = nullptr;
    QPushButton* leave_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* primary_ = nullptr;
};

}  // namespace zeltara
