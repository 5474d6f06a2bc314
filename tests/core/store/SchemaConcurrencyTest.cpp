// A writing open migrates the schema while the app's read-only connection may be reading (the
// health import opens a writing library of its own); run under ThreadSanitizer by
// scripts/test-tsan.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/Schema.hpp"
#include "tests/support/TempDir.hpp"

using zelt::Database;
namespace Schema = zelt::Schema;

// The migration drops the views and makes them anew; a reader on another connection must never
// find one missing in between. Each round marks the schema as an older version's, as an update of
// Zelt finds it, so that the writer's open migrates it; the reader meets each migration while it
// reads. The writer waits for a finished read between two migrations, as the program
// never migrates twice in a row, so that no single read sees more schema changes than SQLite
// re-prepares for, however slow either thread runs.
TEST(SchemaConcurrency, AReaderNeverSeesTheViewsMissingWhileAnotherConnectionMigrates) {
    zelt::test::TempDir dir;
    const auto path = dir / "health.sqlite";
    {
        Database first(path, false);
        Schema::migrate(first);
    }
    Database reader(path, true);

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::string failure;  // written by the reader before its last count
    std::thread reading([&] {
        while (!done) {
            try {
                reader.scalar("SELECT COUNT(*) FROM measurements", {});
                reader.scalar("SELECT COUNT(*) FROM timeline", {});
            } catch (const zelt::DatabaseError& error) {
                failure = error.what();
                done = true;
            }
            reads.fetch_add(1);
            reads.notify_all();
        }
    });
    int notMigrated = 0;  // the writer's own
    {
        Database writer(path, false);
        for (int round = 0; round < 20 && !done; ++round) {
            const int seen = reads.load();
            reads.wait(seen);  // one more read has finished since the last migration
            if (done) break;
            writer.execute("PRAGMA user_version = " + std::to_string(Schema::version - 1) + ";");
            Schema::migrate(writer);
            if (writer.scalar("PRAGMA user_version", {}) != Schema::version) ++notMigrated;
        }
    }
    done = true;
    reading.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(notMigrated, 0);
}
