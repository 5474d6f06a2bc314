#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibraryLock.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt {
namespace {

// A job's copy of a library keeps the whole session open after its owner let go of it (the
// user opened another folder), and the screens' library reads only.
TEST(LibrarySession, ACopyOfALibraryKeepsTheSessionOpen) {
    test::TempDir dir;
    test::put(dir / "a.txt", "alpha");
    std::shared_ptr<LibrarySession> session = LibrarySession::open(LibraryPaths(dir.path()));
    ASSERT_NE(&session->reader(), &session->writer());
    EXPECT_THROW(session->reader().db().run("DELETE FROM documents", {}), DatabaseError);

    const std::shared_ptr<Library> writer = session->writerRef();
    const std::shared_ptr<Library> reader = session->readerRef();
    session.reset();
    EXPECT_EQ(writer->scan().added, 1);
    EXPECT_EQ(reader->db().scalar("SELECT COUNT(*) FROM documents", {}), 1);
}

// Once the session says it has ended, it has let go of the library's lock, also where its last
// holder let go of it on another thread just then: whoever waits for the library to be free of
// it (a damaged database's set-aside) does not find it still holding the lock as it closes.
// Shared between the threads: the session's pointer, moved to the thread that lets go of it, and
// the weak pointer to its end, which this thread watches.
TEST(LibrarySession, ItHasLetGoOfTheLockOnceItHasEnded) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::shared_ptr<LibrarySession> session = LibrarySession::open(paths);
        const std::weak_ptr<const void> ended = session->ended();
        std::thread lastHolder([held = std::move(session)]() mutable { held.reset(); });
        while (!ended.expired()) std::this_thread::yield();
        std::optional<LibraryLock> lock = LibraryLock::open(paths);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->tryAlone());
        lastHolder.join();
    }
}

// The moment the session says it has ended, it has let go of the library's lock already: what it
// tells as it ends finds its end expired and the lock free to be held alone by another holder.
TEST(LibrarySession, WhenItTellsItHasEndedTheLockIsFree) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    std::shared_ptr<LibrarySession> session = LibrarySession::open(paths);
    const std::weak_ptr<const void> ended = session->ended();
    const std::weak_ptr<LibrarySession> itself = session;
    struct Told {
        bool ended = false;
        bool sessionGone = false;
        bool lockFree = false;
    };
    std::optional<Told> told;
    session->whenEnded([&] {
        std::optional<LibraryLock> other = LibraryLock::open(paths);
        told = Told{ended.expired(), itself.expired(), other && other->tryAlone()};
    });
    session.reset();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->ended);
    EXPECT_TRUE(told->sessionGone);
    EXPECT_TRUE(told->lockFree);
}

// Every file below `folder` with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> filesBelow(
    const std::filesystem::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// A run that only reads (an unattended command beside a running Zelt, which holds the lock, or
// a library on a drive where no lock can be held) opens the library as it is and writes nothing
// to it: not the database (no migration either), no record, no folder. Where there is no
// database yet, or a damaged one, it fails with the database's error in words.
TEST(LibrarySession, AReadOnlySessionWritesNothing) {
    test::TempDir dir;
    const LibraryPaths paths(dir.path());
    test::put(dir / "a.txt", "alpha");
    LibrarySession::open(paths)->writer().scan();
    test::put(dir / "b.txt", "beta");
    const std::shared_ptr<LibrarySession> runningZelt = LibrarySession::open(paths);
    const auto before = filesBelow(dir.path());

    std::optional<LibraryLock> lock = LibraryLock::open(paths);
    ASSERT_TRUE(lock);
    ASSERT_FALSE(lock->tryAlone());
    std::shared_ptr<LibrarySession> session = LibrarySession::openToRead(paths, std::move(lock));
    EXPECT_TRUE(session->readOnly());
    EXPECT_EQ(session->reader().db().scalar("SELECT COUNT(*) FROM documents", {}), 1);
    EXPECT_THROW(session->writer().db().run("DELETE FROM documents", {}), DatabaseError);
    session.reset();
    EXPECT_EQ(filesBelow(dir.path()), before);

    test::TempDir fresh;
    const LibraryPaths freshPaths(fresh.path());
    test::put(fresh / "a.txt", "alpha");
    EXPECT_THROW(LibrarySession::openToRead(freshPaths, std::nullopt), DatabaseError);
    EXPECT_EQ(filesBelow(fresh.path()).size(), 1u);
    test::put(fresh / "Zelt/Data/health.sqlite", std::string(4096, 'Z') + "not a database");
    try {
        LibrarySession::openToRead(freshPaths, std::nullopt);
        ADD_FAILURE() << "a damaged database opened";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.inWords(), "The library's database is damaged or not a database.");
    }
}

}  // namespace
}  // namespace zelt
