#pragma once

#include <vector>

class QObject;

#include "Zeltara/Shell/SheetRow.hpp"

namespace zeltara {

// Every sheet of the main window, one row each: the model field that asks for it and how it
// is made. A new sheet adds one row in SheetTable.cpp; its name then enables the commands that
// ask for it (see MenuCommands and the model's `availableSheets`).
std::vector<SheetRow> sheetTable();

// What the sheets' launch arguments start without showing a sheet (the visit summary's
// unattended export), for as long as `context` lives.
void startSheetLaunchWork(AppModel& model, QObject& context);

}  // namespace zeltara
