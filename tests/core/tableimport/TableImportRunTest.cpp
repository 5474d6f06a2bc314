#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "ZeltCore/tableimport/TableImport.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelt::TableImport {
namespace {

Instant at2024() { return Instant(std::chrono::seconds(1709623800)); }  // 2024-03-05T07:30:00Z

class TableImportRun : public ::testing::Test {
protected:
    TableImportRun() : library_(LibraryPaths(root_.path()), false) {
        std::filesystem::create_directories(root_ / "Health");
    }

    Outcome import(const std::filesystem::path& file, const std::string& text) {
        test::writeBytes(file, text);
        return run(library_, file, [] { return at2024(); });
    }

    // (date, at, name, value, source_file) of every stored reading, in insertion order.
    std::vector<std::string> stored() {
        std::vector<std::string> rows;
        for (const Row& row : library_.db().query(
                 "SELECT date, COALESCE(at, '-') AS at, name, value, unit, source_file, row, COALESCE(note, '-') AS note "
                 "FROM manual_measurements ORDER BY id",
                 {})) {
            rows.push_back(*row.string("date") + " " + *row.string("at") + " " + *row.string("name") + " " +
                           *row.string("value") + " " + *row.string("unit") + " " + *row.string("source_file") + " " +
                           *row.string("row") + " " + *row.string("note"));
        }
        return rows;
    }

    test::TempDir root_;
    Library library_;
};

TEST_F(TableImportRun, ImportingAgainReplacesTheFilesReadings) {
    const std::string text = "Date;Time;Weight;Note\n5.3.2024;7:30;72,5;fasting\n6.3.2024;;72\n";
    const Outcome first = import(root_ / "Health" / "weight.csv", text);
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.alreadyThere, 0);
    EXPECT_EQ(first.log.file, "Health/weight.csv");
    const Outcome second = import(root_ / "Health" / "weight.csv", text);
    EXPECT_EQ(second.added, 2);
    EXPECT_EQ(second.alreadyThere, 0);
    EXPECT_EQ(stored(), (std::vector<std::string>{
                            "2024-03-05 2024-03-05T07:30:00 Weight 72.5 kg Health/weight.csv 2 fasting",
                            "2024-03-06 - Weight 72.0 kg Health/weight.csv 3 -",
                        }));

    const auto imports = library_.db().query("SELECT * FROM manual_imports", {});
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].string("file"), "Health/weight.csv");
    EXPECT_EQ(imports[0].integer("file_size"), static_cast<std::int64_t>(text.size()));
    EXPECT_GT(*imports[0].real("file_mtime"), 1.6e9);
    EXPECT_EQ(imports[0].string("imported_at"), "2024-03-05T07:30:00Z");
    EXPECT_EQ(imports[0].integer("dated_rows"), 2);
    EXPECT_EQ(imports[0].integer("readings"), 2);
    EXPECT_EQ(imports[0].string("summary"), first.log.summary());
}

TEST_F(TableImportRun, LeavesOutReadingsAlreadyStored) {
    // Systolic pressures are stored as written (weights would be rounded to two places).
    import(root_ / "Health" / "a.csv", "Date;Time;SBP\n5.3.2024;7:30;120,5\n6.3.2024;;120\n7.3.2024;;121\n");
    const Outcome other = import(root_ / "Health" / "b.csv",
                                 "Date;Time;SBP\n"
                                 "5.3.2024;7:30;120.50005\n"  // equal: same day, moment and name, value within 0.0001
                                 "6.3.2024;;120.001\n"        // a difference of 0.001 is another reading
                                 "7.3.2024;8:00;121\n"        // a moment where the stored one has none
                                 "8.3.2024;;130\n"
                                 "8.3.2024;;130\n");          // twice in the same file
    EXPECT_EQ(other.added, 3);
    EXPECT_EQ(other.alreadyThere, 2);
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM manual_measurements WHERE source_file = 'Health/b.csv'", {}), 3);
    EXPECT_EQ(library_.db().scalar("SELECT readings FROM manual_imports WHERE file = 'Health/b.csv'", {}), 3);
}

// Logs that share readings: each reading stays stored once, whichever file is imported again.
TEST_F(TableImportRun, SharedReadingsOutliveTheFileThatHeldThem) {
    std::string shared = "Date;SBP\n";
    for (int i = 1; i <= 1200; ++i) shared += "5.3.2024;" + std::to_string(i) + "\n";
    const auto first = root_ / "Health" / "first.csv";
    const auto second = root_ / "Health" / "second.csv";
    const auto storedFrom = [&](const char* file) {
        return library_.db().scalar("SELECT COUNT(*) FROM manual_measurements WHERE source_file = ?", {file});
    };

    EXPECT_EQ(import(first, shared).added, 1200);
    const Outcome passedOver = import(second, shared + "6.3.2024;140\n");
    EXPECT_EQ(passedOver.added, 1);
    EXPECT_EQ(passedOver.alreadyThere, 1200);

    // first.csv lets them go: they are second.csv's now.
    EXPECT_EQ(import(first, "Date;SBP\n7.3.2024;1\n").added, 1);
    EXPECT_EQ(storedFrom("Health/first.csv"), 1);
    EXPECT_EQ(storedFrom("Health/second.csv"), 1201);

    // And back: first.csv holds them again but finds them stored; when second.csv lets them
    // go, first.csv's are stored again.
    const Outcome again = import(first, shared);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.alreadyThere, 1200);
    EXPECT_EQ(import(second, "Date;SBP\n6.3.2024;140\n").added, 1);
    EXPECT_EQ(storedFrom("Health/first.csv"), 1200);
    EXPECT_EQ(storedFrom("Health/second.csv"), 1);
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM manual_measurements", {}), 1201);
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM (SELECT DISTINCT date, at, name, value FROM "
                                   "manual_measurements)",
                                   {}),
              1201);

    // A reading two files passed over is stored once, for the first of them, when its holder
    // lets it go; what no file holds any more is gone.
    EXPECT_EQ(import(root_ / "Health" / "third.csv", "Date;SBP\n5.3.2024;7\n").alreadyThere, 1);
    EXPECT_EQ(import(root_ / "Health" / "fourth.csv", "Date;SBP\n5.3.2024;7\n").alreadyThere, 1);
    import(first, "Date;SBP\n");
    EXPECT_EQ(storedFrom("Health/third.csv"), 1);
    EXPECT_EQ(storedFrom("Health/fourth.csv"), 0);
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM manual_measurements", {}), 2);
}

TEST_F(TableImportRun, AFailingStatementChangesNothing) {
    const auto file = root_ / "Health" / "weight.csv";
    import(file, "Date;Weight\n5.3.2024;72\n");
    const auto before = stored();
    const auto importsBefore = library_.db().query("SELECT * FROM manual_imports", {});
    library_.db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON manual_imports BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    test::writeBytes(file, "Date;Weight\n6.3.2024;73\n7.3.2024;74\n");
    EXPECT_THROW(run(library_, file), DatabaseError);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(library_.db().query("SELECT * FROM manual_imports", {}), importsBefore);
    // The connection is usable again: the transaction ended.
    library_.db().execute("DROP TRIGGER refuse;");
    EXPECT_EQ(run(library_, file).added, 2);
}

// A Stop rolls the import back like a failure; the steps count the readings handled.
TEST_F(TableImportRun, AStopChangesNothing) {
    const auto file = root_ / "Health" / "weight.csv";
    import(file, "Date;Weight\n5.3.2024;72\n");
    const auto before = stored();
    const auto importsBefore = library_.db().query("SELECT * FROM manual_imports", {});
    test::writeBytes(file, "Date;Weight\n6.3.2024;73\n7.3.2024;74\n");

    std::vector<ProgressStep> steps;
    EXPECT_EQ(run(library_, file, systemClock(), [&](const ProgressStep& step) { steps.push_back(step); }).added, 2);
    EXPECT_EQ(steps, (std::vector<ProgressStep>{{0, 2, ""}, {2, 2, ""}}));

    import(file, "Date;Weight\n5.3.2024;72\n");
    test::writeBytes(file, "Date;Weight\n6.3.2024;73\n7.3.2024;74\n");
    for (const bool atOnce : {true, false}) {
        std::stop_source stop;
        if (atOnce) stop.request_stop();
        const auto stopWhileWriting = [&](const ProgressStep&) { stop.request_stop(); };
        EXPECT_THROW(run(library_, file, systemClock(), stopWhileWriting, stop.get_token()), Cancelled);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(library_.db().query("SELECT * FROM manual_imports", {}).size(), importsBefore.size());
        EXPECT_EQ(library_.db().scalar("SELECT readings FROM manual_imports", {}), 1);
    }
}

TEST_F(TableImportRun, OddFiles) {
    // A file that is no measurement log still replaces the file's readings and is recorded.
    const auto file = root_ / "Health" / "weight.csv";
    import(file, "Date;Weight\n5.3.2024;72\n");
    const Outcome none = import(file, "Name;Weight\nx;72\n");
    EXPECT_EQ(none.added, 0);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(library_.db().scalar("SELECT readings FROM manual_imports WHERE file = 'Health/weight.csv'", {}), 0);
    EXPECT_EQ(library_.db().query("SELECT summary FROM manual_imports", {}).at(0).string("summary"),
              "No table with a date column and measurement columns was found.");

    // A file outside the Medical folder is known by its full path.
    test::TempDir elsewhere;
    const Outcome outside = import(elsewhere / "w.csv", "Date;Weight\n5.3.2024;72\n");
    EXPECT_EQ(outside.log.file, (elsewhere / "w.csv").string());
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM manual_imports", {}), 2);

    // A file that cannot be read touches nothing.
    EXPECT_THROW(import(root_ / "Health" / "table.ods", "x"), Spreadsheet::ReadError);
    EXPECT_EQ(library_.db().scalar("SELECT COUNT(*) FROM manual_imports", {}), 2);
}

TEST(TableImport, CanInspectWorkbooksNumbersDocumentsAndDelimitedText) {
    for (const char* path : {"Readings.XLSX", "Health/Log.numbers", "a.b.xlsx", "readings.csv", "Tlak.TSV"})
        EXPECT_TRUE(canInspect(path)) << path;
    for (const char* path : {"notes.txt", "a.xls", "readings", "xlsx", "Health.xlsx/notes"}) {
        EXPECT_FALSE(canInspect(path)) << path;
    }
}

}  // namespace
}  // namespace zelt::TableImport
