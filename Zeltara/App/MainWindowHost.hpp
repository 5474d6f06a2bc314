#pragma once

#include "Zeltara/Model/WindowHost.hpp"

namespace zeltara {

class MainWindow;

// The model's view of the application's windows, on widgets.
class MainWindowHost final : public WindowHost {
public:
    explicit MainWindowHost(MainWindow& window) : window_(window) {}

    bool hasMainWindow() override;
    void resizeMainWindow(double width, double height) override;
    bool writePicture(const QString& path) override;
    void closeSheetsAndPanels() override;

private:
    MainWindow& window_;
};

}  // namespace zeltara
