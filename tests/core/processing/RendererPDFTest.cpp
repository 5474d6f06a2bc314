/*
 * Runs Renderer on PDFs made for each test and checks the page pictures, text layers, page counts
 * and the search for a password. The fixture writes plain or encrypted files to a temporary
 * folder, and the tests pass them to prepare, openPDF or pageCount with settings that may hold
 * saved passwords. A file that cannot be opened shows in two ways: prepare and openPDF throw a
 * RenderError, while pageCount gives nullopt. The last test needs no file, as it looks only at the
 * list of passwords to try.
 */
#include "ZeltCore/processing/Renderer.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

using test::PDFPage;

// Default settings but for the saved passwords, whose order matters: candidatePasswords is
// expected to keep it.
Settings saving(std::vector<std::string> passwords) {
    Settings settings;
    settings.pdfPasswords = std::move(passwords);
    return settings;
}

// GoogleTest makes a new fixture object for each test, so tests share neither the folder nor the
// counter.
class RendererPDFTest : public ::testing::Test {
protected:
    std::filesystem::path pdf(const std::string& name, const std::vector<PDFPage>& pages) {
        const auto file = dir / name;
        test::writeBytes(file, test::pdfBytes(pages));
        return file;
    }

    // A protected copy of a two-page PDF under `name`.
    std::filesystem::path lockedPDF(const std::string& name, const std::string& password) {
        // The counter gives each plain source its own name, so a test that locks several files
        // does not write over an earlier one. Only the first page has text, which the tests of
        // opened files rely on.
        const auto plain = pdf("plain-" + std::to_string(counter++) + ".pdf",
                               {{.width = 200, .height = 200, .text = "Secret one"}, {.width = 200, .height = 200}});
        const auto file = dir / name;
        test::encryptPDF(plain, file, password);
        return file;
    }

    test::TempDir dir;
    int counter = 0;
};

TEST_F(RendererPDFTest, RendersEveryPageWithTheScaleRulesAndItsTextLayer) {
    const auto file = pdf("scan.pdf", {
                                          {.width = 612, .height = 792, .text = "Blood count 2023"},
                                          {.width = 612, .height = 792, .rotate = 90, .text = "Rotated page"},
                                          {.width = 100, .height = 100},
                                      });
    const std::vector<PreparedPage> pages = Renderer::prepare(file, FileType::pdf, {});
    ASSERT_EQ(pages.size(), 3u);

    // Letter: scale 2048 / 792, so 2048 high and about 1583 wide.
    ASSERT_TRUE(pages[0].jpeg);
    const test::Picture letter = test::decodePicture(*pages[0].jpeg);
    EXPECT_EQ(letter.height, 2048);
    // 612 * 2048 / 792 is about 1582.5, so the tolerance of one pixel accepts rounding either way.
    EXPECT_NEAR(letter.width, 612.0 * 2048 / 792, 1.0);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[0].textLayer, "Blood count 2023");
    EXPECT_FALSE(pages[0].text);
    // The background must come out white; closeTo leaves room for JPEG loss.
    EXPECT_TRUE(test::closeTo(letter.at(letter.width / 2, letter.height / 2), {255, 255, 255}));

    // Turned by 90 degrees, the displayed page is wide: 2048 wide.
    ASSERT_TRUE(pages[1].jpeg);
    const test::Picture turned = test::decodePicture(*pages[1].jpeg);
    EXPECT_EQ(turned.width, 2048);
    // The scale follows the displayed sides: turned, the page is 792 points wide and 612 high, so
    // the height is now the 1582.5 or so that was the first page's width.
    EXPECT_NEAR(turned.height, 612.0 * 2048 / 792, 1.0);
    EXPECT_EQ(pages[1].textLayer, "Rotated page");

    // A small page is drawn at 3 pixels per point, not blown up to 2048; no text, no layer.
    ASSERT_TRUE(pages[2].jpeg);
    const test::Picture small = test::decodePicture(*pages[2].jpeg);
    // 100 points at 3 pixels each make 300. The letter page would reach 2376 that way, so there
    // the limit of 2048 decides instead.
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 300);
    EXPECT_EQ(pages[2].number, 3);
    EXPECT_FALSE(pages[2].textLayer);
}

TEST_F(RendererPDFTest, TextLayerOfOnlyWhiteSpaceCountsAsNone) {
    const auto file = pdf("blank.pdf", {{.width = 100, .height = 100, .text = "     "}});
    const auto pages = Renderer::prepare(file, FileType::pdf, {});
    ASSERT_EQ(pages.size(), 1u);
    // The layer is absent, not a blank string, so testing the optional is enough. The page still
    // gets its picture.
    EXPECT_FALSE(pages[0].textLayer);
    EXPECT_TRUE(pages[0].jpeg);
}

TEST_F(RendererPDFTest, APDFWithoutPagesGivesNoPages) {
    const auto file = pdf("empty.pdf", {});
    // No pages is a valid result and not an error: the list is empty and the count is 0, whereas
    // an unreadable file has the count nullopt.
    EXPECT_TRUE(Renderer::prepare(file, FileType::pdf, {}).empty());
    EXPECT_EQ(Renderer::pageCount(file, FileType::pdf, {}), 0);
}

TEST_F(RendererPDFTest, AFileThatIsNoPDFIsUnreadable) {
    const auto file = dir / "damaged.pdf";
    test::writeBytes(file, "this is not a PDF at all");
    try {
        Renderer::prepare(file, FileType::pdf, {});
        // Reached only when nothing was thrown; without it a prepare that succeeds would pass
        // unnoticed.
        FAIL() << "expected RenderError";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.kind(), RenderError::Kind::unreadable);
        // The message names the file without its folder.
        EXPECT_STREQ(error.what(), "Cannot read damaged.pdf");
    }
    EXPECT_THROW(Renderer::openPDF(dir / "gone.pdf", {}), RenderError);
    EXPECT_EQ(Renderer::pageCount(file, FileType::pdf, {}), std::nullopt);
    EXPECT_EQ(Renderer::pageCount(dir / "gone.pdf", FileType::pdf, {}), std::nullopt);
}

TEST_F(RendererPDFTest, AProtectedPDFThatNoPasswordOpensIsLocked) {
    const auto file = lockedPDF("report.pdf", "Tajne42");
    const std::string lockedText =
        "report.pdf is password-protected \u2014 enter its password in the document view "
        "(or Settings \u2192 PDF passwords)";
    // Having no saved password and having only wrong ones must end alike, in kind and in message.
    for (const std::vector<std::string>& saved : {std::vector<std::string>{}, {"wrong", "also wrong"}}) {
        try {
            Renderer::prepare(file, FileType::pdf, saving(saved));
            FAIL() << "expected RenderError";
        } catch (const RenderError& error) {
            EXPECT_EQ(error.kind(), RenderError::Kind::locked);
            EXPECT_EQ(error.what(), lockedText);
        }
        // The count alone does not tell a locked file from a damaged one, as both give nullopt;
        // the kind of the RenderError does.
        EXPECT_EQ(Renderer::pageCount(file, FileType::pdf, saving(saved)), std::nullopt);
    }
}

TEST_F(RendererPDFTest, ASavedPasswordOpensAProtectedPDF) {
    const auto file = lockedPDF("report.pdf", "Tajne42");
    // The wrong password comes first, to show that a failed try does not end the search;
    // password() then reports the one that worked.
    const PDFDocument opened = Renderer::openPDF(file, saving({"wrong", "Tajne42"}));
    EXPECT_FALSE(opened.isLocked());
    EXPECT_EQ(opened.password(), "Tajne42");
    EXPECT_EQ(opened.pageCount(), 2);
    EXPECT_EQ(Renderer::pageCount(file, FileType::pdf, saving({"Tajne42"})), 2);

    const auto pages = Renderer::prepare(file, FileType::pdf, saving({"Tajne42"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].textLayer, "Secret one");
    // The second page has no text but must still be drawn, so the password serves for the pictures
    // as well as for the text layer.
    EXPECT_TRUE(pages[1].jpeg);
}

TEST_F(RendererPDFTest, ThePasswordInTheFileNameIsTriedFirst) {
    for (const std::string name : {"lab password-is-Xy12 scan.pdf", "lab PASSWORD-Xy12.pdf"}) {
        const auto file = lockedPDF(name, "Xy12");
        // The only saved password is wrong, so just the one in the name can open the file. The
        // second name shows that "is-" may be missing and that case does not matter.
        const PDFDocument opened = Renderer::openPDF(file, saving({"Xy12-saved"}));
        EXPECT_EQ(opened.password(), "Xy12") << name;
    }
}

TEST_F(RendererPDFTest, AnUnprotectedPDFNeedsNoPassword) {
    const auto file = pdf("open.pdf", {{}, {}});
    PDFDocument opened = Renderer::openPDF(file, saving({"unused"}));
    // A saved password that was not needed is not reported, and unlock returns true for any text
    // when there is nothing to unlock.
    EXPECT_FALSE(opened.password());
    EXPECT_TRUE(opened.unlock("anything"));
    EXPECT_EQ(opened.pageCount(), 2);
}

TEST(RendererCandidatePasswords, TakeTheFileNamePasswordThenTheSavedOnes) {
    struct Case {
        std::string filename;
        std::vector<std::string> expected;
    };
    // "one" is saved twice on purpose: the expected lists keep the duplicate and the order.
    const Settings saved = saving({"one", "two", "one"});
    // A password ends at the first character that is neither letter nor digit, so
    // "Password-Abc123-2023" gives "Abc123". Of two hints in a name the first counts, and the
    // password itself keeps its case.
    const std::vector<Case> cases = {
        {"report password-is-Abc123.pdf", {"Abc123", "one", "two", "one"}},
        {"report Password-Abc123-2023.pdf", {"Abc123", "one", "two", "one"}},
        {"PASSWORD-IS-x9 y.pdf", {"x9", "one", "two", "one"}},
        // Nothing alphanumeric after "password-is": the word "is" is what is taken.
        {"report password-is- x.pdf", {"is", "one", "two", "one"}},
        {"report password-.pdf", {"one", "two", "one"}},
        // Only the name without its extension is searched.
        {"report.password-abc", {"one", "two", "one"}},
        {"no hint.pdf", {"one", "two", "one"}},
        {"first password-aa then password-bb.pdf", {"aa", "one", "two", "one"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Renderer::candidatePasswords(c.filename, saved), c.expected) << c.filename;
    }
    // With default settings the name's password is the whole list.
    EXPECT_EQ(Renderer::candidatePasswords("password-is-Q1.pdf", {}), std::vector<std::string>{"Q1"});
}

}  // namespace
}  // namespace zelt
