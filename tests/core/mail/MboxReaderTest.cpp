// The mbox reader on generated files: which "From " lines separate messages, quoting, line
// breaks, files without a final line break, deleted messages, re-reading one message, and
// messages over the limit.

#include <gtest/gtest.h>

#include "ZeltCore/mail/MboxReader.hpp"
#include "tests/support/MailStoreBuilder.hpp"
#include "tests/support/TempDir.hpp"

#include <fstream>

namespace fs = std::filesystem;
using zelt::MailImport::MboxReader;
using zelt::test::MboxOptions;
using zelt::test::TempDir;

namespace {

fs::path write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::string> messagesOf(const fs::path& file, std::uint64_t limit = 1 << 20) {
    std::vector<std::string> found;
    MboxReader reader(file, limit);
    while (auto entry = reader.next()) found.push_back(entry->tooLarge ? "<too large>" : entry->bytes);
    return found;
}

}  // namespace

TEST(MboxReader, WhichFromLinesSeparate) {
    const struct {
        const char* line;
        bool afterEmptyLine;
        bool separates;
    } cases[] = {
        {"From - Tue Mar  5 10:00:00 2024", false, true},         // Thunderbird
        {"From MAILER-DAEMON Fri Jul  8 12:08:34 2011", false, true},
        {"From lab@example.com Tue Mar 5 10:00 CET 2024", false, true},
        {"From lab@example.com Tue, 5 Mar 2024 10:00:00 +0100", true, true},
        {"From lab@example.com Tue, 5 Mar 2024 10:00:00 +0100", false, false},
        {"From ", true, true},
        {"From -", true, true},
        {"From the laboratory: your results are ready.", true, false},
        {"From 9:30 to 2024 we are closed", false, false},
        {"from - Tue Mar  5 10:00:00 2024", true, false},
        {">From - Tue Mar  5 10:00:00 2024", true, false},
        {"Fromage Tue Mar  5 10:00:00 2024", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MboxReader::isSeparator(c.line, c.afterEmptyLine), c.separates) << c.line << " / " << c.afterEmptyLine;
    }
}

TEST(MboxReader, MessagesWithFromLinesInBodiesQuotingAndLineBreaks) {
    TempDir temp;
    const std::string first = "Subject: one\n\nFrom the lab: results attached.\n>From quoted once\n>>From quoted twice\n";
    // Not after an empty line and without a postmark date: body text, never a new message.
    const std::string second = "Subject: two\n\nLine one\nFrom here on, no sugar.\n";
    const std::string third = "Subject: three\n\nlast line without a break";

    for (const bool crlf : {false, true}) {
        MboxOptions options;
        options.crlf = crlf;
        options.finalLineBreak = false;
        const fs::path file = write(temp / (crlf ? "crlf" : "lf"), zelt::test::mbox({first, second, third}, options));
        const std::string br = crlf ? "\r\n" : "\n";
        const auto messages = messagesOf(file);
        ASSERT_EQ(messages.size(), 3u) << crlf;
        EXPECT_EQ(messages[0], "Subject: one" + br + br + "From the lab: results attached." + br + ">From quoted once" + br +
                                   ">>From quoted twice" + br);
        EXPECT_EQ(messages[1], "Subject: two" + br + br + "Line one" + br + "From here on, no sugar." + br);
        EXPECT_EQ(messages[2], "Subject: three" + br + br + "last line without a break");
    }

    // A writer that did not quote: a "From " line after an empty line without a date stays
    // in the body; text before the first "From " line is no message.
    const fs::path unquoted =
        write(temp / "unquoted", "stray text\n\nFrom - Tue Mar  5 10:00:00 2024\nSubject: a\n\nHello\n\nFrom the lab.\n\n"
                                 "From - Wed Mar  6 10:00:00 2024\nSubject: b\n\nBye\n");
    EXPECT_EQ(messagesOf(unquoted),
              (std::vector<std::string>{"Subject: a\n\nHello\n\nFrom the lab.\n", "Subject: b\n\nBye\n"}));

    EXPECT_TRUE(messagesOf(temp / "absent").empty());
    EXPECT_TRUE(messagesOf(write(temp / "empty", "")).empty());
    EXPECT_TRUE(MboxReader::looksLikeMbox(unquoted) == false);
    EXPECT_TRUE(MboxReader::looksLikeMbox(temp / "lf"));
}

TEST(MboxReader, DeletedMessagesAreNoMessagesAndOneCanBeReadAgain) {
    TempDir temp;
    const fs::path file = write(
        temp / "Inbox",
        zelt::test::mbox({"X-Mozilla-Status: 0001\nSubject: kept\n\nA\n", "X-Mozilla-Status: 0009\nSubject: deleted\n\nB\n",
                          "Subject: no status\nX-Mozilla-Status2: 00000008\n\nC\n"}));
    MboxReader reader(file, 1 << 20);
    std::vector<MboxReader::Entry> entries;
    while (auto entry = reader.next()) entries.push_back(*entry);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(MboxReader::count(file, 1 << 20), 2);

    for (const MboxReader::Entry& entry : entries) {
        const auto again = MboxReader::readAt(file, entry.offset, entry.length, 1 << 20);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->bytes, entry.bytes);
        EXPECT_EQ(again->offset, entry.offset);
    }
    EXPECT_EQ(entries[1].bytes, "Subject: no status\nX-Mozilla-Status2: 00000008\n\nC\n");
    // The deleted message's place holds nothing to read.
    const std::uint64_t deletedOffset = entries[0].offset + entries[0].length + std::string("From - Tue Mar  5 10:00:00 2024\n").size();
    EXPECT_FALSE(MboxReader::readAt(file, deletedOffset, 100, 1 << 20));
}

TEST(MboxReader, MessagesOverTheLimitArePassedOverAndReadingGoesOn) {
    TempDir temp;
    const std::string big = "Subject: big\n\n" + std::string(5000, 'x') + "\n";
    const fs::path file = write(temp / "Inbox", zelt::test::mbox({"Subject: a\n\nA\n", big, "Subject: c\n\nC\n"}));
    EXPECT_EQ(messagesOf(file, 1000), (std::vector<std::string>{"Subject: a\n\nA\n", "<too large>", "Subject: c\n\nC\n"}));
    EXPECT_EQ(MboxReader::count(file, 1000), 3);

    // The empty line before the next "From " line is the mailbox's: a message of exactly the
    // limit fits, one byte more does not; also with CR LF and as the file's last message.
    for (const bool crlf : {false, true}) {
        MboxOptions options;
        options.crlf = crlf;
        // "Subject: x", an empty line, the body line: three line breaks around the body.
        const std::size_t body = 1000 - 10 - 3 * (crlf ? 2 : 1);
        const std::string exact = "Subject: e\n\n" + std::string(body, 'e') + "\n";
        const std::string over = "Subject: o\n\n" + std::string(body + 1, 'o') + "\n";
        const fs::path limits = write(temp / (crlf ? "LimitsCRLF" : "Limits"), zelt::test::mbox({exact, over, exact}, options));
        const auto read = messagesOf(limits, 1000);
        ASSERT_EQ(read.size(), 3u) << crlf;
        EXPECT_EQ(read[0].size(), 1000u) << crlf;
        EXPECT_EQ(read[1], "<too large>") << crlf;
        EXPECT_EQ(read[2].size(), 1000u) << crlf;
    }

    // Lines longer than the reader's block cross its refills whole.
    const std::string longLine = "Subject: long\n\n" + std::string(3'000'000, 'y') + "\nend\n";
    const fs::path longFile = write(temp / "Long", zelt::test::mbox({longLine, "Subject: after\n\nZ\n"}));
    EXPECT_EQ(messagesOf(longFile, 8 << 20), (std::vector<std::string>{longLine, "Subject: after\n\nZ\n"}));
}
