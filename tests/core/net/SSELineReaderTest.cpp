/*
 * Checks that a byte stream is cut into the same lines however it is split into chunks. The reader
 * hands each line to a callback, and finish() must follow the last feed() to deliver a line that
 * has no ending. CR, LF and CR LF each end one line, so a CR at the end of a chunk has to be
 * remembered until the next byte is known.
 */
#include "ZeltCore/net/SSELineReader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

std::vector<std::string> linesOf(const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    SSELineReader reader([&](std::string_view line) { lines.emplace_back(line); });
    for (const auto& chunk : chunks) reader.feed(chunk);
    reader.finish();
    return lines;
}

TEST(SSELineReaderTest, LineEndings) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> lines;
    };
    // In the mixed case "d\n\re" gives "d", then an empty line ended by the CR, then "e" from
    // finish(). A stream that ends in a line break gets no extra empty line.
    const std::vector<Case> cases = {
        {"line feeds", "a\nb\n\nc\n", {"a", "b", "", "c"}},
        {"carriage returns", "a\rb\r\rc\r", {"a", "b", "", "c"}},
        {"both together", "a\r\nb\r\n\r\nc\r\n", {"a", "b", "", "c"}},
        {"mixed", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
        {"last line without ending", "a\nlast", {"a", "last"}},
        {"line feed then carriage return is two endings", "a\n\rb", {"a", "", "b"}},
        {"empty stream", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf({c.stream}), c.lines) << c.name;
}

TEST(SSELineReaderTest, EverySplitPointGivesTheSameLines) {
    // Has all three endings and a two-byte UTF-8 character, so some splits fall inside a CR LF or
    // a character. Empty lines and the comment line are passed on too, which makes eight.
    const std::string stream =
        "event: x\r\ndata: {\"delta\":\"\xc5\xa1\"}\r\n\r\ndata: two\rdata: three\n\n: comment\r\ndata: [DONE]\r\n";
    const std::vector<std::string> whole = linesOf({stream});
    ASSERT_EQ(whole.size(), 8u);
    for (std::size_t i = 0; i <= stream.size(); ++i) {
        EXPECT_EQ(linesOf({stream.substr(0, i), stream.substr(i)}), whole) << "split at " << i;
        // Starting at j = i also tries an empty middle chunk; steps of 7 limit the number of
        // pairs.
        for (std::size_t j = i; j <= stream.size(); j += 7)
            EXPECT_EQ(linesOf({stream.substr(0, i), stream.substr(i, j - i), stream.substr(j)}), whole)
                << "split at " << i << " and " << j;
    }
    // One byte at a time.
    std::vector<std::string> bytes;
    for (char c : stream) bytes.emplace_back(1, c);
    EXPECT_EQ(linesOf(bytes), whole);
}

TEST(SSELineReaderTest, CarriageReturnAtTheEndOfAChunkWithEmptyChunksBetween) {
    // If the empty chunk cleared the remembered CR, the LF would add an empty line between "a" and
    // "b".
    EXPECT_EQ(linesOf({"a\r", "", "\nb"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(linesOf({"a\r", "\r", "\nb"}), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
}  // namespace zelt
