#pragma once

#include <vector>

#include "Zeltara/Shell/SheetRow.hpp"

namespace zeltara {

// Every sheet of the main window, one row each: the model field that asks for it and how it
// is made. A new sheet adds one row in SheetTable.cpp; its name then enables the commands that
// ask for it (see MenuCommands and the model's `availableSheets`).
std::vector<SheetRow> sheetTable();

}  // namespace zeltara
