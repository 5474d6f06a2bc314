/*
 * Checks the text taken from word-processing files at three levels: Renderer::prepare on whole
 * files, rtfText on RTF strings, and OfficeText::extract with a shell script standing in for the
 * converter of old .doc files. The files are written into the fixture's temporary folder, mostly
 * from short pieces of markup. Failures show up as OfficeTextError kinds from the extraction and
 * as RenderError from the renderer, where the message is checked too.
 */
#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/platform/OfficeText.hpp"
#include "ZeltCore/platform/RTFText.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/StopOnceStarted.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zelt {
namespace {

using namespace std::chrono_literals;

// Goes through the renderer and not the extraction alone, so the tests also cover how an office
// file becomes one numbered page without a picture.
class OfficeTextTest : public ::testing::Test {
protected:
    // The single text page that page preparation makes of an office file.
    std::optional<std::string> pageText(const std::filesystem::path& file) {
        const std::vector<PreparedPage> pages = Renderer::prepare(file, FileType::office, {});
        EXPECT_EQ(pages.size(), 1u);
        // EXPECT_EQ does not end the function, so without this return an empty result would be
        // indexed below.
        if (pages.empty()) return std::nullopt;
        EXPECT_EQ(pages[0].number, 1);
        EXPECT_FALSE(pages[0].jpeg);
        return pages[0].text;
    }

    // `why`: where the file itself cannot be read, why ("it is no longer there").
    void expectUnreadable(const std::filesystem::path& file, const std::string& why = {}) {
        try {
            Renderer::prepare(file, FileType::office, {});
            ADD_FAILURE() << "expected RenderError for " << file;
        } catch (const RenderError& error) {
            // For "broken.docx" with no reason the whole message is "Cannot read broken.docx";
            // with a reason, a colon and the reason follow. Comparing all of it also catches a
            // reason given where none is expected.
            EXPECT_EQ(error.what(), "Cannot read " + file.filename().string() + (why.empty() ? "" : ": " + why));
        }
    }

    test::TempDir dir;
};

TEST_F(OfficeTextTest, WordDocumentsGiveTheirParagraphText) {
    const auto file = dir / "letter.docx";
    test::writeDocx(file,
                    "<w:p><w:r><w:t>Krvn\xC3\xBD</w:t></w:r><w:r><w:t xml:space=\"preserve\"> obraz</w:t></w:r></w:p>"
                    "<w:p><w:r><w:t>Hb</w:t><w:tab/><w:t>140</w:t><w:br/><w:t>g/l &amp; more</w:t></w:r></w:p>"
                    "<w:p><w:r><w:delText>deleted</w:delText><w:instrText>PAGE</w:instrText></w:r></w:p>"
                    "<w:p><w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                    "<mc:Choice><w:txbxContent><w:p><w:r><w:t>Box</w:t></w:r></w:p></w:txbxContent></mc:Choice>"
                    "<mc:Fallback><w:txbxContent><w:p><w:r><w:t>Box</w:t></w:r></w:p></w:txbxContent></mc:Fallback>"
                    "</mc:AlternateContent></w:r></w:p>");
    // Each paragraph ends in a newline. The third holds only deleted text and a field instruction,
    // which give nothing, so just its newline remains. The text box is stored twice, as Choice and
    // as Fallback, but counts once: its inner paragraph gives "Box" and a newline, and the
    // paragraph around it gives the last newline.
    EXPECT_EQ(pageText(file), "Krvn\xC3\xBD obraz\nHb\t140\ng/l & more\n\nBox\n\n");
}

TEST_F(OfficeTextTest, OpenDocumentTextCollapsesWhiteSpaceAsTheFormatSays) {
    const auto file = dir / "note.odt";
    // White space in the markup shrinks to one space and is dropped at the start of a paragraph,
    // so the first text becomes "two words here". Real spaces come from text:s, here three before
    // "gap". The annotation has a paragraph of its own, which must neither show nor split "kept
    // text".
    test::writeOdt(file,
                   "<text:h>Title</text:h>"
                   "<text:p>  two   words\n here<text:s text:c=\"3\"/>gap<text:tab/>tab<text:line-break/>next</text:p>"
                   "<text:p>kept<office:annotation><text:p>a comment</text:p></office:annotation> text</text:p>"
                   "<text:p>huge<text:s text:c=\"999999999\"/>run</text:p>");
    // The file's count of spaces is capped at 1000.
    EXPECT_EQ(pageText(file),
              "Title\ntwo words here   gap\ttab\nnext\nkept text\nhuge" + std::string(1000, ' ') + "run\n");
}

TEST_F(OfficeTextTest, DamagedOrHostileFilesAreUnreadable) {
    test::writeDocx(dir / "broken.docx", "<w:p><w:t>never closed</w:p>");
    // A valid archive, but without the word/document.xml part that holds the text.
    test::writeZip(dir / "nodoc.docx", {{"other.xml", "<a/>"}});
    test::writeBytes(dir / "plain.docx", "just text");
    test::writeBytes(dir / "plain.rtf", "just text");
    // 100,000 groups opened and none closed. The reader must refuse this nesting without running
    // out of stack.
    test::writeBytes(dir / "deep.rtf", "{\\rtf1 " + std::string(100'000, '{'));
    // Entity expansion: refused with the DTD that declares it, before any expansion.
    test::writeZip(dir / "laughs.docx",
                   {{"word/document.xml",
                     "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                     "<w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p></w:body></w:document>"}});
    // Space runs multiply a small part into gigabytes of text; the text is bounded like the part.
    std::string spaces;
    // Each run asks for 1000 spaces, which the cap on a single run allows, so only a bound on the
    // total can refuse the file: 70,000 runs make 70 million spaces from about 1.6 MB of markup.
    for (int i = 0; i < 70'000; ++i) spaces += "<text:s text:c=\"1000\"/>";
    test::writeOdt(dir / "spaces.odt", "<text:p>" + spaces + "</text:p>");
    for (const char* name :
         {"broken.docx", "nodoc.docx", "plain.docx", "plain.rtf", "deep.rtf", "laughs.docx", "spaces.odt"}) {
        expectUnreadable(dir / name);
    }
    expectUnreadable(dir / "gone.odt", "it is no longer there");
}

TEST_F(OfficeTextTest, TheContentDecidesWhenTheExtensionLies) {
    // An RTF saved as .doc, and a Word document saved as .odt.
    test::writeBytes(dir / "old.doc", "{\\rtf1\\ansi Saved as doc}");
    // The RTF has no closing \par, so its text ends without a newline, while the Word paragraph
    // below ends with one.
    EXPECT_EQ(pageText(dir / "old.doc"), "Saved as doc");
    test::writeDocx(dir / "word.odt", "<w:p><w:r><w:t>Word inside</w:t></w:r></w:p>");
    EXPECT_EQ(pageText(dir / "word.odt"), "Word inside\n");
}

// Covers what becomes text and what stays hidden. A \cell gives a tab and a \row a newline, so two
// cells and a row end read "a", tab, "b", tab, newline.
TEST(RTFText, ReadsTextAndLeavesOutHiddenGroups) {
    struct Case {
        std::string label;
        std::string rtf;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"paragraphs, tabs, escapes", R"({\rtf1\ansi Hello\par World\tab x \\ \{ \}\line end})",
         "Hello\nWorld\tx \\ { }\nend"},
        {"tables", R"({\rtf1 {a\cell b\cell\row}c})", "a\tb\t\nc"},
        {"font and colour tables, styles, info, generator", 
         R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
         R"({\info{\title T}}{\*\generator Writer;}Body})",
         "Body"},
        {"field instruction hidden, result kept", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})", "Link"},
        {"binary data skipped", "{\\rtf1 a{\\pict\\bin4 }}}}}b}", "ab"},
        {"document code page 1250", R"({\rtf1\ansi\ansicpg1250 \'e8\'9a})", "\xC4\x8D\xC5\xA1"},
        {"font charset 238 over a 1252 document",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f0\'e8\f1\'e8})",
         "\xC3\xA8\xC4\x8D"},
        {"Unicode with fallback characters", R"({\rtf1\uc1\u269?\u353\'9a{\uc2\u382 ab}c})", "\xC4\x8D\xC5\xA1\xC5\xBE" "c"},
        {"surrogate pair", R"({\rtf1\u-10179?\u-8704?})", "\xF0\x9F\x98\x80"},
        {"typographic words", R"({\rtf1\ldblquote a\rdblquote\emdash b\~c})",
         "\xE2\x80\x9C" "a\xE2\x80\x9D\xE2\x80\x94" "b\xC2\xA0" "c"},
        {"text after the document ends is ignored", R"({\rtf1 in}out)", "in"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rtfText(c.rtf), c.text) << c.label;
    }
    // Text without an RTF header gives no value at all, which callers can tell from an RTF that is
    // merely empty.
    EXPECT_EQ(rtfText("not rtf"), std::nullopt);
}

class WordConverterTest : public OfficeTextTest {
protected:
    // Writes the script to the same path on each call, so only the latest one can run. The default
    // limit is long enough that only tests passing a shorter one should reach it.
    OfficeText::Options converter(std::string_view script, std::chrono::milliseconds limit = 20s) {
        const auto program = dir / "converter";
        test::writeScript(program, script);
        return {program, limit};
    }

    std::filesystem::path doc() {
        const auto file = dir / "old.doc";
        // The content is neither a zip nor RTF, which leaves the converter as the way to read it.
        // The bytes and the words are separate strings because in a single literal the escape \xE0
        // would take in the "b" of "binary" as another hex digit.
        test::writeBytes(file, std::string("\xD0\xCF\x11\xE0", 4) + "binary word");
        return file;
    }

    OfficeTextError::Kind failure(const std::filesystem::path& file, const OfficeText::Options& options) {
        try {
            OfficeText::extract(file, options);
        } catch (const OfficeTextError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "expected OfficeTextError";
        // Reached only when nothing was thrown. The callers expect unreadable, so their comparison
        // fails as well.
        return OfficeTextError::Kind::unsupported;
    }
};

TEST_F(WordConverterTest, ReturnsTheConvertersUTF8Output) {
    const auto file = doc();
    // The script prints each argument followed by a bar, which shows the exact command line, with
    // the path passed as one argument. The octal escapes are the bytes C3 A1, the UTF-8 form of á,
    // and must come back unchanged.
    const std::string text = OfficeText::extract(file, converter(R"(printf '%s|' "$@"; printf '\n\303\241')"));
    EXPECT_EQ(text, "-m|UTF-8.txt|-w|0|" + file.string() + "|\n\xC3\xA1");
}

TEST_F(WordConverterTest, FailureBadOutputOrAHangIsUnreadable) {
    const auto file = doc();
    // Output printed before a failing exit is thrown away, so half a document is never taken for a
    // whole one.
    EXPECT_EQ(failure(file, converter("echo partial; exit 1")), OfficeTextError::Kind::unreadable);
    // These are the bytes FF and FE, which never occur in UTF-8.
    EXPECT_EQ(failure(file, converter(R"(printf '\377\376')")), OfficeTextError::Kind::unreadable);
    const auto started = std::chrono::steady_clock::now();
    // The script would sleep for 30 s, so finishing within 10 s shows that the 300 ms limit ended
    // the wait.
    EXPECT_EQ(failure(file, converter("sleep 30", 300ms)), OfficeTextError::Kind::unreadable);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(WordConverterTest, StopKillsTheConverter) {
    const auto file = doc();
    std::stop_source stop;
    const test::StopOnceStarted stopper(dir / "started", stop);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(OfficeText::extract(file, converter(stopper.startLine() + "sleep 30"), stop.get_token()), Cancelled);
    // Rules out a stop that came before the script ran, which would throw Cancelled without any
    // converter to kill.
    EXPECT_TRUE(stopper.sawStart());
    // Below both the 20 s default limit and the 30 s sleep, so neither of them can be what ended
    // the run.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(WordConverterTest, WithoutAConverterOldWordFilesAreUnsupported) {
    // The renderer is given no converter here, so an antiword found on the path would change the
    // result.
    if (!ChildProcess::findOnPath("antiword").empty()) GTEST_SKIP() << "antiword is installed here";
    const auto file = doc();
    try {
        Renderer::prepare(file, FileType::office, {});
        FAIL() << "expected RenderError";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.kind(), RenderError::Kind::unsupported);
        EXPECT_STREQ(error.what(), "Unsupported file type: doc");
    }
}

}  // namespace
}  // namespace zelt
