#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <string>

#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/app/ZeltaraRun.hpp"
#include "tests/support/MedicalFolder.hpp"
#include "tests/support/StrictPermissions.hpp"
#include "tests/support/TempDir.hpp"

namespace zeltara::test {
namespace {

namespace fs = std::filesystem;

// A lab report named in Latin-1 (as an old Windows zip unpacks) and a folder the run cannot
// list (another user's) beside the documents, and one inside a radiology disc: the summary
// cannot hold what the scan passed over, so the run names each on standard error, shown with a
// replacement character, and ends with 3 (made, but incomplete); the log file names them too.
TEST(PassedOverSummaryCommand, WhatTheScanPassedOverIsNamedAndTheRunEndsWith3) {
    const zelt::test::StrictCommand strict = zelt::test::strictPermissionsCommand();
    if (!strict.available) GTEST_SKIP() << "no way to run the program without reading past modes";
    QStringList through;
    for (const std::string& word : strict.prefix) through << QString::fromStdString(word);
    zelt::test::TempDir dir;
    const fs::path root = dir / "Medical";
    zelt::test::put(root / "Labs/2026-10-01 Blood count.txt", "Blood count\nHaemoglobin 138 g/L\n");
    zelt::test::put(root / "Befund_M\xfcller.pdf", "%PDF-1.4\n");
    zelt::test::put(root / "Private/Letter.txt", "A letter\n");
    zelt::test::put(root / "MR/DICOMDIR", "");
    zelt::test::put(root / "MR/Private/knee.png", "");
    const zelt::test::ModeForScope closed(root / "Private", fs::perms::none);
    const zelt::test::ModeForScope closedInDisc(root / "MR/Private", fs::perms::none);

    const Ran ran = runZeltara(root, dir / "home", {"-now", "2026-11-20", "-exportSummary", qtext(dir / "Summary.pdf")},
                               through);
    EXPECT_EQ(ran.status, 3) << ran.errors;
    EXPECT_TRUE(fs::is_regular_file(dir / "Summary.pdf"));
    const std::string named =
        "The visit summary was made, but is incomplete. It lacks what Zelt's scan of the Medical folder passed over:\n"
        "Befund_M\uFFFDller.pdf: the name is not valid UTF-8; rename it so that it can be scanned\n"
        "Private: the folder cannot be listed: Permission denied\n"
        "MR/Private: the folder cannot be listed: Permission denied\n";
    EXPECT_NE(ran.errors.find(named), std::string::npos) << ran.errors;

    const std::string log = zelt::readFile(dir / "home/config/Zelt/zelt.log").value_or("");
    for (const char* line : {"Scan: passed over Befund_M\uFFFDller.pdf: the name is not valid UTF-8",
                             "Scan: passed over Private: the folder cannot be listed: Permission denied",
                             "Scan: passed over MR/Private: the folder cannot be listed: Permission denied"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
}  // namespace zeltara::test
