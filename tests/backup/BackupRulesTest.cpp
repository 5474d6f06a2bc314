/*
 * Checks the rules and texts behind the backup window and its controller: when a password is
 * accepted, the proposed file name, the summary, the buttons, the result lines and the byte
 * counts. No backup runs here; the functions get hand-made manifests and reports, with counts
 * large enough to show which numbers are grouped. Groups are separated by U+202F, a narrow
 * no-break space, written as an escape because it looks like an ordinary space.
 */
#include <gtest/gtest.h>

#include "ZeltCore/backup/BackupManifest.hpp"
#include "ZeltCore/backup/BackupReport.hpp"
#include "ZeltCore/util/Calendar.hpp"
#include "Zeltara/Backup/BackupRules.hpp"
#include "Zeltara/Model/BackupTexts.hpp"
#include "Zeltara/Model/ByteCount.hpp"

namespace zeltara::backup {
namespace {

// The total is set apart from the files, which claim one byte each. The summary's "1.2 MB" for
// 1234 files therefore comes from totalBytes and not from adding up the list.
zelt::Backup::Manifest manifestOf(std::size_t files, bool encrypted) {
    zelt::Backup::Manifest manifest;
    manifest.documents = 12345;
    manifest.pages = 67890;
    manifest.healthSamples = 1234567;
    manifest.encrypted = encrypted;
    manifest.totalBytes = 1'200'000;
    for (std::size_t i = 0; i < files; ++i) manifest.files.push_back({"f" + std::to_string(i), 1, "x"});
    return manifest;
}

TEST(BackupPasswordRules, CountUserPerceivedCharactersAndAskForTheSameTwice) {
    const std::string accented = "e\u0301";  // one character of two code points
    std::string eightAccented;
    for (int i = 0; i < 8; ++i) eightAccented += accented;
    struct Case {
        const char* name;
        bool encrypt;
        std::string password, confirm;
        bool ok;
    };
    // Eight accented letters are 24 bytes and 16 code points but count as 8. Cutting the first 3
    // bytes removes one whole letter and leaves 7, which is too few. Seven emoji are 28 bytes and
    // fail as well, so neither bytes nor code points decide.
    const std::vector<Case> cases{
        {"seven matching characters", true, "1234567", "1234567", false},
        {"eight matching characters", true, "12345678", "12345678", true},
        {"eight that differ", true, "12345678", "12345679", false},
        {"eight accented letters of sixteen code points", true, eightAccented, eightAccented, true},
        {"seven accented letters, fourteen code points", true, eightAccented.substr(accented.size()),
         eightAccented.substr(accented.size()), false},
        {"seven emoji of four bytes each", true, "😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀", false},
        {"no encryption, fields ignored", false, "short", "other", true},
    };
    for (const Case& c : cases) EXPECT_EQ(passwordsOK(c.encrypt, c.password, c.confirm), c.ok) << c.name;

    // An empty field on either side is no difference, so a half-filled form does not count as a
    // mismatch.
    EXPECT_FALSE(passwordsDiffer("", "something"));
    EXPECT_FALSE(passwordsDiffer("something", ""));
    EXPECT_FALSE(passwordsDiffer("same", "same"));
    EXPECT_TRUE(passwordsDiffer("one", "two"));
}

TEST(BackupWindowTexts, SummaryNameAndButtons) {
    // In a zone ahead of UTC this moment is still 19 November in UTC, so the name has to use the
    // local day.
    const zelt::Date day = *zelt::calendar::localMidnight(2026, 11, 20);
    EXPECT_EQ(proposedFileName(day), "Zelt Backup 2026-11-20.zeltbackup");

    const Summary plain = summaryOf(manifestOf(1234, false));
    // Documents and pages are never grouped; samples and files are.
    EXPECT_EQ(plain.counts,
              "12345 documents · 67890 pages · 1\u202F234\u202F567 Apple Health samples · 1\u202F234 files · 1.2 MB");
    // What the files are, not what the options allowed.
    EXPECT_EQ(plain.contents, "not encrypted");
    zelt::Backup::Manifest held = manifestOf(0, true);
    held.includesImaging = held.includesHealthExport = false;
    // The paths alone must reveal the contents, as both flags say no: DICOMDIR gives imaging,
    // export.zip the Apple Health export, and the file under Zelt.app the program.
    held.files = {{"CT 2024/DICOMDIR", 1, "a"}, {"Phone/export.zip", 1, "b"}, {"Zelt.app/bin/Zeltara", 1, "c"}};
    EXPECT_EQ(summaryOf(held).contents, "imaging · Apple Health export · Zelt program · encrypted");
    EXPECT_TRUE(plain.heading.starts_with("Backup of ")) << plain.heading;

    EXPECT_EQ(restoreButtonTitle(true), "Restore Missing Files");
    EXPECT_EQ(restoreButtonTitle(false), "Choose Folder & Restore…");

    const zelt::Backup::Manifest encrypted = manifestOf(1, true);
    const zelt::Backup::Manifest open = manifestOf(1, false);
    // Null means that no backup is open, and then the flag alone decides. An opened encrypted
    // manifest asks for the password even when the flag is false.
    EXPECT_TRUE(needsPassword(true, nullptr));
    EXPECT_FALSE(needsPassword(false, nullptr));
    EXPECT_TRUE(needsPassword(false, &encrypted)) << "a reopened window knows from the opened backup";
    EXPECT_FALSE(needsPassword(false, &open));
}

TEST(BackupControllerTexts, ResultAndVerifyLines) {
    EXPECT_EQ(BackupTexts::backedUp(manifestOf(1234, false), 1'234'567),
              "Backed up 1\u202F234 files — 12345 documents, 67890 pages, 1\u202F234\u202F567 Apple Health samples — "
              "1.2 MB.");
    EXPECT_TRUE(BackupTexts::backedUp(manifestOf(3, true), 0).ends_with(", encrypted."));

    zelt::Backup::Report report;
    report.verifiedFiles = 1234;
    EXPECT_EQ(BackupTexts::verified(manifestOf(1234, false), report), "All 1\u202F234 files match their checksums");
    // The verified count stays at 1234, so it is the failure list being non-empty that selects
    // this line. It counts all 7 failures but names the first five.
    report.failedFiles = {"a", "b", "c", "d", "e", "f", "g"};
    EXPECT_EQ(BackupTexts::verified(manifestOf(1234, false), report), "7 of 1\u202F234 files don't match: a, b, c, d, e");
}

// Units step by 1000: 1,500,000 bytes give 1.5 MB, where steps of 1024 would give 1.4. Below 1000
// the plain number is shown without a decimal.
TEST(BackupControllerTexts, ByteCountsInDecimalUnits) {
    EXPECT_EQ(byteCount(0), "0 bytes");
    EXPECT_EQ(byteCount(999), "999 bytes");
    EXPECT_EQ(byteCount(1'500'000), "1.5 MB");
    EXPECT_EQ(byteCount(2'000'000'000), "2.0 GB");
}

}  // namespace
}  // namespace zeltara::backup
