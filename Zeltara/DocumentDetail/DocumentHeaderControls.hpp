#pragma once

// What the document pane's header borrows from the Documents screen, which owns them and hands
// them to the pane it builds: the tag editor and the items of the "Manage" menu. A pane built
// without them (tests) shows the tags read-only and a disabled menu. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

class QMenu;
class QWidget;

namespace zeltara {

class AppModel;

struct DocumentHeaderControls {
    std::function<QWidget*(AppModel&, const std::vector<DocRow>&, QWidget* parent)> tagEditor;
    std::function<void(QMenu&, AppModel&, const std::vector<std::string>& ids)> actions;
};

}  // namespace zeltara
