/*
 * Checks the reading of Numbers documents layer by layer, from compressed bytes up to finished
 * tables. Snappy blocks are unpacked into a stream, the stream is framed into messages, and
 * messages are split into wire fields; the upper tests then write whole documents and read them
 * through Spreadsheet::tables. Damage is treated differently by layer: the low-level decoders stop
 * quietly and keep what came before, while a damaged archive entry or an exceeded limit throws
 * ReadError. In the documents, records refer to each other by number: a table model names its
 * tiles and its string list.
 */
#include "ZeltCore/tableimport/NumbersArchive.hpp"
#include "ZeltCore/tableimport/Spreadsheet.hpp"
#include "tests/support/DamagedZip.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/SpreadsheetPrinting.hpp"
#include "tests/support/NumbersWriter.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::Spreadsheet {
namespace {

using test::IWARecord;
using test::TileRow;


// Takes ints so that values such as 0xFF can be listed without a narrowing error, and keeps zero
// bytes, at which a plain string literal would end.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// snappy() appends to its output and takes the largest allowed size; one mebibyte is far more than
// the blocks here need.
std::string decompress(std::string_view block) {
    std::string out;
    snappy(block, out, 1 << 20);
    return out;
}

TEST(Snappy, DecodesElementsAndStopsQuietlyAtDamage) {
    struct Case {
        std::string name;
        std::string block;
        std::string output;
    };
    // A block begins with its stated length, which is not relied on. The low two bits of a tag
    // give the kind of element, the upper six its length: 4 << 2 is a literal of 4 + 1 = 5 bytes.
    // In the overlapping case "ab" is followed by a copy of 4 + 4 = 8 bytes from 2 back, which
    // reads bytes it has just written and yields ten characters.
    const std::vector<Case> cases{
        {"literal", bytes({5, 4 << 2, 'h', 'e', 'l', 'l', 'o'}), "hello"},
        {"long literal length", bytes({0, 60 << 2, 1, 'a', 'b'}), "ab"},
        {"overlapping copy, 11-bit offset", bytes({9, 1 << 2, 'a', 'b', 1 | (4 << 2), 2}), "ababababab"},
        {"2-byte offset copy", bytes({0, 2 << 2, 'x', 'y', 'z', 2 | (5 << 2), 3, 0}), "xyzxyzxyz"},
        {"4-byte offset copy", bytes({0, 0, 'q', 3 | (2 << 2), 1, 0, 0, 0}), "qqqq"},
        {"literal cut off", bytes({0, 4 << 2, 'h', 'e'}), ""},
        {"copy offset 0 ends the block", bytes({0, 0, 'a', 2 | (3 << 2), 0, 0, 0, 'b'}), "a"},
        {"offset beyond the output", bytes({0, 0, 'a', 1, 9, 0, 'b'}), "a"},
        {"copy offset cut off", bytes({0, 0, 'a', 2}), "a"},
        {"only length bytes", bytes({0x80, 0x81}), ""},
        {"nothing after the length", bytes({3}), ""},
        {"stated length ignored", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 'z'}), "z"},
        {"literal claiming 4 GB", bytes({0, 63 << 2, 0xFF, 0xFF, 0xFF, 0xFF, 'b'}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decompress(c.block), c.output) << c.name;

    // Copies reach back only into their own block.
    std::string out = "prefix";
    // A copy of four bytes from 1 back, as the first element of its block. The output already
    // holds six bytes, but they belong to earlier blocks, so the copy ends the block and adds
    // nothing.
    snappy(bytes({0, 1 | (0 << 2), 1}), out, 100);
    EXPECT_EQ(out, "prefix");
}

TEST(Snappy, OutputBeyondTheLimitIsRefused) {
    // A four-byte copy tag asking for 64 bytes at a time, repeated: tiny input, large output.
    std::string block = bytes({0, 0, 'a'});
    // Unlimited, the hundred copies would give 1 + 100 * 64 = 6401 bytes from an input of about
    // 300.
    for (int i = 0; i < 100; ++i) block += bytes({2 | (63 << 2), 1, 0});
    std::string out;
    EXPECT_THROW(snappy(block, out, 1000), ReadError);
    // The limit is checked before bytes are appended, so the output stays within it even when the
    // call throws.
    EXPECT_LE(out.size(), 1000u);
    EXPECT_EQ(decompress(test::snappyCompress(std::string(5000, 'z') + "tail")), std::string(5000, 'z') + "tail");
}

TEST(NumbersArchive, ReadsWireFieldsUntilTheFirstMalformedOne) {
    // One field of each supported wire type. 300 needs two varint bytes, so the joining of
    // seven-bit groups is tested too.
    const std::string message = test::ProtoMessage()
                                    .varint(1, 300)
                                    .fixed64(2, 0x0102030405060708)
                                    .bytes(3, "abc")
                                    .fixed32(4, 7)
                                    .str();
    const auto all = fields(message);
    ASSERT_EQ(all.size(), 4u);
    // Number, wire type, varint value, bytes. The fixed-width fields below leave their content as
    // raw bytes, 8 or 4 of them.
    EXPECT_EQ(all[0], (Field{1, 0, 300, {}}));
    EXPECT_EQ(all[1].wire, 1);
    EXPECT_EQ(all[1].bytes.size(), 8u);
    EXPECT_EQ(all[2].bytes, "abc");
    EXPECT_EQ(all[3].bytes.size(), 4u);

    struct Case {
        std::string name;
        std::string tail;
    };
    // Each tail follows the four good fields and must add no fifth. The last one states a length
    // of 2^64 - 1: added to a position it would wrap round to just before that position and pass a
    // careless check against the end.
    for (const Case& c : std::vector<Case>{
             {"group", bytes({(5 << 3) | 3})},
             {"length past the end", bytes({(5 << 3) | 2, 10, 'x'})},
             {"varint of eleven bytes", bytes({5 << 3, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 1})},
             {"cut varint", bytes({5 << 3, 0x80})},
             {"length beyond 63 bits",
              bytes({(5 << 3) | 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
         }) {
        EXPECT_EQ(fields(message + c.tail).size(), 4u) << c.name;
    }
}

TEST(NumbersArchive, FramesRecordsAndStopsAtACutBody) {
    const std::vector<IWARecord> records{{10, 6005, "body-one"}, {11, 1, "two"}};
    const std::string stream = test::iwaStream(records);
    EXPECT_EQ(messages(stream), (std::vector<Message>{{10, 6005, "body-one"}, {11, 1, "two"}}));
    // One byte less cuts the body of the second record. The record is dropped whole, not returned
    // with a shortened body.
    EXPECT_EQ(messages(stream.substr(0, stream.size() - 1)), (std::vector<Message>{{10, 6005, "body-one"}}));

    // A chunk whose length runs past the part ends the part; the chunks before it stay.
    const std::string part = test::iwaPart(records, 8);
    EXPECT_EQ(decompressedStream(part, 1 << 20), stream);
    const std::string cut = part.substr(0, part.size() - 1);
    const std::string partial = decompressedStream(cut, 1 << 20);
    EXPECT_LT(partial.size(), stream.size());
    // What was unpacked before the cut must be an unchanged beginning of the full stream.
    EXPECT_EQ(stream.substr(0, partial.size()), partial);
}

class SpreadsheetNumbers : public ::testing::Test {
protected:
    // Writes the parts as a document and reads it back. The two forms have different file names,
    // so one test can write both side by side.
    std::vector<Table> read(const std::vector<std::pair<std::string, std::vector<IWARecord>>>& parts,
                            bool package = false, const Limits& limits = {}) {
        const auto file = dir_ / (package ? "package.numbers" : "log.numbers");
        test::writeNumbers(file, parts, package);
        return Spreadsheet::tables(file, limits);
    }
    // Returns the message of the ReadError, or "no error", so that a document accepted by mistake
    // shows up as a plain text difference. Other exceptions pass through and fail the test.
    std::string failure(const std::vector<std::pair<std::string, std::vector<IWARecord>>>& parts,
                        const Limits& limits = {}) {
        try {
            read(parts, false, limits);
        } catch (const ReadError& error) {
            return error.what();
        }
        return "no error";
    }
    test::TempDir dir_;
};

// Two tables (the second spread over two tiles), one string list, records in two parts.
std::vector<std::pair<std::string, std::vector<IWARecord>>> sampleDocument() {
    std::vector<TileRow> big;
    // A full tile of 256 rows. Row numbers start again at 0 in the next tile, so its row r is row
    // 256 + r of the table.
    for (std::uint64_t r = 0; r < 256; ++r) big.push_back({r, {test::numberCell(static_cast<double>(r))}});
    std::vector<TileRow> rest;
    for (std::uint64_t r = 0; r < 44; ++r) rest.push_back({r, {test::numberCell(static_cast<double>(256 + r))}});
    rest.push_back({44, {test::numberCell(-1)}});  // beyond the declared 300 rows

    // Dates count seconds from 2001-01-01, so 731320200 falls on 2024-03-05 at 08:30. Decimals
    // store their exponent with an offset of 6176: 725 with 6175 is 725 * 10^-1 = 72.5. Key 99 is
    // missing from the string list on purpose.
    const std::vector<TileRow> tile{
        {0, {test::stringCell(1), test::stringCell(2), test::stringCell(3)}},
        {1,
         {test::dateCell(731320200), test::numberCell(72.5), std::nullopt, test::stringCell(99)},
         true},
        {2, {test::decimalCell(725, 6175), test::decimalCell(725, 6175, true), test::cellRecord(6, std::string(16, '\0'))},
         false, true},
    };
    // The strings and the tile of the first table lie in a part before the one with its model, so
    // references have to be resolved across parts. The long table names string list 0, which does
    // not exist, and needs none because it holds numbers.
    return {
        {"Index/Tables/DataList-1.iwa",
         {{20, 6005, test::stringListBody({{1, "Date"}, {2, "Weight"}, {3, "Note"}})},
          {21, 6002, test::tileBody(tile)}}},
        {"Index/Document.iwa",
         {{1, 6001, test::tableModelBody("Readings", 3, 4, {21}, 20)},
          {2, 9999, "ignored"},
          {3, 6001, test::tableModelBody("Long", 300, 1, {30, 31}, 0)},
          {30, 6002, test::tileBody(big)},
          {31, 6002, test::tileBody(rest)}}},
        {"Index/Stylesheet.iwa", {{40, 6001, test::tableModelBody("Style", 1, 1, {}, 0)}}},
    };
}

TEST_F(SpreadsheetNumbers, ReadsTablesTilesAndStrings) {
    const auto tables = read(sampleDocument());
    // The model in the stylesheet part is not counted as a table.
    ASSERT_EQ(tables.size(), 2u);
    const Table& log = tables[0];
    EXPECT_EQ(log.name, "Readings");
    ASSERT_EQ(log.rows.size(), 3u);
    // The table declares four columns but this row stores three cells; the rest is filled with an
    // empty one.
    EXPECT_EQ(log.rows[0], (std::vector<Cell>{T("Date"), T("Weight"), T("Note"), E}));
    EXPECT_EQ(log.rows[1][0].string(), "2024-03-05T08:30:00");
    EXPECT_EQ(log.rows[1][1], N(72.5));
    EXPECT_EQ(log.rows[1][2], E);
    EXPECT_EQ(log.rows[1][3], T(""));  // a key the list does not hold
    EXPECT_EQ(log.rows[2][0], N(72.5));
    EXPECT_EQ(log.rows[2][1], N(-72.5));
    EXPECT_EQ(log.rows[2][2].string(), "2001-01-01T00:00:00");  // flags 6: the date replaces the number

    const Table& longTable = tables[1];
    ASSERT_EQ(longTable.rows.size(), 300u);
    // Stops at the first wrong row, since a misplaced tile would otherwise report hundreds.
    for (std::size_t r = 0; r < 300; ++r) ASSERT_EQ(longTable.rows[r], (std::vector<Cell>{N(double(r))})) << r;

    // The package form must give exactly the same tables as the single file.
    EXPECT_EQ(read(sampleDocument(), true), tables);
}

TEST_F(SpreadsheetNumbers, CellFlagsDecideTheValue) {
    // The last record of each row ends its storage: one too short for its double, one too
    // short for a record at all.
    const std::vector<TileRow> tile{
        {0,
         {test::cellRecord(3, std::string(16, '\x01') + test::numberCell(4.0).substr(12)),
          test::cellRecord(8 | 2, test::numberCell(1).substr(12) + bytes({5, 0, 0, 0})), test::cellRecord(2, "short")}},
        {1, {std::string(11, 'x')}}};
    const auto tables = read({{"Index/Document.iwa",
                               {{1, 6001, test::tableModelBody("T", 2, 4, {5}, 6)},
                                {5, 6002, test::tileBody(tile)},
                                {6, 6005, test::stringListBody({{5, "five"}})}}}});
    ASSERT_EQ(tables.size(), 1u);
    // Row 0 by its flags: 3 announces a decimal and a double, and the double 4 wins; 8 | 2
    // announces a double and a string key, and the string wins; 2 announces a double, but five
    // bytes can't hold one, so the value stays 0. Row 1 has 11 bytes, less than the 12 that
    // precede a value, and gives no cell.
    EXPECT_EQ(tables[0].rows, (Rows{{N(4), T("five"), N(0), E}, {E, E, E, E}}));
}

TEST_F(SpreadsheetNumbers, OddDocuments) {
    // Neither of these parts is searched for tables, so nothing is left to read. That is an error,
    // unlike a document part without a table model, which gives an empty list further down.
    EXPECT_EQ(failure({{"Index/Stylesheet.iwa", {}}, {"Index/ViewState.iwa", {}}}),
              "The spreadsheet could not be read (no table data found).");
    test::writeBytes(dir_ / "plain.numbers", "not a zip");
    EXPECT_THROW(Spreadsheet::tables(dir_ / "plain.numbers"), ReadError);
    std::filesystem::create_directories(dir_ / "empty.numbers");
    EXPECT_THROW(Spreadsheet::tables(dir_ / "empty.numbers"), ReadError);

    // A part the archive cannot give whole is an error naming the document, a package by its own name.
    for (const bool package : {false, true}) {
        const auto file = dir_ / (package ? "damaged package.numbers" : "damaged.numbers");
        test::writeNumbers(file, sampleDocument(), package);
        // In a package the parts lie in an inner Index.zip, so the damage goes there, while the
        // message must still name the package.
        test::breakZipEntryChecksum(package ? file / "Index.zip" : file, "Index/Document.iwa");
        try {
            Spreadsheet::tables(file);
            ADD_FAILURE() << "no error";
        } catch (const ReadError& error) {
            EXPECT_EQ(error.kind(), ReadError::Kind::damaged);
            EXPECT_EQ(error.what(), "The spreadsheet \u201C" + file.filename().string() +
                                        "\u201D could not be read: a part of it is damaged.");
        }
    }

    // No table model is no error; an invalid name is repaired.
    EXPECT_TRUE(read({{"Index/Document.iwa", {{1, 1, "x"}}}}).empty());
    // The byte FF can't occur in UTF-8 and becomes one replacement character. A table of zero rows
    // and columns is still listed.
    const auto named = read({{"Index/Document.iwa", {{1, 6001, test::tableModelBody("Bad \xFF name", 0, 0, {}, 0)}}}});
    EXPECT_EQ(named.at(0).name, "Bad \uFFFD name");
}

TEST_F(SpreadsheetNumbers, ATileIsPlacedOnceHoweverOftenItIsNamed) {
    // The first slot that names the tile gets its row; later slots and other tables naming it
    // again get nothing. The default shape once took seconds to read from under a kilobyte.
    for (const test::RepeatedTile& shape : {test::RepeatedTile{2, 600, 3, 2}, test::RepeatedTile{}}) {
        const auto tables = read(test::repeatedTileDocument(shape));
        ASSERT_EQ(tables.size(), shape.models);
        const Rows& first = tables[0].rows;
        ASSERT_EQ(first.size(), shape.rows);
        EXPECT_EQ(first[0], (std::vector<Cell>{T("x")}));
        // Tiles cover 256 rows, so rows 256 and 512 are where the second and third slot would
        // repeat the tile. Row 1 follows the one row that was placed.
        for (const std::size_t r : {1, 256, 512}) EXPECT_EQ(first[r], (std::vector<Cell>{E})) << r;
        EXPECT_EQ(tables[1].rows[0], (std::vector<Cell>{E}));
    }
}

TEST_F(SpreadsheetNumbers, HostileSizesAreRefused) {
    struct Case {
        std::string name;
        std::uint64_t rows;
        std::uint64_t columns;
        std::string message;
    };
    // The sizes are merely declared and no tile follows, so they must be refused before room is
    // made for them. In the last case rows and columns are each within their limit, but their
    // product is 200 million cells.
    for (const Case& c : std::vector<Case>{
             {"rows", 1'000'000'000'000, 1, "The spreadsheet could not be read (a table has more than 200000 rows)."},
             {"columns", 1, 1u << 31, "The spreadsheet could not be read (a row has more than 1000 columns)."},
             {"cells", 200'000, 1'000, "The spreadsheet could not be read (the file holds more than 4000000 cells)."},
         }) {
        EXPECT_EQ(failure({{"Index/Document.iwa", {{1, 6001, test::tableModelBody("Huge", c.rows, c.columns, {}, 0)}}}}),
                  c.message)
            << c.name;
    }

    // A tile row with more cells than any table may have.
    const std::vector<TileRow> wide{{0, std::vector<std::optional<std::string>>(1001)}};
    // There is no table model here: the width is refused while the tile itself is read, whether or
    // not a table uses it.
    EXPECT_EQ(failure({{"Index/Document.iwa", {{5, 6002, test::tileBody(wide)}}}}),
              "The spreadsheet could not be read (a row has more than 1000 columns).");

    // One long string named by many cells: every cell holds a copy of its text.
    std::vector<TileRow> named;
    for (std::uint64_t r = 0; r < 200; ++r) named.push_back({r, {test::stringCell(1)}});
    // The file stores the text once, at 1 MiB, but 200 cells would hold 200 MiB of copies. The
    // limit therefore has to count the text handed out, not the text stored.
    EXPECT_EQ(failure({{"Index/Document.iwa",
                        {{1, 6001, test::tableModelBody("T", 200, 1, {5}, 6)},
                         {5, 6002, test::tileBody(named)},
                         {6, 6005, test::stringListBody({{1, std::string(1 << 20, 'y')}})}}}}),
              "The spreadsheet could not be read (the file holds more than 128 MB of text).");

    // A part that decompresses past the limit: 150 bytes of copies ask for 3 kB each chunk.
    std::string block = bytes({0, 0, 'a'});
    for (int i = 0; i < 50; ++i) block += bytes({2 | (63 << 2), 1, 0});
    std::string part;
    // A chunk starts with a zero byte and its length in three bytes, lowest first. The block has 3
    // + 50 * 3 = 153 bytes, so the length fits the first of them. Unpacked, a chunk gives 1 + 50 *
    // 64 = 3201 bytes and thirty give 96030.
    for (int i = 0; i < 30; ++i) part += bytes({0, static_cast<int>(block.size()), 0, 0}) + block;
    // Written straight into the archive, because this part is raw chunks and not a list of
    // records.
    test::writeZip(dir_ / "bomb.numbers", {{"Index/Document.iwa", part}});
    Limits limits;
    // 65536 bytes: a single chunk stays far below it, so the refusal shows that the limit counts
    // the part as a whole.
    limits.partBytes = 64 << 10;
    try {
        Spreadsheet::tables(dir_ / "bomb.numbers", limits);
        FAIL();
    } catch (const ReadError& error) {
        EXPECT_STREQ(error.what(), "The spreadsheet could not be read (its data is larger than 65536 bytes).");
    }
}

}  // namespace
}  // namespace zelt::Spreadsheet
