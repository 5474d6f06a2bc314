#include "tests/app/ZeltaraRun.hpp"

#include <QProcess>
#include <QString>

#include "tests/app/ProgramEnvironment.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

QString qtext(const fs::path& path) { return QString::fromStdString(path.string()); }

Ran runZeltara(const fs::path& root, const fs::path& home, const QStringList& arguments, const QStringList& through) {
    QProcess program;
    program.setProcessEnvironment(programEnvironment(root, home));
    const QStringList command = through + QStringList{ZELT_ZELTARA_PROGRAM} + arguments;
    program.start(command.first(), command.mid(1));
    // A whole run, which may index a library first, in a sanitized build on a loaded machine.
    Ran ran;
    ran.status = statusOnceEnded(program, 4 * zelt::test::patience);
    ran.errors = program.readAllStandardError().toStdString();
    return ran;
}

int statusOnceEnded(QProcess& program, std::chrono::milliseconds limit) {
    if (!program.waitForFinished(static_cast<int>(limit.count()))) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

}  // namespace zeltara::test
