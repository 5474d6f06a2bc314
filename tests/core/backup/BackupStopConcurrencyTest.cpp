// A backup's Stop is asked for on one thread while the backup copies the database on another.

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/RecordFixture.hpp"

using namespace zelt;
namespace fs = std::filesystem;

namespace {

// Whether a backup's staging folder in `folder` holds the database's copy (begun or done).
bool copyBegun(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(".zelt-backup-") && fs::exists(it->path() / "health.sqlite"))
            return true;
    return false;
}

}  // namespace

// The Stop interrupts the copy of the database (the copy is not waited for), the backup ends
// as stopped with nothing staged left and no file, and the library's connection, which the
// copy ran on, reads as before.
TEST(BackupStopConcurrency, AStopDuringTheDatabaseCopyEndsItAndTheLibraryStillReads) {
    test::TestLibrary t;
    t.file("Labs/a.pdf", "%PDF a");
    // Some megabytes, so that the copy is still at work when the Stop comes.
    t.db().execute("CREATE TABLE padding(x)");
    t.db().transaction([&] {
        for (int i = 0; i < 4000; ++i) t.db().run("INSERT INTO padding VALUES (randomblob(4096))", {});
    });
    const fs::path dataDir = t.library().paths().dataDir();
    test::TempDir out;
    std::stop_source stop;
    std::jthread stopper([&](const std::stop_token& ended) {
        while (!ended.stop_requested() && !copyBegun(dataDir)) std::this_thread::yield();
        stop.request_stop();
    });
    EXPECT_THROW(Backup::create(t.library(), out / "b.zeltbackup", {}, {}, stop.get_token()), Cancelled);
    stopper.request_stop();
    stopper.join();

    EXPECT_FALSE(copyBegun(dataDir)) << "the database's copy was left behind";
    EXPECT_TRUE(fs::is_empty(out.path()));
    // Long enough for the connection to look whether it is interrupted.
    EXPECT_EQ(t.db().scalar("SELECT SUM(length(x)) FROM padding", {}), 4000 * 4096);
}
