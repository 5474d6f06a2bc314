#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/platform/PDFDocument.hpp"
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

#ifdef ZELT_SAMPLE_LIBRARY
constexpr const char* octoberResults = "Labs/2026-10 Výsledky MEDILAB.pdf";

// A copy of the sample library in `dir` / `name` after the user retitled its October results,
// whose record was then cut short (a failed sync, a disk error) where `cut`. The document's id,
// and its record as it was.
struct Retitled {
    fs::path root;
    std::string id;
    zelt::RecordFile record;
};
Retitled retitledCopy(const zelt::test::TempDir& dir, const std::string& name, bool cut) {
    Retitled copy{copyOfTheSampleLibrary(dir, name), {}, {}};
    zelt::Library library(zelt::LibraryPaths(copy.root), false);
    const auto rows = library.db().query("SELECT id FROM documents WHERE path = ?", {std::string(octoberResults)});
    if (rows.size() != 1) return copy;
    copy.id = rows.front().string("id").value_or("");
    library.updateUserEdits(copy.id, [](zelt::UserEdits& edits) { edits.title = "Yearly results, October 2026"; });
    copy.record = library.loadRecord(copy.id).value_or(zelt::RecordFile{});
    if (cut) {
        const std::string bytes = zelt::readFile(library.recordPath(copy.id)).value_or("");
        zelt::writeFileAtomically(library.recordPath(copy.id), bytes.substr(0, bytes.size() / 2));
    }
    return copy;
}

// The text of the summary's one page; none when the file is not a one-page PDF.
std::optional<std::string> onePage(const fs::path& pdf) {
    const auto document = zelt::PDFDocument::open(pdf);
    if (!document || document->pageCount() != 1) return std::nullopt;
    return document->text(0).value_or("");
}
#endif

// The sample library after the user retitled its October results, which were processed, and
// whose record was then cut short. The summary command, run as a script runs it (nothing in its
// environment but HOME, PATH and Zelt_ROOT), makes the record anew as it was: processed, with its
// processed date and model and the title the index held, so the page is the one the library
// gives with its record whole, and nothing is sent to be processed again. Standard error names
// the file, that its record could not be read and where the old one is kept, without saying the
// page lacks it, and the run ends with 3; the log file names it too.
TEST(DamagedRecordSummaryCommand, ARecordCutShortIsNamedAndTheRunEndsWith3) {
#ifndef ZELT_SAMPLE_LIBRARY
    GTEST_SKIP() << "built without the sample library";
#else
    zelt::test::TempDir dir;
    const Retitled whole = retitledCopy(dir, "whole", false);
    const Retitled cut = retitledCopy(dir, "cut", true);
    ASSERT_FALSE(cut.id.empty());
    ASSERT_EQ(cut.record.status, zelt::DocumentStatus::processed);
    ASSERT_TRUE(cut.record.processing);
    const fs::path root = cut.root;
    const zelt::LibraryPaths paths(root);
    const std::string& id = cut.id;

    const auto run = [&](const fs::path& library, const fs::path& pdf) {
        const fs::path home = library.parent_path() / "home";
        fs::create_directories(home);
        const QStringList onlyThese{"env", "-i", "HOME=" + qtext(home),
                                    "PATH=" + QString::fromLocal8Bit(std::getenv("PATH")),
                                    "Zelt_ROOT=" + qtext(library),
                                    // The sanitized build's own: its leak checker's suppressions.
                                    "LSAN_OPTIONS=" + leakOptions(home)};
        return runZeltara(library, home, {"-now", "2026-11-20", "-exportSummary", qtext(pdf)}, onlyThese);
    };
    const Ran ranWhole = run(whole.root, dir / "Whole.pdf");
    ASSERT_EQ(ranWhole.status, 0) << ranWhole.errors;
    const Ran ran = run(root, dir / "Summary.pdf");
    EXPECT_EQ(ran.status, 3) << ran.errors;
    ASSERT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
    EXPECT_EQ(onePage(dir / "Summary.pdf"), onePage(dir / "Whole.pdf"));
    const std::string entry = std::string(octoberResults) +
                              ": its record could not be read and was made anew with the edits the index held; the "
                              "old one is kept as Zelt/Data/records/" +
                              id + "/record.json.damaged";
    EXPECT_NE(ran.errors.find("The visit summary was made. Zelt's scan of the Medical folder could not read these "
                              "records and made them anew from the index and the documents' own files:\n" +
                              entry + "\n"),
              std::string::npos)
        << ran.errors;
    EXPECT_EQ(ran.errors.find("lacks"), std::string::npos) << ran.errors;
    const std::string log = zelt::readFile(root.parent_path() / "home/.config/Zelt/zelt.log").value_or("");
    EXPECT_NE(log.find("Scan: " + entry), std::string::npos) << log;

    EXPECT_TRUE(fs::exists(paths.recordDir(id) / "record.json.damaged"));
    zelt::Library library(paths, true);
    const std::optional<zelt::RecordFile> made = library.loadRecord(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->user.title, "Yearly results, October 2026");
    EXPECT_EQ(made->status, zelt::DocumentStatus::processed);
    ASSERT_TRUE(made->processing);
    EXPECT_EQ(made->processing->processedAt, cut.record.processing->processedAt);
    EXPECT_EQ(made->processing->ocrModel, cut.record.processing->ocrModel);
    EXPECT_EQ(made->addedAt, cut.record.addedAt);
    EXPECT_EQ(made->pageCount, cut.record.pageCount);
    EXPECT_EQ(library.db().scalar("SELECT COUNT(*) FROM documents WHERE id = ? AND status = 'processed'", {id}), 1);
#endif
}

}  // namespace
}  // namespace zeltara::test
