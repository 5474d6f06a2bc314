// What others do to the library while an import runs: a second open removes what killed imports
// left but not the running import's tables, and rows, history and indexes written meanwhile stay.
// Each import is compared with the same import undisturbed, or with the same change made before
// it began.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;

// An import into a library that holds nothing, or an earlier import of 8 days that the next
// export, of 12 days, replaces in full or adds to as a delta.
struct ImportRun {
    const char* name;
    bool earlier;
    bool full;
};

const ImportRun everyKindOfImport[] = {
    {"first import", false, true},
    {"re-import", true, true},
    {"delta", true, false},
};

// What the health tables hold after `run`, with `before` run on the library's folder before the
// import and `meanwhile` at the first of its progress steps that `when` picks; `after` looks at
// the library once the import has returned.
struct ImportDisturbance {
    std::function<void(const LibraryPaths&)> before;
    std::function<bool(const ProgressStep&)> when;
    std::function<void(const LibraryPaths&)> meanwhile;
    std::function<void(Library&)> after;
};

std::string digestAfter(const ImportRun& run, const ImportDisturbance& disturbance = {}) {
    test::TempDir medical;
    const LibraryPaths paths(medical.path());
    Library library(paths, false);
    Instant now = Instant(std::chrono::seconds(1'780'000'000));
    AppleHealthImporter importer(library, [&now] { return now += std::chrono::milliseconds(600); });
    const fs::path zip = medical / "export.zip";
    if (run.earlier) {
        test::HealthExport earlier = test::glucoseSensorExport(8);
        earlier.exportDate = "2026-03-05 08:00:00 +0200";  // a delta reads every day of the later one
        earlier.write(zip);
        importer.run(zip, true);
    }
    test::HealthExport later = test::glucoseSensorExport(12);
    later.exportDate = "2026-08-01 08:00:00 +0200";
    later.write(zip);
    if (disturbance.before) disturbance.before(paths);
    bool disturbed = false;
    const auto result = importer.run(zip, run.full, [&](const ProgressStep& step) {
        if (disturbed || !disturbance.when || !disturbance.when(step)) return;
        disturbed = true;
        disturbance.meanwhile(paths);
    });
    EXPECT_EQ(result.mode, run.full ? "full" : "delta") << run.name;
    EXPECT_EQ(disturbed, disturbance.when != nullptr) << run.name;
    if (disturbance.after) disturbance.after(library);
    return test::healthTablesDigest(library.db());
}

bool readingHasBegun(const ProgressStep& step) { return step.done > 0; }
bool lastStepBegins(const ProgressStep& step) { return step.text == "Apple Health: saving…"; }

// Runs `sql` on a connection of its own, as another writer of the library does.
std::function<void(const LibraryPaths&)> otherWriter(std::string sql) {
    return [sql = std::move(sql)](const LibraryPaths& paths) {
        Database other(paths.databasePath(), false);
        other.execute(sql);
    };
}

std::vector<std::string> tablesNamed(Library& library, const std::string& prefix) {
    std::vector<std::string> names;
    for (const Row& row : library.db().query(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, ?) = ? ORDER BY name",
             {static_cast<std::int64_t>(prefix.size()), prefix})) {
        names.push_back(row.string("name").value_or(""));
    }
    return names;
}

// A second window or program opening the library removes what killed imports left; the running
// import's tables are not that, whatever kind of import it is: it stores what it stores undisturbed.
TEST(HealthImportOthersConcurrency, ASecondOpenLeavesARunningImportAlone) {
    const auto secondOpen = [](const LibraryPaths& paths) {
        Library second(paths, false);
        AppleHealthImporter::removeLeftovers(second);
    };
    for (const ImportRun& run : everyKindOfImport) {
        EXPECT_EQ(digestAfter(run, {{}, readingHasBegun, secondOpen, {}}), digestAfter(run)) << run.name;
    }
}

// Changes that others make while the export is read are in the library when the import puts its
// samples in place, as they would be had they come before it began: its last step then copies
// the import's samples in rather than replacing the table.
TEST(HealthImportOthersConcurrency, KeepsWhatOthersWroteMeanwhile) {
    const std::string sample =
        "INSERT INTO health_samples(key, type, source, start_at, value_num, unit) "
        "VALUES (4242, 'HKQuantityTypeIdentifierBodyMass', 'Scale', '2026-01-02T08:00:00+01:00', 70.5, 'kg');";
    const std::string history =
        "INSERT INTO health_imports(file, export_date, imported_at, mode, records_seen) "
        "VALUES ('other/export.zip', '2026-01-01T08:00:00+01:00', '2026-01-01T09:00:00+01:00', 'skipped', 3);";
    const std::string index = "CREATE INDEX health_samples_source ON health_samples(source);";
    const auto indexed = [](Library& library) {
        EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'health_samples_source' AND "
                                      "tbl_name = 'health_samples'",
                                      {}),
                  1);
    };
    const struct {
        ImportRun run;
        std::string change;
        std::function<void(Library&)> after;
    } cases[] = {
        {{"a sample beside the kept ones", true, false}, sample, {}},
        {{"an import recorded, samples kept", true, false}, history, {}},
        {{"an import recorded, samples replaced", true, true}, history, {}},
        {{"an index of the samples, samples kept", true, false}, index, indexed},
        {{"an index of the samples, samples replaced", true, true}, index, indexed},
    };
    for (const auto& c : cases) {
        const std::string asBefore = digestAfter(c.run, {otherWriter(c.change), {}, {}, c.after});
        EXPECT_EQ(digestAfter(c.run, {{}, lastStepBegins, otherWriter(c.change), c.after}), asBefore) << c.run.name;
    }
}

// The replaced table goes aside under a name that is free: one that another import's table set
// aside still holds meanwhile stays with it.
TEST(HealthImportOthersConcurrency, SetsTheReplacedTableAsideUnderAFreeName) {
    const ImportRun run{"re-import", true, true};
    const auto another = otherWriter("CREATE TABLE health_samples_replaced(id INTEGER PRIMARY KEY);");
    const auto onlyTheOther = [](Library& library) {
        EXPECT_EQ(tablesNamed(library, "health_samples_"), std::vector<std::string>{"health_samples_replaced"});
        AppleHealthImporter::removeLeftovers(library);
        EXPECT_EQ(tablesNamed(library, "health_samples_"), std::vector<std::string>{});
    };
    EXPECT_EQ(digestAfter(run, {{}, lastStepBegins, another, onlyTheOther}), digestAfter(run));
}

}  // namespace
}  // namespace zelt
