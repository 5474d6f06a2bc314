#pragma once

class QDialog;
class QWidget;

namespace zeltara {

class AppModel;

namespace backup {

// The confirmation a quit asks for while a backup, open, verify or restore runs: "Keep
// Running" leaves everything as it is; "Quit Anyway" stops the operation, which removes its
// partial backup file or ends a restore between two files, and quits once it has. Main thread.
QDialog* quitDuringBackupAlert(AppModel& model, QWidget& window);

}  // namespace backup
}  // namespace zeltara
