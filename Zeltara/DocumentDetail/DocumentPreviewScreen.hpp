#pragma once

// The Documents screen as the "document" launch argument asks for it: the detail pane of one
// document, named by its id or its file name, so that the pane can be pictured on its own.

#include "Zeltara/Model/SidebarItem.hpp"

class QWidget;

namespace zeltara {

class AppModel;

// The pane for the Documents screen when the run was started with "-document <id or file
// name>" ("-documentTab" en, orig, data or details chooses the tab); none for any other
// screen or without that argument.
QWidget* buildDocumentPreview(SidebarItem screen, AppModel& model);

}  // namespace zeltara
