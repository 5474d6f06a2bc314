/*
 * Exercises moving documents to the desktop trash, both through Library::trash, which also clears
 * away record folders and database rows, and through the trash functions directly. XDG_DATA_HOME
 * is pointed at a folder of the test, so the home trash and its info files can be inspected there.
 * The library tests scan a file in, often alter its stored record, then trash or rename by id and
 * compare the disk, the trash and the tables. Much of it guards what must stay untouched: files
 * outside the medical folder, files behind links, and whatever follows a refused move.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/ManagementError.hpp"
#include "ZeltCore/platform/Trash.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Text.hpp"
#include "tests/core/library/ScanIn.hpp"
#include "tests/support/Immutable.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using test::put;
using test::setImmutable;

namespace {

// Anchored at both ends, so the text handed to it must be exactly the one line, without its line
// break.
const text::Regex deletionDate("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$");

// Members are destroyed in reverse order: the library goes first, then the environment override,
// and the two folders last. Keep the folders declared above the library that works in them.
struct TrashLibrary : ::testing::Test {
    test::TempDir medical;
    test::TempDir dataHome;
    test::ScopedEnvironment environment;
    Library library{LibraryPaths(medical.path()), false};

    // Runs after the library member has been built, so the tests count on the trash location being
    // looked up when something is trashed, not when the library opens.
    void SetUp() override { environment.set("XDG_DATA_HOME", dataHome.path().string()); }

    fs::path trashed(const std::string& name) const { return dataHome / "Trash/files" / name; }
    // A missing info file reads as an empty string, so the comparison in the test fails instead of
    // the helper.
    std::string info(const std::string& name) const { return readFile(dataHome / "Trash/info" / (name + ".trashinfo")).value_or(""); }

    std::string add(const std::string& relative, const std::string& bytes) {
        return test::scanIn(library, relative, bytes);
    }

    // Saving changes the record file; the index call after it carries the change into the
    // documents row, where the status becomes "duplicate". The id must have a loadable record, as
    // the result is dereferenced unchecked.
    void makeVersionOf(const std::string& id, const std::string& main) {
        RecordFile record = *library.loadRecord(id);
        record.user.duplicateOf = main;
        library.saveRecord(record);
        library.index(id);
    }

    // Table and column are pasted into the SQL and must be literals from the tests; the value
    // alone is bound as a parameter.
    std::int64_t rows(const std::string& table, const std::string& column, const std::string& value) {
        return library.db().scalar("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = ?", {value});
    }

    // Gives nothing when the document has no row, which keeps a deleted document apart from one
    // with some other status.
    std::optional<std::string> status(const std::string& id) {
        const auto found = library.db().query("SELECT status FROM documents WHERE id = ?", {id});
        return found.empty() ? std::nullopt : found[0].string("status");
    }
};

}  // namespace

TEST_F(TrashLibrary, TrashingMovesFileAndRecordFolderAwayDeletesRowsAndReleasesVersions) {
    const std::string main = add("Lab results/krv ný.pdf", "main");
    const std::string first = add("v1.pdf", "first version");
    const std::string second = add("v2.pdf", "second version");
    makeVersionOf(first, main);
    makeVersionOf(second, main);
    // Put in by hand so that the later count of zero page rows proves a deletion.
    library.db().run("INSERT INTO pages(doc_id, page, text_original) VALUES (?, 1, 'text')", {main});
    ASSERT_EQ(status(first), "duplicate");

    // The first id belongs to no document. It must be passed over without an error and without
    // keeping the second from being trashed.
    library.trash({"0000000000000000", main});

    EXPECT_FALSE(fs::exists(medical / "Lab results/krv ný.pdf"));
    EXPECT_EQ(readFile(trashed("krv ný.pdf")), "main");
    // Only spaces are escaped here, so the expected path holds as long as the temporary folder's
    // own path has no other character that needs it.
    const std::string escapedPath = text::Regex(" ").replaceAll(medical.path().string(), "%20");
    const std::string fileInfo = info("krv ný.pdf");
    EXPECT_TRUE(fileInfo.starts_with("[Trash Info]\nPath=" + escapedPath + "/Lab%20results/krv%20n%C3%BD.pdf\n"))
        << fileInfo;
    // "DeletionDate=" has 13 characters and the time, such as 2024-03-05T10:20:30, has 19: the 32
    // cut out here end just before the line break.
    EXPECT_TRUE(deletionDate.search(fileInfo.substr(fileInfo.find("DeletionDate="), 32))) << fileInfo;

    EXPECT_FALSE(fs::exists(library.paths().recordDir(main)));
    EXPECT_TRUE(fs::exists(trashed(main) / "record.json"));
    // 18 is the length of the expected text: 12 for the heading, 1 for the line break, 5 for
    // "Path=".
    EXPECT_EQ(info(main).substr(0, 18), "[Trash Info]\nPath=");

    EXPECT_EQ(rows("documents", "id", main), 0);
    EXPECT_EQ(rows("pages", "doc_id", main), 0);
    EXPECT_EQ(rows("file_cache", "path", "Lab results/krv ný.pdf"), 0);
    // Both versions pointed at the trashed document. They must lose that reference in the record
    // file as well as in the database, or they would remain duplicates of something that is gone.
    for (const auto& version : {first, second}) {
        EXPECT_EQ(library.loadRecord(version)->user.duplicateOf, std::nullopt);
        EXPECT_EQ(status(version), "new");
    }
}

TEST_F(TrashLibrary, ADocumentWhoseFileIsGoneLeavesItsRowsAndFolderAndNamesDoNotClash) {
    const std::string gone = add("a/report.pdf", "gone");
    const std::string other = add("b/report.pdf", "other");
    const std::string third = add("c/report.pdf", "third");
    fs::remove(medical / "a/report.pdf");

    // The vanished file takes no name in the trash, so b's report.pdf keeps its own and c's
    // becomes report.2.pdf. The info file of the latter still gives the original name, which is
    // what a restore goes by.
    library.trash({gone, other, third});
    EXPECT_EQ(rows("documents", "id", gone), 0);
    EXPECT_TRUE(fs::exists(trashed(gone)));
    EXPECT_EQ(readFile(trashed("report.pdf")), "other");
    EXPECT_EQ(readFile(trashed("report.2.pdf")), "third");
    EXPECT_TRUE(info("report.2.pdf").find("/c/report.pdf\n") != std::string::npos);
    EXPECT_TRUE(library.allRecordIDs().empty());
}

TEST_F(TrashLibrary, ARefusedMoveIsTrashDeniedAndStopsTheOperation) {
    const std::string locked = add("Locked/report.pdf", "locked");
    const std::string later = add("later.pdf", "later");
    // An immutable folder refuses to have entries moved out of it. Where the flag cannot be set
    // there is no refusal to test, hence the skip.
    if (!setImmutable(medical / "Locked", true)) GTEST_SKIP() << "cannot make a folder immutable here";
    try {
        // The locked document comes first, so later.pdf still lying in its place shows that the
        // operation stopped there rather than going on to the next id.
        library.trash({locked, later});
        ADD_FAILURE() << "the move was not refused";
    } catch (const ManagementError& error) {
        EXPECT_EQ(error.kind(), ManagementError::Kind::trashDenied);
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("The system didn't allow moving \u201Creport.pdf\u201D to the Trash ("))
            << error.what();
        EXPECT_NE(std::string(error.what()).find("(Operation not permitted)"), std::string::npos);
    }
    // The flag has to come off before the test ends, since nothing inside an immutable folder can
    // be deleted, not even by the clean-up of the temporary folder.
    setImmutable(medical / "Locked", false);
    EXPECT_TRUE(fs::exists(medical / "Locked/report.pdf"));
    EXPECT_TRUE(fs::exists(medical / "later.pdf"));
    EXPECT_EQ(rows("documents", "id", locked), 1);
    // The refused move leaves no info file behind, which would otherwise describe an item that is
    // not in the trash.
    EXPECT_TRUE(fs::is_empty(dataHome / "Trash/info"));
}

TEST(Trash, AnItemOnAnotherDeviceGoesToThatDevicesTrashWithARelativePath) {
    // The home trash on the disk, the item in memory: two devices.
    test::ScopedEnvironment environment;
    // Picks whichever of the two folders the temporary items are not in. The process id in the
    // name keeps runs at the same time apart.
    const fs::path disk = fs::temp_directory_path() == "/tmp" ? "/var/tmp" : "/tmp";
    const fs::path home = disk / ("zelt-trash-test-" + std::to_string(::getpid()));
    environment.set("XDG_DATA_HOME", home.string());
    test::TempDir memory;
    struct stat a {}, b {};
    if (::stat(disk.c_str(), &a) != 0 || ::stat(memory.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        GTEST_SKIP() << "no second device";
    }
    fs::path top = memory.path();
    // Climbs while the parent is still on the item's device, to reach the folder where that device
    // is mounted. With items in /tmp/x and /tmp mounted apart from /, it takes one step to /tmp
    // and stops, as / has another device number.
    for (struct stat up {}; ::stat(top.parent_path().c_str(), &up) == 0 && up.st_dev == b.st_dev;) top = top.parent_path();
    const fs::path deviceTrash = top / (".Trash-" + std::to_string(::getuid()));
    // Remembered for the clean-up: a device trash that was there before may hold the user's own
    // items, so only one made by this test is removed whole.
    const bool existed = fs::exists(deviceTrash);

    put(memory / "scan 1.pdf", "bytes");
    const fs::path moved = trash::moveToTrash(memory / "scan 1.pdf");
    const fs::path infoFile = deviceTrash / "info" / (moved.filename().string() + ".trashinfo");
    EXPECT_EQ(moved.parent_path(), deviceTrash / "files");
    EXPECT_EQ(readFile(moved), "bytes");
    // The info path is relative to the mount folder, not absolute, so it still fits when the
    // device is mounted elsewhere.
    const std::string relative = text::Regex(" ").replaceAll(memory.path().lexically_relative(top).string(), "%20");
    EXPECT_TRUE(readFile(infoFile).value_or("").starts_with("[Trash Info]\nPath=" + relative + "/scan%201.pdf\n"));
    // The home trash is not even created when the item goes to its own device's trash.
    EXPECT_FALSE(fs::exists(home));

    fs::remove(moved);
    fs::remove(infoFile);
    if (!existed) fs::remove_all(deviceTrash);
}

TEST(Trash, InfoTextEscapesThePathAndWritesLocalTime) {
    // 2024-03-31 01:30 UTC is 03:30 in Bratislava, just after the switch to summer time.
    const Instant when = std::chrono::system_clock::from_time_t(1711848600);
    // The percent sign is escaped too, as %25; left bare, it could be taken for the start of an
    // escape when the path is decoded. Slashes stay, and ž becomes its two UTF-8 bytes, %C5%BE.
    EXPECT_EQ(trash::trashInfo("/home/jana/Zdravie/100% [ok]/ž.pdf", when),
              "[Trash Info]\nPath=/home/jana/Zdravie/100%25%20%5Bok%5D/%C5%BE.pdf\nDeletionDate=2024-03-31T03:30:00\n");
}

TEST(Trash, ALongNameIsShortenedInTheTrashAndKeptWholeInItsPath) {
    test::TempDir dir;
    test::TempDir dataHome;
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", dataHome.path().string());
    // 254 bytes: a name Linux allows, with no room left for ".trashinfo".
    std::string name = "a-";
    std::string escapedName = "a-";
    for (int i = 0; i < 124; ++i) {
        name += "\u017E";
        escapedName += "%C5%BE";
    }
    name += ".pdf";
    escapedName += ".pdf";
    // 2 bytes for "a-", 124 times 2 for the letters and 4 for ".pdf" make 254. With the 10 of
    // ".trashinfo" it would be 264, over the limit of 255. The letters start at even offsets, so a
    // cut at an odd one would split a letter.
    ASSERT_EQ(name.size(), 254u);
    put(dir / name, "first");
    // The same long name from another folder: shortening alone would give both items one name, so
    // the second must be told apart within the shortened length.
    put(dir / "other" / name, "second");

    const fs::path first = trash::moveToTrash(dir / name);
    const fs::path second = trash::moveToTrash(dir / "other" / name);
    EXPECT_FALSE(fs::exists(dir / name));
    EXPECT_EQ(readFile(first), "first");
    EXPECT_EQ(readFile(second), "second");
    for (const fs::path& moved : {first, second}) {
        const std::string trashedName = moved.filename().string();
        EXPECT_TRUE(trashedName.ends_with(".pdf")) << trashedName;
        EXPECT_TRUE(text::toValidUTF8(trashedName) == trashedName) << "a character was cut in two";
        const auto infoText = readFile(dataHome / "Trash/info" / (trashedName + ".trashinfo"));
        ASSERT_TRUE(infoText) << trashedName;
        EXPECT_NE(infoText->find("/" + escapedName + "\n"), std::string::npos) << *infoText;
    }
    EXPECT_NE(first.filename(), second.filename());
}

TEST_F(TrashLibrary, ARecordPathThatLeadsOutOfTheMedicalFolderOrToAFolderMovesNoFile) {
    test::TempDir outside;
    put(outside / "keep.txt", "outside");
    // Leads from the medical folder up to its parent and down again: for /tmp/m and /tmp/o this is
    // ../o/keep.txt.
    const auto outsideRelative = fs::path("..") / outside.path().lexically_relative(medical.path().parent_path()) / "keep.txt";
    const std::vector<std::string> paths{"",     ".",          "Sub/..", outsideRelative.string(), "Sub",
                                         "Sub/", "Zelt/x.pdf", "/"};
    put(medical / "Sub/a.pdf", "inside");
    for (const std::string& path : paths) {
        const std::string id = add("Sub/a.pdf", "inside");
        RecordFile record = *library.loadRecord(id);
        record.path = path;
        // Saved without indexing, unlike in makeVersionOf. The path under test is thus the one in
        // the record file, while the file that was scanned in stays at Sub/a.pdf.
        library.saveRecord(record);
        library.trash({id});
        EXPECT_TRUE(fs::exists(medical / "Sub/a.pdf")) << path;
        EXPECT_EQ(readFile(outside / "keep.txt"), "outside") << path;
        EXPECT_FALSE(fs::exists(library.paths().recordDir(id))) << path;  // the record folder still goes
        EXPECT_EQ(rows("documents", "id", id), 0) << path;
        // Would be gone if a path such as "." or the empty one were taken as the medical folder
        // itself and moved whole.
        EXPECT_TRUE(fs::exists(medical / "Zelt")) << path;
        // Renaming such a record finds no file either.
        const std::string again = add("Sub/a.pdf", "inside");
        record = *library.loadRecord(again);
        record.path = path;
        library.saveRecord(record);
        // A renamed Sub would turn up as b.pdf in the medical folder, and a renamed medical folder
        // as b.pdf beside it, so both places are checked.
        EXPECT_THROW(library.rename(again, "b.pdf"), ManagementError) << path;
        EXPECT_TRUE(fs::exists(medical / "Sub/a.pdf")) << path;
        EXPECT_FALSE(fs::exists(medical / "b.pdf")) << path;
        EXPECT_FALSE(fs::exists(medical.path().parent_path() / "b.pdf")) << path;
        // Clears the second record as well, so that the next round scans Sub/a.pdf in anew.
        library.trash({again});
    }
}

// A folder of the stored path that is a symbolic link leads elsewhere: trash and rename move
// nothing through it (the record folder and rows still go with the trashed document).
TEST_F(TrashLibrary, AStoredPathThroughALinkedFolderTouchesNothingBehindTheLink) {
    test::TempDir outside;
    put(outside / "other.txt", "outside");
    fs::create_directory_symlink(outside.path(), medical / "linkdir");
    fs::create_directories(medical / "Sub");
    fs::create_directory_symlink(outside.path(), medical / "Sub/inner");
    put(medical / "Sub/a.pdf", "inside");
    // One link sits directly in the medical folder, the other a level deeper. Both paths look as
    // if they stay inside and do lead to an existing file, so the refusal cannot come from a
    // missing file or from the text of the path.
    for (const std::string path : {"linkdir/other.txt", "Sub/inner/other.txt"}) {
        const std::string id = add("Sub/a.pdf", "inside");
        RecordFile record = *library.loadRecord(id);
        record.path = path;
        library.saveRecord(record);
        EXPECT_THROW(library.rename(id, "renamed.txt"), ManagementError) << path;
        EXPECT_EQ(readFile(outside / "other.txt"), "outside") << path;
        EXPECT_FALSE(fs::exists(outside / "renamed.txt")) << path;

        // Comes after the rename, because trashing takes away the record that the rename needs.
        library.trash({id});
        EXPECT_EQ(readFile(outside / "other.txt"), "outside") << path;
        EXPECT_FALSE(fs::exists(trashed("other.txt"))) << path;
        EXPECT_EQ(rows("documents", "id", id), 0) << path;
    }
    // The document scanned in each round was this file, yet it stays: trashing goes by the stored
    // path and does not fall back to the place where the file was found.
    EXPECT_TRUE(fs::exists(medical / "Sub/a.pdf"));
}
