#pragma once

// The environment of the program itself (ZELT_ZELTARA_PROGRAM) when a test starts it.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace zeltara::test {

// The test's own environment, offscreen, with the Medical folder `root` and settings, runtime
// and temporary folders of the program's own under `home`, which are made here, and the
// suites' leak suppressions (leakOptions).
QProcessEnvironment programEnvironment(const std::filesystem::path& root, const std::filesystem::path& home);

// The words to start the program through as a script of the user's starts it: `env -i` with only
// HOME (`home`, made here), PATH and Zelt_ROOT (`root`), and the suites' leak suppressions, which
// only a sanitized program reads.
QStringList bareEnvironment(const std::filesystem::path& root, const std::filesystem::path& home);

// LSAN_OPTIONS for a sanitized program, `options` with the suites' suppressions (TestMain),
// written into `folder`: a sanitized program ends with status 1 when the checker finds a leak
// at exit, and whether it reports a font library's cache depends on timing, not on the command.
QString leakOptions(const std::filesystem::path& folder, const QString& options = {});

}  // namespace zeltara::test
