#pragma once

#include <QMainWindow>

class QLabel;

namespace zeltara {

class AppModel;

// The application's one main window.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{1100, 700};
    static constexpr QSize kDefaultSize{1440, 900};

    explicit MainWindow(QWidget* parent = nullptr);

    // Shows the model's opening state until the screens take the window.
    void bind(AppModel& model);

private:
    QLabel* placeholder_ = nullptr;
};

}  // namespace zeltara
