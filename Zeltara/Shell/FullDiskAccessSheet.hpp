#pragma once

#include <QDialog>

namespace zeltara {

class AppModel;
class StandardDefaults;

// Explains why Full Disk Access helps and the three steps to grant it. Window-modal over the
// main window; Escape is "Not Now", Return "Open Full Disk Access Settings".
class FullDiskAccessSheet final : public QDialog {
    Q_OBJECT
public:
    FullDiskAccessSheet(AppModel& model, StandardDefaults& defaults, QWidget* parent);
};

}  // namespace zeltara
