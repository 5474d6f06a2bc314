#pragma once

// What the unattended commands share ("exportSummary" FILE, and "backUpTo" FILE in a run that
// takes no picture): each waits for the library and then ends the run on every path, with exit
// status 0 only once its file is complete in its place, 3 for a whole file that lacks what
// could not be read, otherwise 1 with the reason on standard error. A caller that runs them
// from a script learns the outcome from the status.
//
// Threads: main thread only; the callbacks run there too.

#include <functional>
#include <string>

class QObject;

namespace zeltara {

class AppModel;
class LaunchArguments;
class TerminationSignals;

namespace unattended {

// The exit status of a command whose file is whole but lacks something it should hold (a
// backup that left out files it could not read): between 0, complete, and 1, not made.
inline constexpr int incomplete = 3;

// Whether the run carries out an unattended command. Such a run opens only a Medical folder
// that is there: it never makes an empty library where a path leads nowhere.
bool asked(const LaunchArguments& arguments);

// Called before the application object of such a run, which may start where there is no
// display, runtime folder or session bus (cron, a systemd timer, an ssh shell): its windows
// are made offscreen, so it needs no display and shows nothing where there is one, Qt makes no
// runtime folder of its own in the temporary folder where XDG_RUNTIME_DIR names none, and Qt's
// own notes go to the log rather than to standard error, which carries only the command's
// words. SIGTERM and SIGINT are caught from here on (TerminationSignals), so that a run stopped
// at its first moment still ends in words (stopSignals). Where HOME
// is missing, it is set to the account's home folder, where the core finds the settings
// (LibraryPaths::home), so that Qt and fontconfig look there too.
void prepareProcess();

// Calls `opened` once the library is open, or `failed` with the reason when the run has none to
// give: the open failed or no Medical folder has been chosen yet. Exactly one of them is called,
// on a later turn of the event loop, while `context` lives.
void whenOpen(AppModel& model, QObject& context, std::function<void()> opened,
              std::function<void(const std::string& reason)> failed);

// The run's one handler of SIGTERM and SIGINT, made under `context` at the first call, which
// emits what arrived since prepareProcess once the event loop runs; every command of the run
// connects to it. None where the signals cannot be handled (the log says why): they then end
// the run as they would any program.
TerminationSignals* stopSignals(AppModel& model, QObject& context);

// A command that ended without its file: `line` goes to the activity log and to standard
// error, and the command finishes with status 1.
void fail(AppModel& model, const std::string& line);

// Something a command whose file is whole has to say: `line` goes to the activity log and to
// standard error, and the command goes on.
void note(AppModel& model, const std::string& line);

}  // namespace unattended
}  // namespace zeltara
