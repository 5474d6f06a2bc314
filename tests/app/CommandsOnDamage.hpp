#pragma once

// The unattended commands on a library whose database has beside it a journal or write-ahead
// log that is damage, run as a script runs them (`env -i` with only HOME, PATH and Zelt_ROOT):
// neither plays it back, reads it with the database or deletes anything.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.hpp"

namespace zeltara::test {

// What the database file of the library at `root` and what lies beside it under its name hold
// (fileDigest), by suffix ("" for the database); beside the target of the symbolic link the
// database may be reached through, where SQLite keeps them.
std::map<std::string, std::string> databaseWithItsCompanions(const std::filesystem::path& root);

// A command and how it ends on such a library: the backup is made, holding the database and
// what lies beside it as they are, and counted incomplete (3); the summary is refused (1).
struct CommandOnDamage {
    const char* name;
    std::vector<const char*> arguments;  // the file to write follows
    const char* file;
    int status;
};
const std::vector<CommandOnDamage>& commandsOnDamage();

// What the two commands say of a damaged companion: the summary's refusal and the backup's note.
struct DamageWords {
    std::string summary;
    std::string backup;
};
const DamageWords& journalDamage();
const DamageWords& logDamage();

// Runs `command` twice on the library at `root`, which held `before` (databaseWithItsCompanions),
// writing into `dir` / "out": each run ends with the command's status, says on standard error
// that the backup is incomplete with the note in `words` or, for the summary, the damage in
// `words`, leaves the database
// and what lies beside it as they were, and `afterEachRun` checks what else it must leave. Then
// the backup holds them as they were; the summary wrote no file.
void runTwiceOnDamage(const zelt::test::TempDir& dir, const std::filesystem::path& root, const CommandOnDamage& command,
                      const DamageWords& words, const std::map<std::string, std::string>& before,
                      const std::function<void()>& afterEachRun = {});

}  // namespace zeltara::test
