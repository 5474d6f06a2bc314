#include "tests/app/ZeltaraRun.hpp"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "tests/support/MedicalFolder.hpp"
#include "tests/support/Patience.hpp"

// The leak checker's suppressions of the suites (TestMain): the caches that libraries keep
// until exit are reported by a sanitized program as by a suite.
extern "C" const char* __lsan_default_suppressions();

namespace zeltara::test {

namespace fs = std::filesystem;

QString qtext(const fs::path& path) { return QString::fromStdString(path.string()); }

Ran runZeltara(const fs::path& root, const fs::path& home, const QStringList& arguments, const QStringList& through) {
    for (const char* folder : {"config", "run", "tmp"}) fs::create_directories(home / folder);
    fs::permissions(home / "run", fs::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("Zelt_ROOT", qtext(root));
    environment.insert("HOME", qtext(home));
    environment.insert("XDG_CONFIG_HOME", qtext(home / "config"));
    environment.insert("XDG_RUNTIME_DIR", qtext(home / "run"));
    environment.insert("TMPDIR", qtext(home / "tmp"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A sanitized program ends with status 1 when the checker finds a leak at exit; whether it
    // reports a font library's cache depends on timing, not on the command.
    const fs::path suppressions = home / "leak-suppressions.txt";
    zelt::test::put(suppressions, __lsan_default_suppressions());
    const QString options = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS",
                       (options.isEmpty() ? "" : options + ":") + "suppressions=\"" + qtext(suppressions) + "\"");
    QProcess program;
    program.setProcessEnvironment(environment);
    const QStringList command = through + QStringList{ZELT_ZELTARA_PROGRAM} + arguments;
    program.start(command.first(), command.mid(1));
    // A whole run, which may index a library first, in a sanitized build on a loaded machine.
    Ran ran;
    if (!program.waitForFinished(static_cast<int>(4 * zelt::test::patience.count()))) {
        program.kill();
        program.waitForFinished();
        return ran;
    }
    ran.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    ran.errors = program.readAllStandardError().toStdString();
    return ran;
}

}  // namespace zeltara::test
