#include "tests/app/ZeltaraRun.hpp"

#include <QProcess>
#include <QString>

#include "tests/app/ZeltaraProcess.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

QString qtext(const fs::path& path) { return QString::fromStdString(path.string()); }

Ran runZeltara(const fs::path& root, const fs::path& home, const QStringList& arguments, const QStringList& through) {
    ZeltaraProcess run(root, home);
    run.start(arguments, through);
    // A whole run, which may index a library first, in a sanitized build on a loaded machine.
    Ran ran;
    ran.status = run.finish(4 * zelt::test::patience);
    ran.errors = run.errors();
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
