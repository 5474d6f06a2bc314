#pragma once

#include <QPointer>

#include "Zeltara/Model/WindowHost.hpp"

namespace zeltara {

class MainWindow;

// The model's view of the application's windows, on widgets. The model is created before the
// main window, so the window is handed over once it exists.
class MainWindowHost final : public WindowHost {
public:
    void setWindow(MainWindow* window) { window_ = window; }

    bool hasMainWindow() override;
    void resizeMainWindow(double width, double height) override;
    bool writePicture(const QString& path) override;
    void closeSheetsAndPanels() override;

private:
    QPointer<MainWindow> window_;
};

}  // namespace zeltara
