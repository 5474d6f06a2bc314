/*
 * Runs an unattended command on a library with a damaged journal or log beside its database and
 * checks that the database and its companions are unchanged. A test takes their digests first,
 * picks a command and the words for the damage, and hands them to runTwiceOnDamage. That compares
 * exit status, standard error and fresh digests after each run, then looks at the output. Status 3
 * marks the backup and selects both the expected sentence and the final check.
 */
#include "tests/app/CommandsOnDamage.hpp"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "tests/app/ZeltaraProcess.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/FileDigest.hpp"
#include "tests/support/Patience.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

std::map<std::string, std::string> databaseWithItsCompanions(const fs::path& root) {
    const fs::path named = zelt::LibraryPaths(root).databasePath();
    // Reached through a link, the database has its companions beside the link's target.
    const fs::path database = fs::exists(named) ? fs::canonical(named) : named;
    std::map<std::string, std::string> held;
    // A missing file gets no entry, so a journal that a run deleted or a -shm it created changes
    // the map just as altered bytes do.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const fs::path file = database.string() + suffix;
        if (fs::exists(file)) held[suffix] = zelt::test::fileDigest(file);
    }
    return held;
}

const std::vector<CommandOnDamage>& commandsOnDamage() {
    static const std::vector<CommandOnDamage> commands{
        {"-backUpTo", {"-backUpTo"}, "Zelt.zeltbackup", 3},
        {"-exportSummary", {"-now", "2026-11-20", "-exportSummary"}, "Summary.pdf", 1},
    };
    return commands;
}

const DamageWords& journalDamage() {
    static const DamageWords words{
        "The journal beside the library's database is damaged; it was not played back, and both were left as they "
        "are.",
        "The journal beside the library's database (Zelt/Data/health.sqlite-journal) is damaged: the backup holds it "
        "and the database as they were on disk. Restored, they open on the page that rebuilds the index from the "
        "record files."};
    return words;
}

const DamageWords& logDamage() {
    static const DamageWords words{
        "The write-ahead log beside the library's database is damaged or belongs to another database; it was not "
        "read into the database, and both were left as they are.",
        "The write-ahead log beside the library's database (Zelt/Data/health.sqlite-wal) is damaged or belongs to "
        "another database: the backup holds it and the database as they were on disk. Restored, they open on the "
        "page that rebuilds the index from the record files."};
    return words;
}

void runTwiceOnDamage(const zelt::test::TempDir& dir, const fs::path& root, const CommandOnDamage& command,
                      const DamageWords& words, const std::map<std::string, std::string>& before,
                      const std::function<void()>& afterEachRun) {
    const fs::path out = dir / "out" / command.file;
    fs::create_directories(out.parent_path());
    QStringList arguments;
    for (const char* argument : command.arguments) arguments << argument;
    arguments << qtext(out);
    const std::string said = command.status == 3
                                 ? "The backup was made, but is incomplete. " + words.backup
                                 : "Visit summary export failed: Could not open the library: " + words.summary;

    // The second run meets whatever the first left behind, for the backup also a file already
    // standing at the output path, and must end the same way.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        ZeltaraProcess run(root, dir / "home");
        run.bare = true;
        // A failed assertion returns from this function alone, so a caller that must stop too
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(run.start(arguments));
        const int status = run.finish(4 * zelt::test::patience);
        const std::string errors = run.errors();
        EXPECT_EQ(status, command.status) << errors;
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
        EXPECT_EQ(databaseWithItsCompanions(root), before);
        if (afterEachRun) afterEachRun();
    }
    if (command.status != 3) {
        // A refused command must not leave even a partial file under the output name.
        EXPECT_FALSE(fs::exists(out));
        return;
    }
    // The maps are keyed by suffix, not by path, so digests taken inside the mounted backup
    // compare directly with those of the library.
    const auto held = zelt::Backup::withMounted(
        out, std::nullopt, [](const fs::path& backup) { return databaseWithItsCompanions(backup / "Medical"); });
    EXPECT_EQ(held, before);
}

}  // namespace zeltara::test
