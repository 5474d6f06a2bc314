#pragma once

#include <functional>

#include "Zeltara/Model/SidebarItem.hpp"

class QWidget;

namespace zeltara {

class AppModel;

// Builds the view of one screen, fresh, with its initial state; the screen host owns it.
using ScreenFactory = std::function<QWidget*(SidebarItem screen, AppModel& model)>;

// The one table of screen views. A screen that is not built yet shows a placeholder with its
// title; each screen replaces its own entry here.
QWidget* buildScreen(SidebarItem screen, AppModel& model);

}  // namespace zeltara
