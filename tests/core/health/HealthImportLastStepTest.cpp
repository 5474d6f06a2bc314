// The import's last step, the one transaction that changes the library's health tables, is
// short however many samples it replaces: readers of the library wait while it writes the
// database, so it writes a few pages, not the samples.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/health/AppleHealthImporter.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/HealthTables.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

namespace fs = std::filesystem;

// The pages of `now` that differ from `before` or lie beyond its end.
std::int64_t changedPages(const std::string& before, const std::string& now, std::size_t pageSize) {
    std::int64_t changed = 0;
    for (std::size_t at = 0; at < now.size(); at += pageSize) {
        if (at >= before.size() || now.compare(at, pageSize, before, at, pageSize) != 0) ++changed;
    }
    return changed;
}

class HealthImportLastStep : public ::testing::Test {
protected:
    test::TempDir medical;
    Library library{LibraryPaths(medical.path()), false};
    Instant now = Instant(std::chrono::seconds(1'780'000'000));
    AppleHealthImporter importer{library, [this] { return now += std::chrono::milliseconds(600); }};

    // Imports `data` and gives the pages of the library's file that its last step and what
    // follows it wrote: those that changed after the step "Apple Health: saving…".
    std::int64_t pagesWrittenAtTheEnd(const test::HealthExport& data, bool full) {
        const fs::path zip = medical / "export.zip";
        data.write(zip);
        const fs::path file = library.paths().databasePath();
        std::optional<std::string> before;
        importer.run(zip, full, [&](const ProgressStep& step) {
            if (step.text == "Apple Health: saving…") before = readFile(file);
        });
        const std::optional<std::string> after = readFile(file);
        if (!before || !after) return -1;
        return changedPages(*before, *after, static_cast<std::size_t>(library.db().scalar("PRAGMA page_size", {})));
    }
};

// A re-import of every sample and a delta that adds most of them again: the last step puts the
// samples' new table in place of the old one, where copying the samples in held every reader
// for the whole copy (seconds for a large export).
TEST_F(HealthImportLastStep, WritesAFewPagesHoweverManySamplesItReplaces) {
    pagesWrittenAtTheEnd(test::glucoseSensorExport(60), true);
    const std::int64_t samplePages = library.db().scalar(
        "SELECT COUNT(*) FROM dbstat WHERE name IN (SELECT name FROM sqlite_master WHERE tbl_name = 'health_samples')",
        {});
    ASSERT_GT(samplePages, 1000);
    const auto indexesOfTheSamples = [&] {
        std::vector<std::string> names;
        for (const Row& row : library.db().query(
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'health_samples' ORDER BY name", {}))
            names.push_back(row.string("name").value_or(""));
        return names;
    };
    const std::vector<std::string> indexes = indexesOfTheSamples();

    const struct {
        const char* name;
        bool full;
        const char* before;
    } cases[] = {
        {"re-import", true, ""},
        // The history's export moved back, so that the next export is read from March on, and the
        // samples of those days gone, so that it adds them again.
        {"large delta", false,
         "UPDATE health_imports SET export_date = '2026-04-01T08:00:00+02:00';"
         "DELETE FROM health_samples WHERE start_at >= '2026-03-10';"},
    };
    for (const auto& c : cases) {
        library.db().execute(c.before);
        test::HealthExport data = test::glucoseSensorExport(60);
        data.exportDate = "2026-07-01 08:00:00 +0200";
        const std::int64_t written = pagesWrittenAtTheEnd(data, c.full);
        EXPECT_GE(written, 1) << c.name;
        EXPECT_LT(written, samplePages / 10)
            << c.name << ": the samples and their indexes fill " << samplePages << " pages";
        EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM health_samples", {}), 60 * 288 + 60) << c.name;
        EXPECT_EQ(library.db().scalar("SELECT mode = ? FROM health_imports ORDER BY id DESC LIMIT 1",
                                      {std::string(c.full ? "full" : "delta")}),
                  1)
            << c.name;
        // The new table carries the old one's indexes under their names, and they are whole: the
        // swap renames them in the schema itself.
        EXPECT_EQ(indexesOfTheSamples(), indexes) << c.name;
        const std::vector<Row> check = library.db().query("PRAGMA integrity_check", {});
        ASSERT_EQ(check.size(), 1u) << c.name;
        EXPECT_EQ(check.front().string("integrity_check"), "ok") << c.name;
    }
}

}  // namespace
}  // namespace zelt
