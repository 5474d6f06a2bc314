#pragma once

// What the document pane borrows from the Documents screen: the tag editor of the header and
// the items of its "Manage" menu. The Documents screen sets them once; until then the header
// shows the tags read-only and the menu is disabled. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "Zeltara/Model/DocRow.hpp"

class QMenu;
class QWidget;

namespace zeltara {

class AppModel;

struct DocumentDetailHooks {
    std::function<QWidget*(AppModel&, const std::vector<DocRow>&, QWidget* parent)> tagEditor;
    std::function<void(QMenu&, AppModel&, const std::vector<std::string>& ids)> actions;
};

DocumentDetailHooks& documentDetailHooks();

}  // namespace zeltara
