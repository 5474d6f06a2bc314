#pragma once

// The application itself run as a script runs its commands, for the tests of the unattended
// commands: the program the build made, on a Medical folder of the test's own.

#include <QStringList>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class QProcess;

namespace zeltara::test {

// How one run ended: its exit status (-1 when it crashed or had to be killed) and what it
// wrote on standard error.
struct Ran {
    int status = -1;
    std::string errors;
};

// Runs the program with `arguments` on the Medical folder `root`, offscreen, with settings,
// runtime and temporary folders of its own in `home`. `through` is the command line the
// program is started by (say, one that makes the folder read-only for it), the program and its
// arguments appended; none starts it directly.
Ran runZeltara(const std::filesystem::path& root, const std::filesystem::path& home, const QStringList& arguments,
               const QStringList& through = {});

// Waits for `program` to end by itself within `limit`: its exit status, or -1 when it crashed,
// ended by a signal or had to be killed.
int statusOnceEnded(QProcess& program, std::chrono::milliseconds limit);

QString qtext(const std::filesystem::path& path);

// The command line, as `through` takes it, that starts the program without reading past modes
// (strictPermissionsCommand: as root, a file of mode 000 keeps it out too); none where this
// system has no way to.
std::optional<QStringList> withoutReadingPastModes();

}  // namespace zeltara::test
