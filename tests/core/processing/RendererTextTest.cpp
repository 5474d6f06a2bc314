/*
 * Checks what Renderer::prepare makes of text, CSV and unsupported files, and how decodeText
 * treats bytes that a named encoding cannot map. The fixture writes raw bytes into a temporary
 * folder and hands back the text of the resulting page, so a decoding case is just bytes in and
 * UTF-8 out. Failures are judged by the kind and the exact words of the RenderError.
 */
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/processing/TextDecoder.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace zelt {
namespace {

class RendererTextTest : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT macros only
    // compile in void functions. The empty check therefore has to guard pages[0] itself; nullopt
    // then fails the caller's comparison too.
    std::optional<std::string> pageText(const std::string& name, std::string_view bytes, FileType type = FileType::text) {
        const auto file = dir / name;
        test::writeBytes(file, bytes);
        const std::vector<PreparedPage> pages = Renderer::prepare(file, type, {});
        EXPECT_EQ(pages.size(), 1u);
        if (pages.empty()) return std::nullopt;
        EXPECT_EQ(pages[0].number, 1);
        EXPECT_FALSE(pages[0].jpeg);
        EXPECT_FALSE(pages[0].textLayer);
        return pages[0].text;
    }

    test::TempDir dir;
};

TEST_F(RendererTextTest, DecodesWithTheFirstEncodingThatAcceptsTheBytes) {
    struct Case {
        std::string label;
        std::string bytes;
        std::string text;
    };
    // UTF-8 has to be tried first: 0xC3 0xBD is also two defined characters in code page 1250,
    // which would turn "ý" into two wrong ones. The later cases reach the other encodings because
    // 0xF8 and a lone 0x81 are not valid UTF-8.
    const std::vector<Case> cases = {
        {"UTF-8, kept as it is, white space included", "  Krvn\xC3\xBD obraz\r\n\n", "  Krvn\xC3\xBD obraz\r\n\n"},
        {"byte-order marks removed wherever they stand", "\xEF\xBB\xBFHb 140\xEF\xBB\xBF g/l", "Hb 140 g/l"},
        // "Příliš žluťoučký kôň" in code page 1250: š is 0x9A, which ISO 8859-2 has as a control.
        {"Windows code page 1250", "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF4\xF2",
         "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC3\xB4\xC5\x88"},
        // 0x81 is undefined in code page 1250, so ISO 8859-2 takes the text (0xB9 is š there).
        {"ISO 8859-2 when code page 1250 refuses", "\x81 \xB9", "\xC2\x81 \xC5\xA1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageText("note.txt", c.bytes), c.text) << c.label;
    }
    // The literal is split after \xBF because a hex escape would otherwise swallow the digit 1.
    EXPECT_EQ(pageText("values.csv", "a;b\n\xEF\xBB\xBF" "1;2\n", FileType::csv), "a;b\n1;2\n");
}

TEST(TextDecoder, RefusesBytesAnEncodingDoesNotDefine) {
    EXPECT_EQ(decodeText("\x81", "windows-1250"), std::nullopt);
    EXPECT_EQ(decodeText("\x9A", "windows-1250"), "\xC5\xA1");
    EXPECT_EQ(decodeText("\x80\x81", "ISO-8859-1"), "\xC2\x80\xC2\x81");
    // 0xC3 opens a two-byte sequence, and the input ends before the second byte.
    EXPECT_EQ(decodeText("\xC3", "UTF-8"), std::nullopt);
    EXPECT_EQ(decodeText("x", "no-such-encoding"), std::nullopt);
}

// A file that cannot be read is unreadable, and says why in words, never in the file system's own
// ("filesystem error: cannot open: …"), which would reach the document's status and the log.
TEST_F(RendererTextTest, AFileThatCannotBeReadIsToldInWords) {
    // Only RenderError is caught, so an exception of another type escapes and fails the test.
    const auto failure = [&](const std::string& name, FileType type) -> std::string {
        try {
            Renderer::prepare(dir / name, type, {});
        } catch (const RenderError& error) {
            EXPECT_EQ(error.kind(), RenderError::Kind::unreadable);
            return error.what();
        }
        return "no RenderError";
    };
    EXPECT_EQ(failure("gone.txt", FileType::text), "Cannot read gone.txt: it is no longer there");
    std::filesystem::create_directory(dir / "folder.txt");
    EXPECT_EQ(failure("folder.txt", FileType::csv), "Cannot read folder.txt: a folder, not a file");
    // Counting pages of a text never reads it.
    EXPECT_EQ(Renderer::pageCount(dir / "gone.txt", FileType::text, {}), 1);
    EXPECT_EQ(Renderer::pageCount(dir / "gone.csv", FileType::csv, {}), 1);
    EXPECT_EQ(Renderer::pageCount(dir / "gone.docx", FileType::office, {}), 1);
}

TEST_F(RendererTextTest, OtherFileTypesAreUnsupported) {
    for (const auto& [name, extension] : std::vector<std::tuple<std::string, std::string>>{
             {"sheet.xlsx", "xlsx"},
             {"slides.KEY", "KEY"},
             {"scan.pdf", "pdf"},
             {"README", ""},
         }) {
        try {
            // None of these files is created, and one is named .pdf: the type passed in decides,
            // before a missing file is reported. The message keeps the extension's case, and for
            // README it ends right after the colon and space.
            Renderer::prepare(dir / name, FileType::unsupported, {});
            ADD_FAILURE() << "expected RenderError for " << name;
        } catch (const RenderError& error) {
            EXPECT_EQ(error.kind(), RenderError::Kind::unsupported);
            EXPECT_EQ(error.what(), "Unsupported file type: " + extension);
        }
    }
}

}  // namespace
}  // namespace zelt
