#pragma once

#include <QMainWindow>

namespace zeltara {

// The application's one main window.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{1100, 700};
    static constexpr QSize kDefaultSize{1440, 900};

    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace zeltara
