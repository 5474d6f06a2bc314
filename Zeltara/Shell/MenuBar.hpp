#pragma once

class QMainWindow;

namespace zeltara {

class AppModel;

// Fills the window's menu bar from the command table and connects each command to the model.
void installMenus(QMainWindow& window, AppModel& model);

}  // namespace zeltara
