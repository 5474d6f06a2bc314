#pragma once

#include <QString>

namespace zeltara {

// The windows as the model's automation and quitting see them; the application shell
// implements it with widgets. Main thread only.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Whether a main window wider than 600 points (not a panel) is there to be pictured.
    virtual bool hasMainWindow() = 0;
    // Gives the main window this size, keeping its top-left corner.
    virtual void resizeMainWindow(double width, double height) = 0;
    // Writes a PNG of the sheet over the main window, or of the window; false when it failed.
    virtual bool writePicture(const QString& path) = 0;
    // Ends every sheet and dialog and closes open and save panels.
    virtual void closeSheetsAndPanels() = 0;
};

}  // namespace zeltara
