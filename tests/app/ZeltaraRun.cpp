/*
 * Runs the program once to its end and reduces the outcome to a status and its error text.
 * runZeltara works through a ZeltaraProcess, whose finish comes back to statusOnceEnded here, so
 * both share one rule for what counts as -1.
 */
#include "tests/app/ZeltaraRun.hpp"

#include <QProcess>
#include <QString>

#include "tests/app/ZeltaraProcess.hpp"
#include "tests/support/Patience.hpp"
#include "tests/support/StrictPermissions.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

QString qtext(const fs::path& path) { return QString::fromStdString(path.string()); }

std::optional<QStringList> withoutReadingPastModes() {
    const zelt::test::StrictCommand strict = zelt::test::strictPermissionsCommand();
    if (!strict.available) return std::nullopt;
    QStringList through;
    for (const std::string& word : strict.prefix) through << QString::fromStdString(word);
    return through;
}

Ran runZeltara(const fs::path& root, const fs::path& home, const QStringList& arguments, const QStringList& through) {
    ZeltaraProcess run(root, home);
    // The result is not looked at: a program that did not start cannot finish, so its status
    // becomes -1.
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
        // kill does not wait, so this second wait lets the process end before its QProcess may be
        // destroyed.
        program.waitForFinished();
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

}  // namespace zeltara::test
