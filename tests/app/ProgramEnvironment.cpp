#include "tests/app/ProgramEnvironment.hpp"

#include <QString>

namespace zeltara::test {

namespace fs = std::filesystem;

QProcessEnvironment programEnvironment(const fs::path& root, const fs::path& home) {
    for (const char* folder : {"config", "run", "tmp"}) fs::create_directories(home / folder);
    fs::permissions(home / "run", fs::perms::owner_all);
    const auto text = [](const fs::path& path) { return QString::fromStdString(path.string()); };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("Zelt_ROOT", text(root));
    environment.insert("HOME", text(home));
    environment.insert("XDG_CONFIG_HOME", text(home / "config"));
    environment.insert("XDG_RUNTIME_DIR", text(home / "run"));
    environment.insert("TMPDIR", text(home / "tmp"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

}  // namespace zeltara::test
