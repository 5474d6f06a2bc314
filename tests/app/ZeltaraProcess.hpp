#pragma once

// The application started as a script starts it, for the tests that act on the run while it
// lasts (a signal, a look at what it holds): the program the build made, on a Medical folder
// of the test's own, offscreen, with settings, runtime and temporary folders of its own.

#include <QProcess>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace zeltara::test {

struct ZeltaraProcess {
    ZeltaraProcess(std::filesystem::path medical, std::filesystem::path folder);
    // A run a failed check left behind (held still, maybe) ends with the test.
    ~ZeltaraProcess();
    ZeltaraProcess(const ZeltaraProcess&) = delete;
    ZeltaraProcess& operator=(const ZeltaraProcess&) = delete;

    std::filesystem::path root;
    std::filesystem::path home;
    // Set what the child does before it runs (a modifier) on it before `start`.
    QProcess program;
    // Started as `env -i` with HOME, PATH and Zelt_ROOT alone starts it (bareEnvironment).
    bool bare = false;

    // Starts the program with `arguments`; `through` is the command line it is started by, the
    // program and its arguments appended. Whether it started within the test's patience.
    bool start(const QStringList& arguments, const QStringList& through = {});
    // The exit status once the run has ended by itself within `limit`, else -1 (it crashed,
    // ended by a signal, or had to be killed).
    int finish(std::chrono::milliseconds limit);
    std::string errors();
    pid_t pid() const { return static_cast<pid_t>(program.processId()); }
};

}  // namespace zeltara::test
