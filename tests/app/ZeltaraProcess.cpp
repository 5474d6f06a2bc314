/*
 * Runs the built program as a child process for one test: start sets its environment and launches
 * it, finish waits and gives the status, and the destructor ends a run still going.
 */
#include "tests/app/ZeltaraProcess.hpp"

#include <utility>

#include "tests/app/ProgramEnvironment.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {

ZeltaraProcess::ZeltaraProcess(std::filesystem::path medical, std::filesystem::path folder)
    : root(std::move(medical)), home(std::move(folder)) {}

ZeltaraProcess::~ZeltaraProcess() {
    // A limit of zero gives no grace: a child still running is killed.
    if (program.state() != QProcess::NotRunning) statusOnceEnded(program, std::chrono::milliseconds(0));
}

bool ZeltaraProcess::start(const QStringList& arguments, const QStringList& through) {
    program.setProcessEnvironment(bare ? bareEnvironment(root, home) : programEnvironment(root, home));
    // With an empty `through` the program itself is the command; otherwise the first word of
    // `through` is, and the program becomes an argument.
    const QStringList command = through + QStringList{ZELT_ZELTARA_PROGRAM} + arguments;
    program.start(command.first(), command.mid(1));
    // Started as a whole run is given time: a sanitized build on a loaded machine.
    return program.waitForStarted(static_cast<int>((4 * zelt::test::patience).count()));
}

int ZeltaraProcess::finish(std::chrono::milliseconds limit) { return statusOnceEnded(program, limit); }

std::string ZeltaraProcess::errors() { return program.readAllStandardError().toStdString(); }

}  // namespace zeltara::test
