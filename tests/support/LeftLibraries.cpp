#include "tests/support/LeftLibraries.hpp"

#include <functional>
#include <stop_token>
#include <string>

#include "ZeltCore/util/AtomicFile.hpp"

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt::test {

namespace fs = std::filesystem;

void indexedByAnOlderVersion(const fs::path& root) {
    Database db(LibraryPaths(root).databasePath(), false);
    db.execute("PRAGMA user_version = " + std::to_string(Schema::version - 1) + ";");
}

namespace {

// What a Zelt killed in the middle of `body`, a write of one transaction, leaves: the database
// with changes that never committed, and the journal that takes them back.
void killedIn(const fs::path& root, const std::function<void(Database& writer)>& body) {
    const fs::path database = LibraryPaths(root).databasePath();
    const fs::path journal = database.string() + "-journal";
    const fs::path aside = root.parent_path() / "left by a crash";
    fs::create_directories(aside);
    {
        Database writer(database, false);
        // A transaction larger than the page cache spills into the database file, which makes
        // its journal one that must be played back.
        writer.execute("PRAGMA cache_size = 2; BEGIN IMMEDIATE;");
        body(writer);
        // What the killed writer leaves behind: the database, its journal and no lock.
        fs::copy_file(database, aside / "health.sqlite");
        fs::copy_file(journal, aside / "health.sqlite-journal");
        writer.execute("ROLLBACK;");
    }
    fs::copy_file(aside / "health.sqlite", database, fs::copy_options::overwrite_existing);
    fs::copy_file(aside / "health.sqlite-journal", journal, fs::copy_options::overwrite_existing);
    fs::remove_all(aside);
}

}  // namespace

void leftByACrash(const fs::path& root) {
    killedIn(root, [](Database& writer) {
        writer.execute("CREATE TABLE uncommitted (b);");
        for (int i = 0; i < 100; ++i) writer.run("INSERT INTO uncommitted VALUES (randomblob(4000))", {});
    });
}

void leftByACrashWithADamagedJournal(const fs::path& root) {
    killedIn(root, [](Database& writer) { writer.execute("UPDATE health_samples SET value_num = value_num + 1;"); });
    const fs::path journal = LibraryPaths(root).databasePath().string() + "-journal";
    std::string bytes = readFile(journal).value_or("");
    for (std::size_t at = 4096; at < bytes.size(); at += 997) bytes[at] = static_cast<char>(~bytes[at]);
    writeFileAtomically(journal, bytes);
}

std::optional<std::uintmax_t> damagedInItsMiddle(const fs::path& root) {
    const fs::path database = LibraryPaths(root).databasePath();
    const std::string sound = readFile(database).value_or("");
    std::string noise(3000, '\0');
    std::uint32_t seed = 1997;
    for (char& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    const fs::path copy = root.parent_path() / "damaged copy.sqlite";
    std::string quoted;
    for (const char c : copy.string()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    for (std::uintmax_t at = sound.size() / 3 / 4096 * 4096 + 100; at + noise.size() <= sound.size(); at += 4096) {
        std::string damaged = sound;
        damaged.replace(at, noise.size(), noise);
        writeFileAtomically(database, damaged);
        std::error_code ignored;
        fs::remove(copy, ignored);
        bool full = false;
        try {
            Database db(database, true);
            db.scalar("SELECT COUNT(*) FROM sqlite_master", {});
            db.execute("VACUUM INTO '" + quoted + "'");
        } catch (const DatabaseError& failure) {
            full = failure.diskFull();
        }
        fs::remove(copy, ignored);
        if (full) return at;
    }
    writeFileAtomically(database, sound);
    return std::nullopt;
}

void rebuildCutOff(const fs::path& root) {
    Library library(LibraryPaths(root), false);
    std::stop_source stop;
    try {
        const Progress stopAtTheFirst = [&stop](const ProgressStep&) { stop.request_stop(); };
        library.rebuildIndex(stopAtTheFirst, stop.get_token());
    } catch (const Cancelled&) {
    }
}

}  // namespace zelt::test
