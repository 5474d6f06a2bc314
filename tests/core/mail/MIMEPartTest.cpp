/*
 * Feeds small literal messages to MIMEPart and checks each stage of reading them: separating
 * header block from body, splitting a multipart into child parts, reading parameters, undoing the
 * transfer encoding, decoding the charset and turning HTML into text. The message tests hand the
 * constructor a whole message and then query the accessors, while decoding steps that need no
 * message are called as static functions. The tests share no state, only the bodyOf helper.
 * Several walk a table of inputs and expected results and print the input when a case fails.
 */
#include <gtest/gtest.h>

#include "ZeltCore/mail/MIMEPart.hpp"

#include <chrono>
#include <string>

using zelt::MIMEPart;

namespace {

// Copies the body into an owned string, so the result stays usable after a temporary MIMEPart
// passed in is gone.
std::string bodyOf(const MIMEPart& part) { return std::string(part.body()); }

}  // namespace

TEST(MIMEPart, HeaderBlock) {
    // No blank line: every byte is header text.
    const MIMEPart noBody("Subject: only headers\r\nFrom: a@b");
    EXPECT_EQ(noBody.headers().at("subject"), "only headers");
    EXPECT_EQ(bodyOf(noBody), "");

    // The first line is indented but has no field to continue, so it is dropped. The tab line
    // after "no colon here" is lost together with the line it would have continued. The blank pair
    // inside the body must not matter, because the header block has ended by then.
    const MIMEPart part(
        " orphan continuation\n"
        "Subject: first\n"
        "Subject: second\n"
        "X-Spaced : value\n"
        "no colon here\n"
        "\tlost continuation\n"
        "Received: one\n"
        "   two  \n"
        "\tthree\n"
        "Content-TYPE:   Text/HTML ; charset=utf-8  \n"
        "\n"
        "body\r\n\r\nstill body");
    EXPECT_EQ(part.headers().at("subject"), "first");
    // Names are lowercased but not trimmed before the colon, so the key keeps its trailing space
    // and the lookup without it finds nothing.
    EXPECT_EQ(part.headers().at("x-spaced "), "value");
    EXPECT_EQ(part.header("x-spaced"), "");
    // Each folded line is trimmed and joined with one space: "one", "two" and "three" give "one
    // two three".
    EXPECT_EQ(part.headers().at("received"), "one two three");
    // The four are subject, "x-spaced " with its space, received and content-type; the second
    // Subject adds no entry.
    EXPECT_EQ(part.headers().size(), 4u);
    EXPECT_EQ(part.contentType(), "text/html");
    EXPECT_EQ(bodyOf(part), "body\r\n\r\nstill body");

    // Whichever separator comes first ends the header block.
    EXPECT_EQ(bodyOf(MIMEPart("A: 1\r\n\r\nx\n\ny")), "x\n\ny");
    EXPECT_EQ(bodyOf(MIMEPart("A: 1\n\nx\r\n\r\ny")), "x\r\n\r\ny");
    // Bytes that are not UTF-8 in the header block become U+FFFD.
    EXPECT_EQ(MIMEPart("Subject: a\xFF" "b\n\n").headers().at("subject"), "a\xEF\xBF\xBD" "b");
}

TEST(MIMEPart, MultipartSplitting) {
    // The outer boundary XX holds an alternative (boundary YY, two leaves) and a PDF. Preamble and
    // epilogue belong to no part, and the closing delimiter counts despite its trailing spaces.
    const std::string message =
        "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
        "preamble\r\n"
        "--XX\r\n"
        "Content-Type: multipart/alternative; boundary=YY\r\n\r\n"
        "--YY\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
        "--YY\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n"
        "--YY--\r\n"
        "--XX\r\n"
        "Content-Type: application/pdf; name=a.pdf\r\n\r\nPDF\r\n"
        "--XX--  \r\n"
        "epilogue";
    const MIMEPart part(message);
    // An ASSERT is needed for the counts, because the lines after it index into the vectors.
    ASSERT_EQ(part.parts().size(), 2u);
    ASSERT_EQ(part.parts()[0].parts().size(), 2u);
    // Leaves come in document order across levels: the two inside the alternative, then the PDF
    // beside it.
    const auto leaves = part.leaves();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->contentType(), "text/plain");
    // The line break before a delimiter belongs to the delimiter, so the body is "plain" without
    // its CRLF.
    EXPECT_EQ(bodyOf(*leaves[0]), "plain");
    EXPECT_EQ(leaves[1]->contentType(), "text/html");
    EXPECT_EQ(bodyOf(*leaves[2]), "PDF");

    // Cut off before the closing delimiter: the last part is lost.
    const MIMEPart cut(
        "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Type: text/plain\n\nfirst\n--B\n"
        "Content-Type: text/plain\n\nlast, never closed\n");
    ASSERT_EQ(cut.parts().size(), 1u);
    EXPECT_EQ(bodyOf(cut.parts()[0]), "first");

    // A delimiter in the middle of a body line splits there too.
    const MIMEPart midLine("Content-Type: multipart/mixed; boundary=B\n\n--B\nX: 1\n\none--B\nX: 2\n\ntwo\n--B--\n");
    ASSERT_EQ(midLine.parts().size(), 2u);
    EXPECT_EQ(bodyOf(midLine.parts()[0]), "one");
    EXPECT_EQ(bodyOf(midLine.parts()[1]), "two");

    // A part without header fields (its delimiter line followed directly by the empty line)
    // keeps its body, in either line ending.
    for (const char* eol : {"\r\n", "\n"}) {
        // A std::string is needed here, since two string literals or char pointers cannot be
        // joined with +.
        const std::string n = eol;
        // The line "more: text" looks like a header field, so a parser that skipped the empty line
        // after the delimiter would move it from the body into the headers.
        const MIMEPart bare("Content-Type: multipart/mixed; boundary=B" + n + n + "--B" + n + n + "plain text" + n +
                            "more: text" + n + "--B" + n + "Content-Type: text/html" + n + n + "<p>x</p>" + n + "--B--" + n);
        ASSERT_EQ(bare.parts().size(), 2u) << eol;
        EXPECT_TRUE(bare.parts()[0].headers().empty()) << eol;
        EXPECT_EQ(bodyOf(bare.parts()[0]), "plain text" + n + "more: text") << eol;
        EXPECT_EQ(bare.parts()[0].contentType(), "text/plain");
    }

    // Without a boundary, or with a single delimiter, the entity is a leaf.
    EXPECT_TRUE(MIMEPart("Content-Type: multipart/mixed\n\n--B\nx\n--B--\n").parts().empty());
    EXPECT_TRUE(MIMEPart("Content-Type: multipart/mixed; boundary=B\n\n--B\n\nx\n").parts().empty());
}

TEST(MIMEPart, HostileNestingAndPartCountsAreBounded) {
    // 200 nested multiparts: parsing stops splitting at the depth bound, and the innermost
    // parsed entity is a leaf holding the rest.
    std::string nested;
    // The "x" after the number keeps one boundary from being the beginning of another: without it,
    // "--b1" would also match at "--b10".
    for (int i = 0; i < 200; ++i) {
        nested += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "x\n\n--b" + std::to_string(i) + "x\n";
    }
    nested += "Content-Type: text/plain\n\ncore\n";
    // Closing delimiters run from the innermost level outwards, so the message is well formed and
    // only the depth bound can stop the splitting.
    for (int i = 199; i >= 0; --i) nested += "--b" + std::to_string(i) + "x--\n";
    const MIMEPart deep(nested);
    int depth = 0;
    const MIMEPart* current = &deep;
    // Counts the steps down to the first entity without parts. The root is at depth 0, so the
    // innermost parsed entity sits at depth kMaxDepth.
    while (!current->parts().empty()) {
        current = &current->parts().front();
        ++depth;
    }
    EXPECT_EQ(depth, MIMEPart::kMaxDepth);
    EXPECT_EQ(deep.leaves().size(), 1u);

    // A flood of tiny parts is cut at the entity budget.
    std::string flood = "Content-Type: multipart/mixed; boundary=F\n\n";
    for (int i = 0; i < 30'000; ++i) flood += "--F\n\nx\n";
    flood += "--F--\n";
    const MIMEPart many(flood);
    // The root entity uses up one unit of the budget, which leaves one less for its parts.
    EXPECT_EQ(many.parts().size(), MIMEPart::kMaxEntities - 1);
}

TEST(MIMEPart, Parameters) {
    // The extended form "filename*" is percent-decoded in its declared charset, so %B9 in
    // iso-8859-2 gives "š", and a malformed escape such as %zz stays as written. Numbered pieces
    // are joined by number, not by position: *1 "b.pdf" and *0 "a-" give "a-b.pdf". When both the
    // plain and the extended form are present, the later one wins.
    const struct {
        const char* header;
        const char* name;
        // An absent parameter is nullopt, which keeps it apart from one that is present but empty.
        std::optional<std::string> expected;
    } cases[] = {
        {"attachment; filename=\"a;b.pdf\"", "filename", "a;b.pdf"},
        {"attachment; filename*=UTF-8''V%C3%BDsledky%20krvi.pdf", "filename", "Výsledky krvi.pdf"},
        {"attachment; filename*=iso-8859-2'sk'Vy%B9etrenie.pdf", "filename", "Vyšetrenie.pdf"},
        {"attachment; filename*1=\"b.pdf\"; filename*0=\"a-\"", "filename", "a-b.pdf"},
        {"attachment; filename*0*=UTF-8''%C4%8D; filename*1=%C5%A1.txt", "filename", "čš.txt"},
        {"attachment; filename=plain.pdf; filename*=UTF-8''%C5%BE.pdf", "filename", "ž.pdf"},
        {"attachment; filename*=UTF-8''%C5%BE.pdf; filename=plain.pdf", "filename", "plain.pdf"},
        {"attachment; filename=\"=?UTF-8?B?w7psb2hh?=.pdf\"", "filename", "úloha.pdf"},
        {"attachment; filename*=100%25%20sure", "filename", "100% sure"},
        {"attachment; filename*=50%zz", "filename", "50%zz"},
        {"attachment; FileName = \"spaced.pdf\" ", "filename", "spaced.pdf"},
        {"attachment", "filename", std::nullopt},
        {"attachment; size=10", "filename", std::nullopt},
    };
    for (const auto& c : cases) {
        const MIMEPart part("Content-Disposition: " + std::string(c.header) + "\n\n");
        EXPECT_EQ(part.parameter(c.name, "content-disposition"), c.expected) << c.header;
    }

    // A blank filename next to a name in the content type gives no file name.
    const MIMEPart blank("Content-Type: application/pdf; name=\"n.pdf\"\nContent-Disposition: attachment; filename=\" \"\n\n");
    EXPECT_EQ(blank.filename(), std::nullopt);
    const MIMEPart byName("Content-Type: application/pdf; name=\" n.pdf \"\n\n");
    // Without a disposition the name parameter of the content type serves as the file name,
    // trimmed of spaces.
    EXPECT_EQ(byName.filename(), "n.pdf");
    EXPECT_EQ(MIMEPart("Content-Disposition: ATTACHMENT; x=1\n\n").disposition(), "attachment");
    EXPECT_EQ(MIMEPart("X: y\n\n").disposition(), "");
    EXPECT_EQ(MIMEPart("X: y\n\n").contentType(), "text/plain");
}

TEST(MIMEPart, TransferDecodings) {
    EXPECT_EQ(MIMEPart("Content-Transfer-Encoding: base64\n\nVnnFoWV0\r\ncmVuaWU=\n").decoded(), "Vyšetrenie");
    // The encoding name is matched despite its case and trailing space. A character outside the
    // alphabet empties the whole result.
    EXPECT_EQ(MIMEPart("Content-Transfer-Encoding: BASE64 \n\nnot*base64!").decoded(), "");
    // The first four symbols alone would decode to "abc", but no partial result is returned.
    EXPECT_EQ(MIMEPart("Content-Transfer-Encoding: base64\n\nYWJj\nZA").decoded(), "");  // unpadded
    // Padding counts only at the very end: one or two "=" there, none elsewhere.
    const struct {
        const char* body;
        const char* decoded;
    } padding[] = {{"YQ==", "a"}, {"YWI=", "ab"}, {"YW\r\nI =", "ab"}, {"Y===", ""}, {"YQ==YQ==", ""}, {"YW=j", ""}};
    for (const auto& c : padding) {
        EXPECT_EQ(MIMEPart(std::string("Content-Transfer-Encoding: base64\n\n") + c.body).decoded(), c.decoded) << c.body;
    }
    EXPECT_EQ(MIMEPart("Content-Transfer-Encoding: 8bit\n\n=C5=A1").decoded(), "=C5=A1");

    // Escapes take hex digits in either case. A "=" is removed as a soft break only directly
    // before LF or CRLF; one without two hex digits behind it, or before a lone CR, stays in the
    // text.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"=C5=A1=c5=be", "šž"},
        {"soft=\nbreak", "softbreak"},
        {"soft=\r\nbreak", "softbreak"},
        {"trailing =", "trailing ="},
        {"almost =4", "almost =4"},
        {"bad =ZZ escape", "bad =ZZ escape"},
        {"keep  \r\nspaces", "keep  \r\nspaces"},
        {"=\r", "=\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(MIMEPart::quotedPrintable(c.input), c.expected) << c.input;
}

TEST(MIMEPart, EncodedWords) {
    // In Q encoding "_" is a space. White space between two encoded words is dropped but kept
    // before plain text, so "a" and "after" stay two spaces apart. The gap also goes when "=?"
    // follows without forming a full word. An unknown charset is read as UTF-8, and a language
    // suffix such as "*sk" is ignored.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"=?ISO-8859-2?Q?Vy=B9etrenie_krvi?=", "Vyšetrenie krvi"},
        {"=?windows-1250?B?VnmaZXRyZW5pZQ==?=", "Vyšetrenie"},
        {"=?UTF-8?B?w5o=?= =?UTF-8?Q?_dalej?=", "Ú dalej"},
        {"=?iso-8859-1?q?Gr=FC=DFe_=C4?=", "Grüße Ä"},
        {"=?x-unknown?Q?=C5=BE?=", "ž"},
        {"=?UTF-8*sk?Q?=C5=A1?=", "š"},
        {"price =? not a word", "price =? not a word"},
        {"=?UTF-8?Q?a?=  after", "a  after"},
        {"=?UTF-8?Q?a?=   =?bad", "a=?bad"},
        // Undefined in windows-1250: decoded as UTF-8 with a replacement character instead.
        {"=?windows-1250?Q?=81?=", "\xEF\xBF\xBD"},
        {"=?UTF-8?Q?=FF?=", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(MIMEPart::decodeWords(c.input), c.expected) << c.input;

    const MIMEPart part("Subject: =?utf-8?Q?O=C4=8Dkovanie?=\n\n");
    EXPECT_EQ(part.header("subject"), "Očkovanie");
    EXPECT_EQ(part.header("from"), "");
}

TEST(MIMEPart, TextInDeclaredCharset) {
    // The literal is split because "e" is a hex digit and would otherwise be taken into the \x9A
    // escape.
    EXPECT_EQ(MIMEPart("Content-Type: text/plain; charset=windows-1250\n\nVy\x9A" "etrenie").text(), "Vyšetrenie");
    EXPECT_EQ(MIMEPart("Content-Type: text/plain; charset=\"ISO-8859-2\"\n\n\xB9\xBE").text(), "šž");
    // The lone byte C3 begins a two-byte sequence that never ends, so it becomes one replacement
    // character.
    EXPECT_EQ(MIMEPart("Content-Type: text/plain; charset=utf-8\n\nok \xC3").text(), "ok \xEF\xBF\xBD");
    EXPECT_EQ(MIMEPart("Content-Type: text/plain; charset=nonsense\n\n\xC5\xA1").text(), "š");
    EXPECT_EQ(MIMEPart("Content-Type: text/plain\n\n\xC5\xBE").text(), "ž");
    // The transfer encoding must be undone before the charset is applied: =8E first becomes the
    // byte 8E, which is "Ž" in windows-1250.
    EXPECT_EQ(MIMEPart("Content-Type: text/plain; charset=windows-1250\nContent-Transfer-Encoding: "
                       "quoted-printable\n\n=8Ekovanie =E8=ED").text(),
              "Žkovanie čí");

    EXPECT_EQ(MIMEPart::encoding(std::nullopt), "UTF-8");
    EXPECT_EQ(MIMEPart::encoding(""), "UTF-8");
    EXPECT_EQ(MIMEPart::encoding("x-no-such-charset"), "UTF-8");
    EXPECT_EQ(MIMEPart::encoding("utf-8"), "UTF-8");
    // Checks only that the alias is known and does not fall back to UTF-8, not which name it maps
    // to.
    EXPECT_NE(MIMEPart::encoding("latin2"), "UTF-8");
}

TEST(MIMEPart, PlainTextFromHTML) {
    // Entities are decoded once and the result is not scanned again, so "&amp;lt;" ends as "&lt;".
    // A numeric reference that is a surrogate, too large or has stray letters becomes a space, but
    // one without digits stays as text. Tag names are compared whole, so the text in "header"
    // survives although "head" is dropped. Runs of line breaks shrink to one blank line.
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<html><head><title>T</title></head><body>Hi<br>there</body></html>", "Hi\nthere"},
        {"<SCRIPT type=x>alert('<p>')</script>Text<style>p{}</STYLE>", "Text"},
        {"<header>Top</header>", "Top"},
        {"<!-- <p>hidden</p> -->Shown", "Shown"},
        {"a&nbsp;&nbsp; b", "a b"},
        {"&lt;b&gt; &quot;q&quot; &#39;s&apos; &amp;", "<b> \"q\" 's' &"},
        {"&#38;#65;", "&#65;"},
        {"&amp;lt;", "&lt;"},
        {"x&#x1F600;y&#269;", "x\xF0\x9F\x98\x80y\xC4\x8D"},
        {"a&#xD800;b", "a b"},
        {"a&#99999999999;b", "a b"},
        {"a&#1a;b", "a b"},
        {"a&#x;b &#X41;", "a&#x;b &#X41;"},
        {"Line<br/>\n\n\n\n<br >End", "Line\n\nEnd"},
        {"a <span>b</span> \n c", "a b\nc"},
        {"x <> y < z", "x <> y < z"},
        {"keep\r\n", "keep"},
    };
    for (const auto& c : cases) EXPECT_EQ(MIMEPart::plainText(c.html), c.expected) << c.html;
}

TEST(MIMEPart, PlainTextStaysLinearOnUnclosedElements) {
    // Each repetition opens a script, a comment and a tag that never close. The text has 40,000
    // times 14, or 560,000, characters, so a search to the end from each opener would take
    // billions of steps.
    std::string hostile;
    for (int i = 0; i < 40'000; ++i) hostile += "<script <!-- <";
    const auto start = std::chrono::steady_clock::now();
    const std::string text = MIMEPart::plainText(hostile);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(text.empty());
    // The limit is far above what a linear pass needs, so a slow machine passes while quadratic
    // work would not.
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}
