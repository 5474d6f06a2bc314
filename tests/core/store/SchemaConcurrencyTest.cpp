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
// find one missing in between.
TEST(SchemaConcurrency, AReaderNeverSeesTheViewsMissingWhileAnotherConnectionMigrates) {
    zelt::test::TempDir dir;
    const auto path = dir / "health.sqlite";
    {
        Database first(path, false);
        Schema::migrate(first);
    }
    Database reader(path, true);

    std::atomic<bool> done{false};
    std::string failure;
    std::thread reading([&] {
        while (!done && failure.empty()) {
            try {
                reader.scalar("SELECT COUNT(*) FROM measurements", {});
                reader.scalar("SELECT COUNT(*) FROM timeline", {});
            } catch (const zelt::DatabaseError& error) {
                failure = error.what();
            }
        }
    });
    {
        Database writer(path, false);
        for (int round = 0; round < 100; ++round) Schema::migrate(writer);
    }
    done = true;
    reading.join();
    EXPECT_EQ(failure, "");
}
