/*
 * Checks the rules a backup follows without making one: which paths are left out, what the read-me
 * and the restore report say, how the manifest goes to JSON and back, and how an installed program
 * is recognised from its executable. The tests fill the plain structs of Backup by hand, call one
 * function on them and compare the result with exact text or values. Real files are made in a
 * temporary folder just where a rule looks at the disk. No test shares state with another, so they
 * may run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/util/JSONObjectReader.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
namespace fs = std::filesystem;

TEST(BackupRules, ExclusionTable) {
    test::TempDir root;
    // The explicit length of 20 keeps the zero byte inside the literal and the four bytes after
    // it; without it the string would end at 15. The file then starts with SQLite's 16-byte
    // header, which marks Notes/app.db as a database, so its -wal and -shm count as companions.
    test::put(root / "Notes/app.db", std::string("SQLite format 3\0rest", 20));
    struct Case {
        std::string path;
        // The two flags are what the options include, not what they leave out: false for imaging
        // is what drops the .dcm file, and false for health is what drops the export.
        bool imaging;
        bool health;
        bool excluded;
    };
    // Rows come in near pairs that pin where a rule stops. The database files go under Zelt/Data
    // but stay in "Old Data"; "CT 20245" shares its first letters with the imaging root "CT 2024"
    // yet is another folder, so its image stays. Extensions and export names match in either case,
    // as report.PDF and Export.ZIP show.
    const Case cases[] = {
        {"a/.DS_Store", true, true, true},
        {".zelt-backup-x", true, true, true},
        {"Zelt/Data/health.sqlite", true, true, true},
        {"Zelt/Data/health.sqlite-wal", true, true, true},
        {"Zelt/Data/health.sqlite-journal", true, true, true},
        {"Zelt/Data/anything-shm", true, true, true},
        {"Zelt/Data/health.pre-restore-2024-01-01T10-00-00Z.sqlite", true, true, true},
        {"Zelt/Data/database-set-aside", true, true, true},
        {"Notes/database-set-aside", true, true, false},
        // Companions only beside their database; a user's file that merely ends so stays.
        {"Notes/app.db-wal", true, true, true},
        {"Notes/app.db-shm", true, true, true},
        {"Notes/meeting-journal", true, true, false},
        {"Notes/cardio-shm", true, true, false},
        {"Old Data/health.sqlite", true, true, false},
        {"src/.build", true, true, true},
        {"src/.swiftpm", true, true, true},
        {"CT 2024/IMG0001.dcm", false, true, true},
        {"CT 2024/report.PDF", false, true, false},
        {"CT 2024/Series/report.pdf", false, true, false},  // the walk skips the folder itself
        {"CT 2024/Series", false, true, true},
        {"CT 2024", false, true, false},
        {"CT 20245/IMG.dcm", false, true, false},
        {"CT 2024/IMG0001.dcm", true, true, false},
        {"Apple Health/Export.ZIP", true, false, true},
        {"x/apple_health_export/export.xml", true, false, true},
        {"Apple Health/export.zip", true, true, false},
        {"report.pdf", false, false, false},
    };
    // Matters to the rows with imaging off: inside this folder images and subfolders are left out,
    // while PDF reports are kept.
    const std::vector<std::string> imagingRoots{"CT 2024"};
    for (const Case& c : cases) {
        const Backup::Options options{c.imaging, c.health, std::nullopt};
        EXPECT_EQ(Backup::excluded(c.path, options, imagingRoots, root.path()), c.excluded) << c.path;
    }
    // With no root given there is no disk to look at. Files in Zelt/Data are still left out by
    // their path alone, but Notes/app.db-wal is kept, since nothing shows that a database lies
    // beside it.
    EXPECT_TRUE(Backup::excluded("Zelt/Data/health.sqlite-wal", {}, {}));
    EXPECT_FALSE(Backup::excluded("Notes/app.db-wal", {}, {}));
}

// The read-me lists what the backup holds, by the files its manifest lists: a disc's index,
// an export, the program's folder; the options alone list nothing.
TEST(BackupRules, ReadmeLists) {
    Backup::Manifest manifest;
    // Half past midnight in local time: east of Greenwich the UTC date is still 4 March, so the
    // expected 2024-03-05 holds there only if the read-me uses the local day.
    manifest.createdAt = test::localTime(2024, 3, 5, 0, 30);
    manifest.documents = 12;
    manifest.pages = 1234;
    // Both flags stay on for the whole test, so whatever is absent from the later lists is absent
    // because of the files.
    manifest.includesImaging = manifest.includesHealthExport = true;
    manifest.files = {{"Labs/a.pdf", 1, "a"},
                      {"CT/2024/DICOMDIR", 1, "c"},
                      {"Phone/Export.ZIP", 1, "d"},
                      {"Zelt.app/bin/Zeltara", 2, "b"}};
    const std::string text = Backup::readme(manifest);
    EXPECT_TRUE(
        text.starts_with("Zelt — Zeltara · backup of 2024-03-05\n\nMedical/ is a complete copy of your "
                         "Medical folder: 12 documents (1234 transcribed pages),\n"
                         "imaging studies, the Apple Health export, a copy of the Zelt program (Zelt.app) "
                         "and Zelt's data\n"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    // Near misses: "Zelt.application" begins like the program's folder but is another name, and a
    // DICOMDIR inside Zelt/Data is not a disc of the user's. Just Zelt's data is left to list.
    manifest.files = {{"Labs/a.pdf", 1, "a"}, {"Zelt.application/x", 2, "b"}, {"Zelt/Data/DICOMDIR", 1, "c"}};
    EXPECT_NE(Backup::readme(manifest).find(",\nZelt's data\n(database"), std::string::npos);
    // The program's copy carries a sample library with a disc and an export of its own.
    manifest.files = {{"Labs/a.pdf", 1, "a"},
                      {"Zelt.app/share/zelt/Sample Library/CT/CD/DICOMDIR", 1, "c"},
                      {"Zelt.app/share/zelt/Sample Library/Health/export.zip", 1, "d"}};
    EXPECT_NE(Backup::readme(manifest).find(",\na copy of the Zelt program (Zelt.app) and Zelt's data\n(database"),
              std::string::npos);
}

TEST(BackupRules, ReportText) {
    struct Case {
        std::size_t conflicts;
        std::string action;
        std::string text;
    };
    // Up to five conflicting names are shown. With six the count still says 6, but the sixth name
    // gives way to an ellipsis. An empty action leaves out the database sentence.
    const Case cases[] = {
        {0, "", "Restored 3 files, 1 already present."},
        {5, "", "Restored 3 files, 1 already present, 5 kept as-is because they differ (c1, c2, c3, c4, c5)."},
        {6, "restored with the files",
         "Restored 3 files, 1 already present, 6 kept as-is because they differ (c1, c2, c3, c4, c5…). Database: "
         "restored with the files."},
    };
    for (const Case& c : cases) {
        Backup::Report report;
        report.restored = 3;
        report.skippedSame = 1;
        // The verified count and the failed file are set to show that they do not reach the
        // description: no expected text holds a 9 or an "f" entry.
        report.verifiedFiles = 9;
        report.failedFiles = {"f"};
        // Builds c1, c2 and so on from a single digit, which works for up to nine conflicts.
        for (std::size_t i = 1; i <= c.conflicts; ++i) report.conflicts.push_back("c" + std::string(1, char('0' + i)));
        report.databaseAction = c.action;
        EXPECT_EQ(report.description(), c.text);
    }
    // What could not be placed, its names made valid for showing.
    Backup::Report some;
    some.restored = 2;
    some.conflicts = {"c"};
    // The byte E9 followed by "v" is not valid UTF-8, so the description shows U+FFFD in its
    // place. The true in the second entry marks a folder, which is shown with a slash at its end.
    some.notRestored = {{"Letters/n\xe9v.txt", false, "the drive does not take its name"}, {"Empty", true, "permission denied"}};
    EXPECT_EQ(some.description(),
              "Restored 2 files, 0 already present, 1 kept as-is because it differs (c), 2 not restored "
              "(Letters/n\uFFFDv.txt, Empty/).");
    Backup::Report one;
    one.restored = 1;
    one.databaseAction = "restored with the files";
    EXPECT_EQ(one.description(), "Restored 1 file, 0 already present. Database: restored with the files.");

    // The log's line says what the system said only where the reason does not say it already.
    const Backup::NotRestored denied{
        "Labs/a.pdf", false, Backup::NotRestored::reasonFor(std::make_error_code(std::errc::permission_denied))};
    // The system's message differs from the reason at most in its capital letter, so it is not
    // repeated in brackets.
    EXPECT_EQ(denied.logLine(std::make_error_code(std::errc::permission_denied).message()),
              "Restore: not restored Labs/a.pdf: permission denied");
    const Backup::NotRestored readOnly{
        "Labs", true, Backup::NotRestored::reasonFor(std::make_error_code(std::errc::read_only_file_system))};
    EXPECT_EQ(readOnly.logLine("Read-only file system"),
              "Restore: not restored Labs/: the drive is read-only (Read-only file system)");
}

TEST(BackupRules, ManifestKeysAndStrictReading) {
    Backup::Manifest manifest;
    manifest.app = "Zelt — Zeltara";
    // A point in system time is UTC, so ten hours past the start of the day is written as
    // 10:00:00Z whatever the machine's time zone.
    manifest.createdAt = std::chrono::sys_days(std::chrono::year(2024) / 3 / 5) + std::chrono::hours(10);
    manifest.schemaVersion = 6;
    manifest.files = {{"a/b.pdf", 3, std::string(64, 'a')}};
    manifest.totalBytes = 3;
    const std::string text = manifest.encoded();
    // Sorted keys, slashes as they are, no export date when there is none.
    EXPECT_LT(text.find("\"app\""), text.find("\"created_at\": \"2024-03-05T10:00:00Z\""));
    EXPECT_LT(text.find("\"path\": \"a/b.pdf\""), text.find("\"sha256\""));
    EXPECT_LT(text.find("\"includes_imaging\""), text.find("\"total_bytes\""));
    EXPECT_EQ(text.find("health_export_date"), std::string::npos);
    // Parsing the text back must give an equal manifest, which also shows that a missing
    // health_export_date is accepted.
    EXPECT_EQ(Backup::Manifest::fromJSON(nlohmann::json::parse(text)), manifest);

    manifest.healthExportDate = "2024-01-01 10:00:00 +0100";
    EXPECT_EQ(Backup::Manifest::fromJSON(manifest.toJSON()), manifest);
    // Unlike the export date, "pages" is required: a manifest without it is refused rather than
    // read with a count of zero.
    nlohmann::json missing = manifest.toJSON();
    missing.erase("pages");
    EXPECT_THROW(Backup::Manifest::fromJSON(missing), JSONDecodeError);
}

// A file's name is bytes. One that is no UTF-8 is listed made valid, as earlier versions read
// it and people see it, and exactly in base64 beside it; a manifest of an earlier version (the
// byte replaced, no exact name) still reads, as it was written.
TEST(BackupRules, ANameThatIsNoUTF8IsListedExactlyBesideItsShownForm) {
    Backup::Manifest manifest;
    manifest.files = {{"Letters/a.txt", 1, std::string(64, 'a')}, {"Letters/n\xe9v.txt", 2, std::string(64, 'b')}};
    manifest.leftOut = 2;
    const std::string text = manifest.encoded();
    EXPECT_TRUE(text::isValidUTF8(text));
    // The searched text spans the line break and the indent, so it proves that the exact name
    // directly follows the shown one in the same entry.
    EXPECT_NE(text.find("\"path\": \"Letters/n\uFFFDv.txt\",\n      \"path_bytes\": \"TGV0dGVycy9u6XYudHh0\""),
              std::string::npos)
        << text;
    // Searches again from one past the first hit; finding nothing means the key occurs once, so
    // the plain name a.txt has none.
    EXPECT_EQ(text.find("path_bytes", text.find("path_bytes") + 1), std::string::npos) << "only where a name needs it";
    EXPECT_NE(text.find("\"left_out\": 2"), std::string::npos);
    // The manifest holds the raw byte, so equality requires the reader to take the name from
    // path_bytes and not from the replaced form in path.
    EXPECT_EQ(Backup::Manifest::fromJSON(nlohmann::json::parse(text)), manifest);

    nlohmann::json earlier = nlohmann::json::parse(text);
    earlier["files"][1].erase("path_bytes");
    earlier.erase("left_out");
    const Backup::Manifest read = Backup::Manifest::fromJSON(earlier);
    EXPECT_EQ(read.files[1].path, "Letters/n\uFFFDv.txt");
    // A missing count stays unknown instead of becoming 0, which would claim that nothing was left
    // out.
    EXPECT_EQ(read.leftOut, std::nullopt);

    nlohmann::json damaged = nlohmann::json::parse(text);
    // A damaged exact name is an error; the reader does not fall back to the shown one.
    damaged["files"][1]["path_bytes"] = "not base64!";
    EXPECT_THROW(Backup::Manifest::fromJSON(damaged), JSONDecodeError);
}

// A manifest as backups write it today, byte for byte: it must still read, and write back the same.
TEST(BackupRules, TodaysManifestReadsAndWritesBackUnchanged) {
    // The raw string is closed and reopened around each 64-character digest. Key order, two-space
    // indents, unescaped slashes and the lack of a newline after the last brace all count, since
    // the text is compared whole.
    const std::string text = R"({
  "app": "Zelt — Zeltara",
  "created_at": "2024-03-05T10:00:00Z",
  "documents": 2,
  "encrypted": true,
  "files": [
    {
      "path": "Labs/a b.pdf",
      "sha256": ")" + std::string(64, 'a') + R"(",
      "size": 3
    },
    {
      "path": "Zelt/Data/health.sqlite",
      "sha256": ")" + std::string(64, 'b') + R"(",
      "size": 4096
    }
  ],
  "format": 1,
  "health_export_date": "2024-01-01 10:00:00 +0100",
  "health_samples": 7,
  "includes_health_export": false,
  "includes_imaging": true,
  "pages": 5,
  "schema_version": 6,
  "total_bytes": 4099
})";
    // leftOut is not set, so the written text must have no left_out key.
    Backup::Manifest manifest;
    manifest.app = "Zelt — Zeltara";
    manifest.createdAt = std::chrono::sys_days(std::chrono::year(2024) / 3 / 5) + std::chrono::hours(10);
    manifest.schemaVersion = 6;
    manifest.encrypted = true;
    manifest.includesHealthExport = false;
    manifest.documents = 2;
    manifest.pages = 5;
    manifest.healthSamples = 7;
    manifest.healthExportDate = "2024-01-01 10:00:00 +0100";
    manifest.files = {{"Labs/a b.pdf", 3, std::string(64, 'a')}, {"Zelt/Data/health.sqlite", 4096, std::string(64, 'b')}};
    // The sum of the two sizes, 3 + 4096.
    manifest.totalBytes = 4099;
    EXPECT_EQ(Backup::Manifest::fromJSON(nlohmann::json::parse(text)), manifest);
    EXPECT_EQ(manifest.encoded(), text);
}

TEST(BackupRules, InstalledApp) {
    test::TempDir dir;
    test::put(dir / "prefix/bin/Zeltara", "program");
    test::put(dir / "prefix/share/zelt/Sample Library/a.pdf", "pdf");
    test::put(dir / "Medical/Zelt.app/bin/Zeltara", "program");
    test::put(dir / "build/tests/zelt_core_tests", "program");
    // From bin/Zeltara the prefix is found one level above bin, and the result names the two parts
    // under it that are the program's. Paths are compared in canonical form, since the temporary
    // folder may itself be reached through a link.
    EXPECT_EQ(Backup::installedApp(dir / "prefix/bin/Zeltara"),
              (Backup::InstalledApp{fs::canonical(dir / "prefix"), {"bin/Zeltara", "share/zelt"}}));
    // Run from a Zelt.app folder, the result is that folder with no parts listed, even though it
    // has no share/zelt here.
    EXPECT_EQ(Backup::installedApp(dir / "Medical/Zelt.app/bin/Zeltara"),
              (Backup::InstalledApp{fs::canonical(dir / "Medical/Zelt.app"), {}}));
    // Another program's executable and a path that does not exist both give no result instead of
    // an error.
    EXPECT_EQ(Backup::installedApp(dir / "build/tests/zelt_core_tests"), std::nullopt);
    EXPECT_EQ(Backup::installedApp(dir / "nowhere"), std::nullopt);
}
