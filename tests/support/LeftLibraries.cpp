#include "tests/support/LeftLibraries.hpp"

#include <functional>
#include <stop_token>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"

namespace zelt::test {

namespace fs = std::filesystem;

void indexedByAnOlderVersion(const fs::path& root) {
    Database db(LibraryPaths(root).databasePath(), false);
    db.execute("PRAGMA user_version = " + std::to_string(Schema::version - 1) + ";");
}

namespace {

// What a writer killed in the transaction that `write` makes leaves: the database with the
// changes spilled into it and the journal that takes them back.
void crashIn(const fs::path& root, const std::function<void(Database&)>& write) {
    const fs::path database = LibraryPaths(root).databasePath();
    const fs::path journal = database.string() + "-journal";
    const fs::path aside = root.parent_path() / "left by a crash";
    fs::create_directories(aside);
    {
        Database writer(database, false);
        // A transaction larger than the page cache spills into the database file, which makes
        // its journal one that must be played back.
        writer.execute("PRAGMA cache_size = 2; BEGIN IMMEDIATE;");
        write(writer);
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
    crashIn(root, [](Database& writer) {
        writer.execute("CREATE TABLE uncommitted (b);");
        for (int i = 0; i < 100; ++i) writer.run("INSERT INTO uncommitted VALUES (randomblob(4000))", {});
    });
}

void leftByACrashWithADamagedJournal(const fs::path& root) {
    // Rows rewritten in place: the journal holds the pages as they were, not the schema's.
    crashIn(root, [](Database& writer) { writer.execute("UPDATE health_samples SET value_num = value_num + 1;"); });
    const fs::path journal = LibraryPaths(root).databasePath().string() + "-journal";
    std::string bytes = readFile(journal).value();
    for (std::size_t at = 4096; at < bytes.size(); at += 997) bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    writeFileInPlace(journal, bytes);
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
