#pragma once

#include <string>
#include <vector>

class QObject;

namespace zeltara {

class AppModel;

// The launch arguments that ask the window for a sheet once the library is open, for
// pictures and tests: "docSheet" ("duplicates", "merge" for the first group of likely
// duplicates, or "merge:ID,ID,…") and "quickLook" (a document's id, file name or path in
// the Medical folder). A ".zeltbackup" file among the command line's words opens in the backup
// window's "Restore" tab. Carried out once, for as long as `context` lives.
void requestSheetsFromLaunchArguments(AppModel& model, QObject& context);

// The first ".zeltbackup" file among `files` (the command line's, or those a later start handed
// over) opens in the backup window's "Restore" tab; other files are left alone. Whether one did.
bool openHandedBackup(AppModel& model, const std::vector<std::string>& files);

}  // namespace zeltara
