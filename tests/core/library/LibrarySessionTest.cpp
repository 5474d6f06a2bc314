#include <gtest/gtest.h>

#include <memory>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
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

}  // namespace
}  // namespace zelt
