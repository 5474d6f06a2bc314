/*
 * Builds the surroundings in which tests start the program, either as a whole process environment
 * or as a command prefix. Both forms point HOME and Zelt_ROOT at the caller's folders, and both
 * extend the test's own LSAN_OPTIONS with a suppressions file written into home.
 */
#include "tests/app/ProgramEnvironment.hpp"

#include "tests/support/MedicalFolder.hpp"

// The leak checker's suppressions of the suites (TestMain): the caches that libraries keep
// until exit are reported by a sanitized program as by a suite.
extern "C" const char* __lsan_default_suppressions();

namespace zeltara::test {

namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

QString leakOptions(const fs::path& folder, const QString& options) {
    const fs::path suppressions = folder / "leak-suppressions.txt";
    zelt::test::put(suppressions, __lsan_default_suppressions());
    // Colons separate sanitizer options, and the quotes keep a path with a colon or space whole:
    // verbosity=1 becomes verbosity=1:suppressions="/t/leak-suppressions.txt".
    return (options.isEmpty() ? "" : options + ":") + "suppressions=\"" + pathText(suppressions) + "\"";
}

QProcessEnvironment programEnvironment(const fs::path& root, const fs::path& home) {
    for (const char* folder : {"config", "run", "tmp"}) fs::create_directories(home / folder);
    // XDG_RUNTIME_DIR must be open to its owner alone (0700), whatever the umask gave it.
    fs::permissions(home / "run", fs::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("Zelt_ROOT", pathText(root));
    environment.insert("HOME", pathText(home));
    environment.insert("XDG_CONFIG_HOME", pathText(home / "config"));
    environment.insert("XDG_RUNTIME_DIR", pathText(home / "run"));
    environment.insert("TMPDIR", pathText(home / "tmp"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LSAN_OPTIONS", leakOptions(home, environment.value("LSAN_OPTIONS")));
    return environment;
}

QStringList bareEnvironment(const fs::path& root, const fs::path& home) {
    fs::create_directories(home);
    const QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
    // Since env -i drops everything inherited, PATH is handed on explicitly; the program and its
    // arguments go after these words.
    return {"env",
            "-i",
            "HOME=" + pathText(home),
            "PATH=" + ours.value("PATH"),
            "Zelt_ROOT=" + pathText(root),
            "LSAN_OPTIONS=" + leakOptions(home, ours.value("LSAN_OPTIONS"))};
}

}  // namespace zeltara::test
