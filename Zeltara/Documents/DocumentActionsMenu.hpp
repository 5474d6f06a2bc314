#pragma once

#include <QMenu>

#include <string>
#include <vector>

#include "Zeltara/Documents/DocumentActions.hpp"

namespace zeltara {
class AppModel;
}

namespace zeltara::documents {

// The one menu of document actions, for the Documents table, the Inbox table and the detail
// pane. Built from the model's current list when created; every entry acts on the ids as they
// were then. Main thread only.
class DocumentActionsMenu final : public QMenu {
    Q_OBJECT
public:
    DocumentActionsMenu(AppModel& model, std::vector<std::string> ids, QWidget* parent = nullptr);
};

// Adds the entries of the actions menu for `ids` to `menu` (the detail pane's "Manage" menu).
void addActionEntries(QMenu& menu, AppModel& model, const std::vector<std::string>& ids);

// What one entry does to `ids` (the menu's entries call this).
void performAction(AppModel& model, const ActionEntry& entry, const std::vector<std::string>& ids);

}  // namespace zeltara::documents
