#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "Zeltara/VisitSummary/VisitSummaryExporter.hpp"
#include "tests/app/ProgramEnvironment.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A session bus that only counts who knocks: a listening socket nobody answers on.
class SilentBus final {
public:
    explicit SilentBus(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(fd_, 16) == 0;
    }
    ~SilentBus() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return listening_; }
    // The connections made so far (each is taken and closed).
    int knocks() {
        int count = 0;
        for (int taken; (taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count) ::close(taken);
        return count;
    }

private:
    int fd_;
    bool listening_ = false;
};

// An X display number with no server behind it.
std::string displayNobodyServes() {
    int number = 9731;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    return ":" + std::to_string(number);
}

struct Outcome {
    int status = -1;  // -1: it crashed or did not end
    std::vector<std::string> errorLines;
};

// Runs the program in `folder` with nothing in its environment but `variables` (and, for the
// sanitized build's leak checker alone, the suites' suppressions).
Outcome runBare(const std::map<QString, QString>& variables, const fs::path& folder, const QStringList& arguments) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) environment.insert(name, value);
    environment.insert("LSAN_OPTIONS", zeltara::test::leakOptions(folder));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(folder.string()));
    program.start(ZELT_ZELTARA_PROGRAM, arguments);
    Outcome ran;
    if (!program.waitForFinished(static_cast<int>(zelt::test::patience.count()))) {
        program.kill();
        program.waitForFinished();
        return ran;
    }
    if (program.exitStatus() == QProcess::NormalExit) ran.status = program.exitCode();
    std::istringstream errors(program.readAllStandardError().toStdString());
    for (std::string line; std::getline(errors, line);) {
        // A debug build's watchdog notes long turns of the event loop; a release build has none.
        if (!line.starts_with("GUI thread held for ")) ran.errorLines.push_back(line);
    }
    return ran;
}

// The unattended commands as a scheduler runs them: cron gives HOME, LOGNAME, SHELL and a short
// PATH, and nothing of a desktop session (no display, runtime folder or session bus). Each
// writes its file and ends with 0, without a display and without showing a window where a
// desktop session's variables name one (a display that does not answer shows that none is
// opened; Qt would end the run if it tried). Standard error, which cron mails, holds only
// what the reader must know; the keyring's bus is never asked (nothing of the run needs a
// secret), and the window size the user chose stays as it was.
TEST(ScheduledCommands, BackUpAndExportSummaryNeedNoDisplayNorSessionBus) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::Library(zelt::LibraryPaths(root), false).scan();
    const fs::path home = dir / "home";
    zelt::test::put(home / ".config/Zelt/library-folder.txt", root.string());
    const std::string userSettings = "[General]\nmainWindow.size=1500x900\n";
    zelt::test::put(home / ".config/Zelt/Zelt.conf", userSettings);
    const fs::path runtime = dir / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    SilentBus bus(runtime / "bus");
    ASSERT_TRUE(bus.listening());

    const auto q = [](const fs::path& path) { return QString::fromStdString(path.string()); };
    const std::map<QString, QString> cron{
        {"HOME", q(home)}, {"LOGNAME", "zelt"}, {"SHELL", "/bin/sh"}, {"PATH", "/usr/bin:/bin"}};
    std::map<QString, QString> desktop = cron;
    desktop.insert({{"DISPLAY", QString::fromStdString(displayNobodyServes())},
                    {"WAYLAND_DISPLAY", "wayland-zelt-none"},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"XDG_RUNTIME_DIR", q(runtime)},
                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + q(runtime / "bus")}});
    struct Case {
        const char* where;
        const std::map<QString, QString>* variables;
        const char* command;
    };
    for (const Case& c : {Case{"as cron runs it", &cron, "backUpTo"}, Case{"as cron runs it", &cron, "exportSummary"},
                          Case{"in a desktop session", &desktop, "backUpTo"}}) {
        SCOPED_TRACE(std::string(c.command) + " " + c.where);
        const bool backup = c.command == std::string("backUpTo");
        const fs::path file = dir / "out" / (backup ? "Zelt.zeltbackup" : "Summary.pdf");
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());

        const Outcome ran = runBare(*c.variables, dir.path(), {QString("-") + c.command, q(file)});
        EXPECT_EQ(ran.status, 0);
        // The one line a summary of documents the model has not read yet owes its reader.
        const std::vector<std::string> said =
            backup ? std::vector<std::string>{}
                   : std::vector<std::string>{
                         "Zelt has not processed any document in the Medical folder yet, so the "
                         "summary lists nothing from the documents."};
        EXPECT_EQ(ran.errorLines, said);
        EXPECT_EQ(bus.knocks(), 0) << "the run asked the session bus";
        EXPECT_EQ(contentsOf(home / ".config/Zelt/Zelt.conf"), userSettings);
        if (!fs::exists(file)) {
            ADD_FAILURE() << "no file";
        } else if (backup) {
            EXPECT_EQ(zelt::Backup::manifestOf(file, std::nullopt).documents, 1);
        } else {
            EXPECT_TRUE(visitsummary::isCompleteSummaryPdf(contentsOf(file)));
        }
    }
}

// The names in `folder`, for a failure's message.
std::string namesIn(const fs::path& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + " ";
    return names;
}

// Without XDG_RUNTIME_DIR (cron, an ssh shell without a login session), Qt stands a folder of
// its own in for the runtime folder, "runtime-" and the user's name in the temporary folder,
// where it would stay: the commands need no runtime folder and leave nothing there. The
// environment is only HOME, PATH and Zelt_ROOT, and TMPDIR, so that the test looks at a
// temporary folder of its own rather than the system's.
TEST(ScheduledCommands, WithoutARuntimeFolderNothingIsLeftInTheTemporaryFolder) {
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::Library(zelt::LibraryPaths(root), false).scan();
    const auto q = [](const fs::path& path) { return QString::fromStdString(path.string()); };
    const fs::path temporary = dir / "tmp";
    fs::create_directories(temporary);
    const std::map<QString, QString> bare{
        {"HOME", q(dir / "home")}, {"PATH", "/usr/bin:/bin"}, {"Zelt_ROOT", q(root)}, {"TMPDIR", q(temporary)}};
    for (const char* command : {"backUpTo", "exportSummary"}) {
        SCOPED_TRACE(command);
        const fs::path file = dir / "out" / (command == std::string("backUpTo") ? "Zelt.zeltbackup" : "Summary.pdf");
        fs::create_directories(file.parent_path());

        const Outcome ran = runBare(bare, dir.path(), {QString("-") + command, q(file)});
        EXPECT_EQ(ran.status, 0) << testing::PrintToString(ran.errorLines);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(fs::is_empty(temporary)) << namesIn(temporary);
    }
}

}  // namespace
}  // namespace zeltara::test
