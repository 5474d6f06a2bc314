#pragma once

// The environment of the program itself (ZELT_ZELTARA_PROGRAM) when a test starts it.

#include <QProcessEnvironment>
#include <QString>

#include <filesystem>

namespace zeltara::test {

// The test's own environment, offscreen, with the Medical folder `root` and settings, runtime
// and temporary folders of the program's own under `home`, which are made here, and the
// suites' leak suppressions (leakOptions).
QProcessEnvironment programEnvironment(const std::filesystem::path& root, const std::filesystem::path& home);

// The environment of a run as `env -i HOME=… PATH=/usr/bin:/bin Zelt_ROOT=…` starts it, with
// `home` as its home folder: nothing else but, for the sanitized build's leak checker alone, the
// suites' suppressions (leakOptions), written into `home`.
QProcessEnvironment bareEnvironment(const std::filesystem::path& root, const std::filesystem::path& home);

// LSAN_OPTIONS for a sanitized program, `options` with the suites' suppressions (TestMain),
// written into `folder`: a sanitized program ends with status 1 when the checker finds a leak
// at exit, and whether it reports a font library's cache depends on timing, not on the command.
QString leakOptions(const std::filesystem::path& folder, const QString& options = {});

}  // namespace zeltara::test
