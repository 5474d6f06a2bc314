#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/LibraryPaths.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/ProgramEnvironment.hpp"
#include "tests/app/CommandLibraries.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// The sample library after the user retitled its October results, whose record was then cut
// short (a failed sync, a disk error). The summary command, run as a script runs it (nothing in
// its environment but HOME, PATH and Zelt_ROOT), makes the record anew with the title the index
// held; standard error names the file, that its record could not be read and where the old one
// is kept, and the run ends with 3 (made, but incomplete); the log file names it too.
TEST(DamagedRecordSummaryCommand, ARecordCutShortIsNamedAndTheRunEndsWith3) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const fs::path root = copyOfTheSampleLibrary(dir, "cut");
    const zelt::LibraryPaths paths(root);
    const std::string path = "Labs/2026-10 Výsledky MEDILAB.pdf";
    std::string id;
    {
        zelt::Library library(paths, false);
        const auto rows = library.db().query("SELECT id FROM documents WHERE path = ?", {path});
        ASSERT_EQ(rows.size(), 1U);
        id = rows.front().string("id").value_or("");
        library.updateUserEdits(id, [](zelt::UserEdits& edits) { edits.title = "Yearly results, October 2026"; });
        const std::string bytes = zelt::readFile(library.recordPath(id)).value_or("");
        zelt::writeFileAtomically(library.recordPath(id), bytes.substr(0, bytes.size() / 2));
    }

    const fs::path home = dir / "home";
    fs::create_directories(home);
    const QStringList onlyThese{"env",
                                "-i",
                                "HOME=" + qtext(home),
                                "PATH=" + QString::fromLocal8Bit(std::getenv("PATH")),
                                "Zelt_ROOT=" + qtext(root),
                                // The sanitized build's own: its leak checker's suppressions.
                                "LSAN_OPTIONS=" + leakOptions(home)};
    const Ran ran =
        runZeltara(root, home, {"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")}, onlyThese);
    EXPECT_EQ(ran.status, 3) << ran.errors;
    EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
    const std::string entry = path +
                              ": its record could not be read and was made anew with the edits the index held; the "
                              "old one is kept as Zelt/Data/records/" +
                              id + "/record.json.damaged";
    EXPECT_NE(ran.errors.find("The visit summary was made, but is incomplete. It lacks what Zelt's scan of the "
                              "Medical folder passed over:\n" +
                              entry + "\n"),
              std::string::npos)
        << ran.errors;
    const std::string log = zelt::readFile(home / ".config/Zelt/zelt.log").value_or("");
    EXPECT_NE(log.find("Scan: " + entry), std::string::npos) << log;

    EXPECT_TRUE(fs::exists(paths.recordDir(id) / "record.json.damaged"));
    const std::optional<zelt::RecordFile> made = zelt::Library(paths, true).loadRecord(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->user.title, "Yearly results, October 2026");
#endif
}

}  // namespace
}  // namespace zeltara::test
