#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds stopPatience = 4 * zelt::test::patience;

// An unattended command as a script starts it, on the Medical folder `root` with settings,
// runtime and temporary folders of its own in `home`.
struct StoppedCommand : ZeltaraProcess {
    using ZeltaraProcess::ZeltaraProcess;

    // How the program finds SIGTERM and SIGINT as it starts. `held`: blocked, so that one sent
    // before it can catch them waits, and reaches it at the first moment it can. `asScheduled`:
    // as cron and `timeout` leave them, unblocked with their default action (which ends a
    // process that has not yet installed its own handler).
    enum class Signals { held, asScheduled };

    bool start(const QStringList& arguments, Signals how) {
        program.setChildProcessModifier([how] {
            sigset_t stops;
            sigemptyset(&stops);
            sigaddset(&stops, SIGTERM);
            sigaddset(&stops, SIGINT);
            if (how == Signals::held) {
                ::sigprocmask(SIG_BLOCK, &stops, nullptr);
                return;
            }
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
        });
        return ZeltaraProcess::start(arguments);
    }

    // Whether the program has the library's lock file open: it is trying to hold the library.
    bool holdsTheLockFile() const {
        const fs::path lock = zelt::LibraryPaths(root).dataDir() / zelt::LibraryLock::fileName;
        std::error_code error;
        for (fs::directory_iterator it("/proc/" + std::to_string(pid()) + "/fd", error), end; !error && it != end;
             it.increment(error)) {
            std::error_code linkError;
            if (fs::read_symlink(it->path(), linkError) == lock) return true;
        }
        return false;
    }

    int finish() { return ZeltaraProcess::finish(stopPatience); }
};

struct StopCase {
    const char* command;  // "backUpTo" or "exportSummary"
    int signal;
    const char* said;  // what standard error holds
};

const std::vector<StopCase>& stopCases() {
    static const std::vector<StopCase> all{
        {"backUpTo", SIGTERM, "Backup failed: stopped by SIGTERM before it began; nothing was written."},
        {"backUpTo", SIGINT, "Backup failed: stopped by SIGINT before it began; nothing was written."},
        {"exportSummary", SIGTERM, "Visit summary export failed: stopped by SIGTERM; no summary was written."},
        {"exportSummary", SIGINT, "Visit summary export failed: stopped by SIGINT; no summary was written."},
    };
    return all;
}

// A Medical folder that Zelt has indexed, and an empty folder for the command's file.
fs::path indexedToStop(const zelt::test::TempDir& dir) {
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::Library(zelt::LibraryPaths(root), false).scan();
    fs::create_directories(dir / "out");
    return root;
}

// Whether nothing of the run is left in `folder`: no file, no staging.
bool nothingIn(const fs::path& folder) {
    std::error_code error;
    return !fs::exists(folder, error) || fs::is_empty(folder, error);
}

// What the run's own names (".zelt-…": a backup's staging) left in `folder`.
std::vector<std::string> stagingIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(".zelt")) names.push_back(it->path().filename());
    return names;
}

void expectNothingLeft(StoppedCommand& run, const zelt::test::TempDir& dir) {
    EXPECT_TRUE(nothingIn(dir / "out")) << "the run left a file";
    EXPECT_TRUE(stagingIn(run.home / "tmp").empty()) << "the run left its staging behind";
}

void expectStoppedInWords(StoppedCommand& run, const StopCase& c, const zelt::test::TempDir& dir) {
    const int status = run.finish();
    const std::string errors = run.errors();
    EXPECT_EQ(status, 1) << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    expectNothingLeft(run, dir);
}

QStringList stopCommandLine(const StopCase& c, const zelt::test::TempDir& dir) {
    const bool backup = c.command == std::string("backUpTo");
    const fs::path file = dir / "out" / (backup ? "Zelt.zeltbackup" : "Summary.pdf");
    return {QString("-") + c.command, QString::fromStdString(file.string())};
}

// SIGTERM or SIGINT sent as a scheduler sends it, at once (a timer stopped as it starts,
// `timeout` with a short limit): before the program has started (its libraries still loading)
// the signal ends it, as it ends any program, with nothing written; once Zelt has started, the
// run ends with 1 and says so. Nothing is left behind either way.
TEST(UnattendedStop, ASignalAsTheRunStartsEndsItUnwrittenByTheSignalOrWith1InWords) {
    for (const StopCase& c : stopCases()) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.signal));
        zelt::test::TempDir dir;
        StoppedCommand run{indexedToStop(dir), dir / "home"};
        ASSERT_TRUE(run.start(stopCommandLine(c, dir), StoppedCommand::Signals::asScheduled));
        ASSERT_GT(run.pid(), 0);  // never kill(0, …): that reaches the test's whole process group
        ASSERT_EQ(::kill(run.pid(), c.signal), 0);
        const int status = run.finish();
        const std::string errors = run.errors();
        if (status == -1) {
            EXPECT_EQ(run.program.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(run.program.exitCode(), c.signal) << "ended by another signal, or had to be killed";
            EXPECT_EQ(errors, "") << "ended by the signal after it had said something";
        } else {
            EXPECT_EQ(status, 1) << errors;
            EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        }
        expectNothingLeft(run, dir);
    }
}

// A signal that waits for the run to hear it (the program started with both blocked, as a
// parent that blocks them across its fork starts it) reaches it once its handler is installed:
// the run ends with 1 and says so, and writes nothing.
TEST(UnattendedStop, ASignalWaitingAsTheHandlerIsInstalledEndsTheRunWith1InWords) {
    for (const StopCase& c : stopCases()) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.signal));
        zelt::test::TempDir dir;
        StoppedCommand run{indexedToStop(dir), dir / "home"};
        ASSERT_TRUE(run.start(stopCommandLine(c, dir), StoppedCommand::Signals::held));
        ASSERT_GT(run.pid(), 0);  // never kill(0, …): that reaches the test's whole process group
        ASSERT_EQ(::kill(run.pid(), c.signal), 0);
        expectStoppedInWords(run, c, dir);
    }
}

// While another run holds the library alone (bringing it up to date), a command waits for it;
// a signal then ends the wait and the run with 1, in words, and nothing is written.
TEST(UnattendedStop, ASignalWhileWaitingForAnotherRunsHoldEndsTheRunWith1InWords) {
    for (const StopCase& c : stopCases()) {
        if (c.signal != SIGTERM) continue;
        SCOPED_TRACE(c.command);
        zelt::test::TempDir dir;
        StoppedCommand run{indexedToStop(dir), dir / "home"};
        std::optional<zelt::LibraryLock> otherRun = zelt::LibraryLock::open(zelt::LibraryPaths(run.root));
        ASSERT_TRUE(otherRun && otherRun->tryAlone());
        ASSERT_TRUE(run.start(stopCommandLine(c, dir), StoppedCommand::Signals::asScheduled));
        ASSERT_TRUE(zelt::test::waitUntil(
            [&] { return run.holdsTheLockFile() || run.program.state() == QProcess::NotRunning; }, stopPatience));
        ASSERT_EQ(run.program.state(), QProcess::Running) << run.errors();
        ASSERT_GT(run.pid(), 0);  // never kill(0, …): that reaches the test's whole process group
        ASSERT_EQ(::kill(run.pid(), c.signal), 0);
        expectStoppedInWords(run, c, dir);
    }
}

}  // namespace
}  // namespace zeltara::test
