/*
 * Checks the package a user shares: a zip with the summary, a list of contents and the chosen
 * documents. The first cases cover the pure text functions, which settle names, messages and the
 * wording of the list; the later ones write real archives in a temporary folder and read them
 * back. A document that is missing, lies outside the folder or is no regular file is left out with
 * a reason, and the same reason reaches the caller and the list. An error while writing raises
 * ZipError instead, and the file at the destination stays as it was.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/platform/ZipWriter.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "Zeltara/VisitSummary/SharePackage.hpp"
#include "tests/support/NamedPipe.hpp"

namespace zeltara::visitsummary {
namespace {

namespace fs = std::filesystem;

// The first document keeps its name and later ones count from 2, in the order given.
TEST(SharePackageNames, RepeatedFileNamesAreNumberedBeforeTheExtension) {
    EXPECT_EQ(packageNames({"scan.pdf", "scan.pdf", "scan.pdf", "other.pdf"}),
              (std::vector<std::string>{"scan.pdf", "scan (2).pdf", "scan (3).pdf", "other.pdf"}));
    EXPECT_EQ(packageNames({"notes", "notes"}), (std::vector<std::string>{"notes", "notes (2)."}));
    // Only a whole earlier name counts, and a stored name cannot reach outside the folder.
    EXPECT_EQ(packageNames({"myscan.pdf", "scan.pdf"}), (std::vector<std::string>{"myscan.pdf", "scan.pdf"}));
    // Only the last part of a path is used, so the first two both become evil.pdf and the second
    // gets a number. Nothing usable remains of "..", which is replaced by "document".
    EXPECT_EQ(packageNames({"../../evil.pdf", "a/evil.pdf", ".."}),
              (std::vector<std::string>{"evil.pdf", "evil (2).pdf", "document"}));
}

TEST(SharePackageTexts, NamesCountsMessagesAndContents) {
    EXPECT_EQ(proposedPdfName("2026-12-10"), "Health summary 2026-12-10.pdf");
    EXPECT_EQ(proposedPackageName("2026-12-10"), "Health summary 2026-12-10.zip");
    // The noun agrees with the total, not with the number chosen, whereas the saved message below
    // agrees with the number packed.
    EXPECT_EQ(shareCountText(2, 5), "2 of 5 documents");
    EXPECT_EQ(shareCountText(1, 1), "1 of 1 document");
    EXPECT_EQ(packageSavedMessage("p.zip", 3), "Saved p.zip (summary + 3 documents)");
    EXPECT_EQ(packageSavedMessage("p.zip", 1), "Saved p.zip (summary + 1 document)");
    EXPECT_EQ(packageSavedMessage("p.zip", 0), "Saved p.zip (summary + 0 documents)");
    // The fields are id, title, file name, path within the Medical folder and date. The left-out
    // message shows title and path; the list of contents shows file name, title and date.
    const ShareDocument gone{"3", "Letter", "b.pdf", "Letters/b.pdf", std::nullopt};
    const ShareDocument pipe{"4", "Scan", "c.pdf", "Labs/c.pdf", "2025-03"};
    EXPECT_EQ(packageSavedMessage("p.zip", 1, {{gone, "it is no longer there"}}),
              "Saved p.zip (summary + 1 document). 1 chosen document was left out: Letter (Letters/b.pdf: it is no "
              "longer there).");
    const std::vector<LeftOutDocument> two{{gone, "it is no longer there"}, {pipe, "a named pipe, not a file"}};
    EXPECT_EQ(packageSavedMessage("p.zip", 0, two),
              "Saved p.zip (summary + 0 documents). 2 chosen documents were left out: Letter (Letters/b.pdf: it is no "
              "longer there); Scan (Labs/c.pdf: a named pipe, not a file).");
    // The log line has paths and reasons but leaves out the titles.
    EXPECT_EQ(leftOutLogText(two), "Letters/b.pdf: it is no longer there; Labs/c.pdf: a named pipe, not a file");
    // Each document comes paired with its name inside the package, which may be a numbered one and
    // differ from its own file name.
    EXPECT_EQ(contentsText("2026-12-10", {{"scan.pdf", {"1", "Lab report", "scan.pdf", "x", "2026-01-02"}},
                                          {"b.pdf", {"2", "Letter", "b.pdf", "y", std::nullopt}}}),
              "Health summary prepared 2026-12-10 with Zelt (Zeltara).\n\n"
              "Health summary.pdf \u2014 one-page overview compiled automatically from the documents below (machine "
              "OCR and extraction; please verify against the originals).\n\n"
              "Source documents:\n"
              "- scan.pdf \u2014 Lab report (2026-01-02)\n"
              "- b.pdf \u2014 Letter (undated)");
    // Without documents the text ends right after the heading "Source documents:". Cutting off
    // that length leaves just the two lists to compare.
    EXPECT_EQ(contentsText("2026-12-10", {{"scan.pdf", {"1", "Lab report", "scan.pdf", "x", "2026-01-02"}}}, two)
                  .substr(contentsText("2026-12-10", {}).size()),
              "\n- scan.pdf \u2014 Lab report (2026-01-02)\n\n"
              "Chosen but not included:\n"
              "- b.pdf \u2014 Letter (undated): it is no longer there\n"
              "- c.pdf \u2014 Scan (2025-03): a named pipe, not a file");
}

TEST(SharePackageTexts, CitedDocumentsAreTheRowsNewestFirst) {
    std::vector<zelt::DocRow> rows(3);
    rows[0].id = "a";
    rows[0].docDate = "2024-01-01";
    rows[1].id = "b";
    rows[2].id = "c";
    // A date may stop at the month. It still sorts ahead of 2024-01-01, as its year is later.
    rows[2].docDate = "2025-05";
    // The order of the identifiers differs from the expected result, so the order comes from the
    // dates in the rows.
    const auto cited = citedDocuments({"b", "gone", "a", "c"}, rows);
    ASSERT_EQ(cited.size(), 3u) << "an identifier without a row is not offered";
    EXPECT_EQ(cited[0].id, "c");
    EXPECT_EQ(cited[1].id, "a");
    EXPECT_EQ(cited[2].id, "b") << "undated last";
}

// Sets up a fresh Medical folder for each case, with a file beside it that no package may contain.
// The temporary folder and all it holds are deleted with the fixture.
class SharePackageWrite : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    fs::path root() const { return fs::path(folder_.path().toStdString()); }
    fs::path medical() const { return root() / "Medical"; }

    void SetUp() override {
        fs::create_directories(medical() / "Labs");
        fs::create_directories(medical() / "Letters");
        // Two files with the same name but different bytes: the content shows which of them got
        // the numbered name.
        zelt::writeFileAtomically(medical() / "Labs/scan.pdf", "lab bytes");
        zelt::writeFileAtomically(medical() / "Letters/scan.pdf", "letter bytes");
        zelt::writeFileAtomically(root() / "secret.txt", "outside the Medical folder");
    }

    // Two documents that exist, one whose file is missing and one whose path climbs out of the
    // Medical folder. Cases refer to the last two by position, so the order matters.
    std::vector<ShareDocument> documents() const {
        return {{"1", "Lab", "scan.pdf", "Labs/scan.pdf", "2026-02-01"},
                {"2", "Letter", "scan.pdf", "Letters/scan.pdf", "2026-01-01"},
                {"3", "Gone", "gone.pdf", "Labs/gone.pdf", std::nullopt},
                {"4", "Escape", "secret.txt", "../secret.txt", std::nullopt}};
    }
};

TEST_F(SharePackageWrite, HoldsTheSummaryTheContentsAndThePresentDocuments) {
    const fs::path destination = root() / "package.zip";
    zelt::writeFileAtomically(destination, "an older file the user chose to replace");
    std::vector<LeftOutDocument> leftOut;
    // The result counts the documents packed, here 2 of the 4 chosen.
    EXPECT_EQ(writeSharePackage(destination, "2026-12-10", "%PDF bytes", documents(), medical(), &leftOut), 2);
    // What was left out is listed in the order in which it was chosen.
    EXPECT_EQ(leftOut, (std::vector<LeftOutDocument>{{documents()[2], "it is no longer there"},
                                                     {documents()[3], "its path leads outside the Medical folder"}}));

    zelt::ZipArchive zip(destination);
    std::vector<std::string> names;
    for (const auto& entry : zip.entries()) names.push_back(entry.name);
    // Sorted so that the order of writing plays no part. "scan (2).pdf" comes before "scan.pdf"
    // because a space sorts before a dot.
    std::sort(names.begin(), names.end());
    const std::string top = "Health summary 2026-12-10/";
    // The two folders are entries of their own, so two documents, the summary and the list make
    // six.
    EXPECT_EQ(names, (std::vector<std::string>{top, top + "Contents.txt", top + "Health summary.pdf",
                                               top + "Source documents/", top + "Source documents/scan (2).pdf",
                                               top + "Source documents/scan.pdf"}));
    EXPECT_EQ(zip.read(top + "Health summary.pdf", 100), "%PDF bytes");
    EXPECT_EQ(zip.read(top + "Source documents/scan (2).pdf", 100), "letter bytes");
    const std::string contents = zip.read(top + "Contents.txt", 10000);
    EXPECT_TRUE(contents.ends_with("- scan.pdf \u2014 Lab (2026-02-01)\n- scan (2).pdf \u2014 Letter (2026-01-01)\n\n"
                                   "Chosen but not included:\n"
                                   "- gone.pdf \u2014 Gone (undated): it is no longer there\n"
                                   "- secret.txt \u2014 Escape (undated): its path leads outside the Medical folder"))
        << contents;
    // The three are Medical, secret.txt and the package; a temporary file left over would be a
    // fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 3)
        << "nothing left beside the package";
}

TEST_F(SharePackageWrite, WithoutDocumentsTheFolderIsStillThere) {
    const fs::path destination = root() / "empty.zip";
    std::vector<LeftOutDocument> leftOut;
    // Without a Medical folder no path can be resolved, so all four documents are left out for the
    // same reason, and the package is still written.
    EXPECT_EQ(writeSharePackage(destination, "2026-12-10", "%PDF", documents(), std::nullopt, &leftOut), 0);
    ASSERT_EQ(leftOut.size(), documents().size());
    EXPECT_EQ(leftOut.front().reason, "no library is open");
    zelt::ZipArchive zip(destination);
    EXPECT_TRUE(zip.contains("Health summary 2026-12-10/Source documents/"));
    // The two folders, the summary and the list of contents.
    EXPECT_EQ(zip.entries().size(), 4u);
}

// What stands where a chosen document's file was is left out like a missing file, at once: the
// package neither waits on a pipe nor reads a device, nor fails because of them. Each is told,
// with what stands there, to the caller and in the package's contents.
TEST_F(SharePackageWrite, WhatIsNoRegularFileIsLeftOutAtOnce) {
    // Opening a named pipe to read blocks until something writes to it, so the kind of file has to
    // be found out before it is opened.
    const fs::path pipe = zelt::test::namedPipe(medical() / "Labs/pipe.pdf");
    fs::create_symlink("/dev/null", medical() / "Labs/device.pdf");
    // Links are followed to what they point at: this one counts as a pipe, while linked.pdf below
    // counts as the document behind it.
    fs::create_symlink(pipe, medical() / "Labs/to pipe.pdf");
    fs::create_directories(medical() / "Labs/folder.pdf");
    fs::create_symlink(medical() / "Labs/scan.pdf", medical() / "Labs/linked.pdf");
    std::vector<ShareDocument> chosen;
    // The name also serves as id and title, which makes the expected reasons and contents easy to
    // match up.
    for (const char* name : {"pipe.pdf", "device.pdf", "to pipe.pdf", "folder.pdf", "linked.pdf"})
        chosen.push_back({name, name, name, std::string("Labs/") + name, std::nullopt});
    const fs::path destination = root() / "package.zip";
    // Begins at a value no package returns, so a run that did not finish cannot pass for one with
    // no documents.
    int packed = -1;
    std::vector<LeftOutDocument> leftOut;
    EXPECT_TRUE(zelt::test::endsPromptly(
        [&] { packed = writeSharePackage(destination, "2026-12-10", "%PDF", chosen, medical(), &leftOut); }, {pipe}))
        << "the package waited on a pipe";
    EXPECT_EQ(packed, 1) << "only the link to a document is one";
    std::vector<std::string> reasons;
    for (const LeftOutDocument& entry : leftOut) reasons.push_back(entry.document.id + ": " + entry.reason);
    EXPECT_EQ(reasons, (std::vector<std::string>{"pipe.pdf: a named pipe, not a file", "device.pdf: a device, not a file",
                                                 "to pipe.pdf: a named pipe, not a file",
                                                 "folder.pdf: a folder, not a file"}));
    zelt::ZipArchive zip(destination);
    // The four entries of an empty package, and linked.pdf.
    EXPECT_EQ(zip.entries().size(), 5u);
    // The package holds the bytes of the file behind the link, under the name of the link.
    EXPECT_EQ(zip.read("Health summary 2026-12-10/Source documents/linked.pdf", 100), "lab bytes");
    EXPECT_TRUE(zip.read("Health summary 2026-12-10/Contents.txt", 10000)
                    .ends_with("Source documents:\n- linked.pdf "
                               "\u2014 linked.pdf (undated)\n\nChosen but not included:\n"
                               "- pipe.pdf \u2014 pipe.pdf (undated): a named pipe, not a file\n- device.pdf "
                               "\u2014 device.pdf (undated): a device, not a file\n- to pipe.pdf \u2014 to pipe.pdf "
                               "(undated): a named pipe, not a file\n- folder.pdf \u2014 folder.pdf (undated): a "
                               "folder, not a file"));
}

// A chosen document that is there but cannot be opened fails the package with the reason: a
// package without it would look complete.
TEST_F(SharePackageWrite, ADocumentThatCannotBeOpenedFailsThePackageAndSaysWhy) {
    const fs::path loop = medical() / "Labs/loop.pdf";
    // The link points at itself, so the system gives up when it is opened. Something does stand at
    // the path, which is why this is not treated as a missing file.
    fs::create_symlink("loop.pdf", loop);
    const fs::path destination = root() / "package.zip";
    zelt::writeFileAtomically(destination, "keep me");
    std::vector<ShareDocument> chosen = documents();
    chosen.push_back({"5", "Loop", "loop.pdf", "Labs/loop.pdf", std::nullopt});
    // Stays empty if nothing is thrown, and the comparison below then fails.
    std::string reason;
    try {
        writeSharePackage(destination, "2026-12-10", "%PDF", chosen, medical());
    } catch (const zelt::ZipError& error) {
        reason = error.what();
    }
    EXPECT_EQ(reason, "Could not read " + loop.string() + ": Too many levels of symbolic links");
    // The older file is replaced only by a complete package, so it still has its content after the
    // error.
    EXPECT_EQ(zelt::readFile(destination), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 3) << "nothing left beside it";
}

TEST_F(SharePackageWrite, AFailureLeavesTheDestinationAsItWas) {
    const fs::path destination = root() / "package.zip";
    zelt::writeFileAtomically(destination, "keep me");
    std::vector<ShareDocument> chosen = documents();
    {
        // A file that disappears after it was found fails the archive when it is added.
        zelt::ZipWriter zip(destination);
        // One entry goes in first, so the failure meets an archive already begun. The writer is
        // destroyed unfinished at the end of the block, before the destination is read.
        zip.addBytes("a.txt", "a");
        EXPECT_THROW(zip.addFile("b.pdf", medical() / "vanished.pdf"), zelt::ZipError);
    }
    EXPECT_EQ(zelt::readFile(destination), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 3);
    // The folder for the package itself is missing, so the error comes from the destination and
    // not from a document.
    EXPECT_THROW(writeSharePackage(root() / "no such folder" / "p.zip", "2026-12-10", "%PDF", chosen, medical()),
                 zelt::ZipError);
    zelt::ZipWriter names(root() / "names.zip");
    // The writer does its own check on names and refuses both a way up and an absolute path,
    // either of which could unpack outside the chosen folder.
    EXPECT_THROW(names.addBytes("../out.txt", "x"), zelt::ZipError);
    EXPECT_THROW(names.addBytes("/abs.txt", "x"), zelt::ZipError);
}

}  // namespace
}  // namespace zeltara::visitsummary
