#pragma once

// The foot of the Activity list: the running import's progress, the button for a newly found
// export, the "Data through" lines and the import menu (choose an export, re-import everything
// after a confirmation). Imports start only through the model. Main thread only.

#include <QWidget>

#include <optional>

#include "ZeltCore/store/Row.hpp"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zeltara {
class AppModel;
}

namespace zeltara::activity {

class ImportFooter final : public QWidget {
    Q_OBJECT
public:
    ImportFooter(AppModel& model, QWidget* parent = nullptr);

    void setLastImport(std::optional<zelt::Row> lastImport);
    // The open panel for an export.zip, then its import.
    void chooseFile();
    // The re-import confirmation; its action imports the known export in full.
    void confirmFullImport();

    QPushButton* newExportButton() const { return newExport_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    QLabel* throughLabel() const { return through_; }
    QLabel* recordsLabel() const { return records_; }

private:
    void refresh();

    AppModel& model_;
    std::optional<zelt::Row> lastImport_;
    QWidget* progress_;
    QProgressBar* spinner_;
    QLabel* status_;
    QPushButton* newExport_;
    QLabel* through_;
    QLabel* records_;
    QToolButton* menuButton_;
    QMenu* menu_;
};

}  // namespace zeltara::activity
