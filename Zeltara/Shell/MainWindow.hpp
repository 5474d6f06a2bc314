#pragma once

#include <QMainWindow>

#include <string>
#include <vector>

#include "Zeltara/Shell/WindowSize.hpp"

class QLabel;
class QSplitter;
class QStackedWidget;

namespace zeltara {

class AppModel;
class CommandPalette;
class OpenErrorPage;
class PaletteOverlay;
class ScreenHost;
class ScreenToolbar;
class SheetPresenter;
struct SheetRow;
class Sidebar;
class StandardDefaults;

// The one main window: the welcome flow, or the sidebar beside the detail column (the access
// banner, the opening and error states or the screens, the palette overlay), the toolbar, the
// menus, and the sheets and alert the model raises. Every decision reads the model; every
// action writes one of its members. Main thread only.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize = windowsize::minimum;
    static constexpr QSize kDefaultSize = windowsize::standard;

    MainWindow(AppModel& model, StandardDefaults& defaults, QWidget* parent = nullptr);
    // With other sheets than the sheet table's, for tests.
    MainWindow(AppModel& model, StandardDefaults& defaults, std::vector<SheetRow> sheets, QWidget* parent = nullptr);

    ScreenHost& screenHost() const { return *host_; }
    Sidebar& sidebar() const { return *sidebar_; }
    CommandPalette& palette() const;
    SheetPresenter& sheets() const { return *sheets_; }

    // Keeps the window's size for the next launch (not while maximised or full screen).
    void rememberSize();
    // Files a later start handed over: the window comes to the front, and a backup file opens
    // in the backup window in front of it.
    void takeHandedFiles(const std::vector<std::string>& files);

private:
    QWidget* buildDetail();
    QToolBar* buildToolbar();
    void showContent();
    void showState();
    void showTitle();

    AppModel& model_;
    StandardDefaults& defaults_;
    QStackedWidget* content_ = nullptr;  // welcome | split view
    QStackedWidget* welcome_ = nullptr;
    QSplitter* split_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    QStackedWidget* state_ = nullptr;  // error | opening | screens
    OpenErrorPage* errorPage_ = nullptr;
    QWidget* openingPage_ = nullptr;
    QLabel* openingText_ = nullptr;
    ScreenHost* host_ = nullptr;
    PaletteOverlay* overlay_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    SheetPresenter* sheets_ = nullptr;
};

}  // namespace zeltara
