#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QMessageBox;
class QPushButton;

namespace zeltara {

class AppModel;

// The main window's page for a library that could not be opened: why, in words, and for a
// database that is damaged the way forward, "Rebuild the Index…". Once the user confirms (the
// confirmation says what happens and what a rebuild cannot bring back), the damaged file is
// kept beside it under another name and the folder is opened again as a first open does; a
// failure of that is told under the button. Other failures (a folder that cannot be read, a
// busy database, a full disk) are told with no action: a new database would not get past them.
// One confirmation at a time: while it is open the page's action does nothing (a key repeated
// faster than the box takes the keyboard lands on the page), and it closes once the rebuild
// starts or the page no longer offers it. Main thread only.
class OpenErrorPage final : public QWidget {
    Q_OBJECT
public:
    explicit OpenErrorPage(AppModel& model, QWidget* parent = nullptr);

    // What the page says: `error`, and the action when `damaged`. The action, when offered,
    // takes the keyboard focus.
    void showError(const std::string& error, bool damaged);
    // Gives the keyboard focus back to the action where it is offered (after a screen key, whose
    // screen cannot show while the page does).
    void takeFocus();

private:
    void confirm();
    void setAside();
    void closeConfirmation();

    AppModel& model_;
    QLabel* text_ = nullptr;
    QPushButton* rebuild_ = nullptr;
    QLabel* failure_ = nullptr;
    // The open confirmation, if any.
    QPointer<QMessageBox> confirmation_;
    bool working_ = false;
};

}  // namespace zeltara
