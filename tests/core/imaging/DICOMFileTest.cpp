/*
 * Builds DICOM files byte by byte and checks what DICOMFile reads from them: the transfer syntax,
 * the values kept by tag, the typed accessors with their defaults, and where the pixel data lies.
 * Most tests join elements into a data set, wrap it with part10() and a meta group, and parse it
 * in memory through parsed() or explicitFile(); the first test goes through files on disk, since
 * size, file kind and path matter there. Damaged, deeply nested and very large inputs check that
 * parsing ends and keeps what it should. The last test covers the fixed names, display rows and
 * error texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using namespace zelt::test::dicom;

namespace {

// Throws on input that is not accepted, so that the running test fails there instead of reading an
// empty optional.
DICOMFile parsed(const std::string& bytes) {
    auto file = DICOMFile::parse(bytes);
    if (!file) throw std::runtime_error("not parsed");
    return *file;
}

// The file has a meta group even when the data set is empty, so tags then still holds the group's
// own entries, as the full comparison in DamagedDataSetsKeepWhatCameBefore shows.
DICOMFile explicitFile(const std::string& dataSet) { return parsed(part10(fileMeta(explicitLittleEndian), dataSet)); }

std::string lo(std::uint16_t group, std::uint16_t element, std::string_view value) {
    return explicitElement(group, element, "LO", value);
}

}  // namespace

// The marker "DICM" follows 128 bytes of preamble, which makes 132 bytes the least that isDICOM()
// can accept. read() asks for more: 140 bytes are refused and 141 are enough. The files are named
// after their sizes.
TEST(DICOMFile, RecognisesFilesByTheirMarkerAndSize) {
    const zelt::test::TempDir dir;
    const std::string marker = std::string(128, '\0') + "DICM";
    test::writeBytes(dir / "140", marker + std::string(8, '\0'));
    test::writeBytes(dir / "141", marker + std::string(9, '\xFF'));
    test::writeBytes(dir / "132", marker);
    test::writeBytes(dir / "131", marker.substr(0, 131));
    // At 172 bytes it is long enough for both checks, so the wrong marker alone must get it
    // refused.
    test::writeBytes(dir / "other", std::string(128, '\0') + "DICX" + std::string(40, '\0'));

    EXPECT_FALSE(DICOMFile::read(dir / "140"));
    const auto smallest = DICOMFile::read(dir / "141");
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->path, dir / "141");
    // Nothing in the nine bytes after the marker gives an element, so the file is accepted with
    // the default syntax and no tags.
    EXPECT_EQ(smallest->transferSyntax, implicitLittleEndian);
    EXPECT_TRUE(smallest->tags.empty());
    EXPECT_FALSE(smallest->hasPixels());
    EXPECT_FALSE(DICOMFile::read(dir / "other"));
    EXPECT_FALSE(DICOMFile::read(dir / "missing"));
    EXPECT_FALSE(DICOMFile::read(dir.path()));

    EXPECT_TRUE(DICOMFile::isDICOM(dir / "132"));
    EXPECT_TRUE(DICOMFile::isDICOM(dir / "141"));
    EXPECT_FALSE(DICOMFile::isDICOM(dir / "131"));
    EXPECT_FALSE(DICOMFile::isDICOM(dir / "other"));
    EXPECT_FALSE(DICOMFile::isDICOM(dir / "missing"));

    // A named pipe without a writer answers at once.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until something opens it for writing. Both calls
    // must avoid that wait, or a pipe in a scanned folder would hang the program, and this test
    // with it.
    EXPECT_FALSE(DICOMFile::isDICOM(dir / "pipe"));
    EXPECT_FALSE(DICOMFile::read(dir / "pipe"));
}

// The meta group is explicit whatever follows it; its transfer syntax decides how the data set
// after it is read. A wrong choice shows at once, because an implicit header has a length where an
// explicit one has its VR.
TEST(DICOMFile, TheTransferSyntaxChoosesTheDataSetEncoding) {
    // Explicit meta group, implicit data set.
    const auto implicitFile = parsed(part10(fileMeta(implicitLittleEndian, ' '),
                                            implicitElement(0x0008, 0x0060, "CT") + implicitElement(0x0028, 0x0010, le16(512))));
    // This UID has 17 characters and DICOM values have an even length, so it is written with a pad
    // character that must not remain in the text compared here.
    EXPECT_EQ(implicitFile.transferSyntax, implicitLittleEndian);
    EXPECT_EQ(implicitFile.modality(), "CT");
    EXPECT_EQ(implicitFile.rows(), 512);

    // No meta group at all: the default syntax, so implicit VR.
    const auto bare = parsed(part10("", implicitElement(0x0008, 0x0060, "MR")));
    EXPECT_EQ(bare.modality(), "MR");
    EXPECT_EQ(bare.transferSyntax, implicitLittleEndian);

    // Big endian is read with little-endian numbers: neither the size nor the pixels are found.
    const std::string bigEndianDataSet = std::string("\x00\x28\x00\x10", 4) + "US" + std::string("\x00\x02\x02\x00", 4) +
                                         std::string("\x7F\xE0\x00\x10", 4) + "OW" + std::string(2, '\0') +
                                         std::string("\x00\x00\x00\x04", 4) + "abcd";
    const auto bigEndian = parsed(part10(fileMeta(explicitBigEndian), bigEndianDataSet));
    EXPECT_EQ(bigEndian.transferSyntax, explicitBigEndian);
    // Taken as little endian, the tag 0028,0010 becomes 2800,1000 and its length of 2 becomes 512,
    // with 18 bytes left in the file. Rows therefore keep their default of 0.
    EXPECT_EQ(bigEndian.rows(), 0);
    EXPECT_FALSE(bigEndian.hasPixels());
    EXPECT_EQ(bigEndian.pixelOffset, 0);
}

TEST(DICOMFile, KeepsShortValuesAsTextAndSizesAsNumbers) {
    // 512 bytes is the longest text that is kept; 513 bytes are dropped whole, not shortened.
    const std::string dataSet =
        lo(0x0008, 0x1030, std::string(512, 'a')) + lo(0x0008, 0x103E, std::string(513, 'b')) +
        lo(0x0018, 0x1030, "    ") + explicitElement(0x0018, 0x0050, "DS", std::string("2.5\0", 4)) +
        explicitElement(0x0018, 0x1000, "US", "7") +                       // one byte: text
        explicitElement(0x0018, 0x1001, "US", le16(300) + le16(9)) +      // first number
        explicitElement(0x0018, 0x1002, "FL", "abcd") +                   // binary: never kept
        explicitElement(0x0018, 0x1003, "OB", "ab") + explicitElement(0x0008, 0x0070, "LO", "Sch\xF6n ") +
        explicitElement(0x0028, 0x0010, "US", std::string("\x00\x02", 2)) +
        explicitElement(0x0028, 0x0011, "UN", le16(384)) +                // whatever the VR
        explicitElement(0x0028, 0x0100, "OW", le16(8)) + explicitElement(0x0028, 0x0101, "US", "") +
        explicitSequence(0x0040, 0x0275, item(lo(0x0008, 0x0060, "XX")));
    const auto file = explicitFile(dataSet);

    EXPECT_EQ(file.string(0x00081030), std::string(512, 'a'));
    EXPECT_FALSE(file.tags.contains(0x0008103E));
    // A value of spaces is trimmed to nothing but keeps its entry, so tags can tell it from an
    // absent element, while string() reports both as no value.
    EXPECT_EQ(file.tags.at(0x00181030), "");
    EXPECT_FALSE(file.string(0x00181030));
    // The description itself is the text that was too long, so the accessor falls back to
    // 0018,1030, which is blank here.
    EXPECT_EQ(file.seriesDescription(), "");
    EXPECT_EQ(file.string(0x00180050), "2.5");
    // One byte is too short for a 16-bit number, so it is kept as the character it is: "7", not
    // its code 55.
    EXPECT_EQ(file.string(0x00181000), "7");
    EXPECT_EQ(file.string(0x00181001), "300");
    EXPECT_FALSE(file.tags.contains(0x00181002));
    EXPECT_FALSE(file.tags.contains(0x00181003));
    // A sequence leaves no entry of its own, and what its items hold does not appear among the
    // file's values.
    EXPECT_FALSE(file.tags.contains(0x00400275));
    EXPECT_FALSE(file.tags.contains(0x00080060));  // only inside the sequence
    // The byte F6 is ö in Latin-1 and comes out as UTF-8, with the trailing space removed.
    EXPECT_EQ(file.string(0x00080070), "Sch\u00F6n");
    // The bytes 00 02 with the low one first are 0x0200, which is 512.
    EXPECT_EQ(file.rows(), 512);
    EXPECT_EQ(file.columns(), 384);
    EXPECT_EQ(file.bitsAllocated(), 8);
    EXPECT_EQ(file.bitsStored(), 8);  // empty value: falls back to bits allocated

    // The same size tags in implicit VR are numbers too.
    const auto implicitFile = parsed(part10(fileMeta(implicitLittleEndian), implicitElement(0x0028, 0x0011, le16(0x0102))));
    // Implicit VR gives no type with the element, so the reader has to know by the tag that this
    // is a number: 0x0102 is 258.
    EXPECT_EQ(implicitFile.columns(), 258);
}

TEST(DICOMFile, NumbersTakeTheFirstValueTrimmed) {
    // One text with what integer() and number() make of it, as the two differ: "1e3" is a number
    // but not an integer.
    struct Case {
        std::string value;
        std::optional<std::int64_t> integer;
        std::optional<double> number;
    };
    // Values are separated by backslashes, and an empty first one is passed over, so "\12" gives
    // 12. Text after the digits spoils the whole value. Twenty nines exceed a 64-bit integer,
    // whose limit is about 9.2e18, but still fit a double as 1e20.
    const Case cases[] = {
        {"7\\8", 7, 7.0},
        {"\\12", 12, 12.0},
        {"1.5", std::nullopt, 1.5},
        {"\t\t", std::nullopt, std::nullopt},
        {"\t+42 ", 42, 42.0},
        {"-1024", -1024, -1024.0},
        {"\xA0" "5\xA0", 5, 5.0},  // Latin-1 no-break spaces
        {"1e3", std::nullopt, 1000.0},
        {"12abc", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, 1e20},
    };
    for (const auto& c : cases) {
        // A space is added to texts of odd length, since DICOM values must have an even one;
        // trimming has to take it off again.
        const auto file = explicitFile(lo(0x0028, 0x1052, c.value.size() % 2 ? c.value + " " : c.value));
        EXPECT_EQ(file.integer(0x00281052), c.integer) << c.value;
        EXPECT_EQ(file.number(0x00281052), c.number) << c.value;
    }
    // An absent element gives no value rather than 0, which would pass for a real number.
    EXPECT_FALSE(explicitFile("").integer(0x00281052));
}

TEST(DICOMFile, AccessorsFallBackToFixedDefaults) {
    const auto empty = explicitFile("");
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.bitsAllocated(), 16);
    // Bits stored follows bits allocated, which is 16 by default; in the earlier test with 8
    // allocated it gives 8.
    EXPECT_EQ(empty.bitsStored(), 16);
    EXPECT_FALSE(empty.isSigned());
    EXPECT_EQ(empty.samplesPerPixel(), 1);
    EXPECT_EQ(empty.photometric(), "MONOCHROME2");
    EXPECT_EQ(empty.frames(), 1);
    // Slope 1 and intercept 0 leave stored pixel values as they are, which makes them harmless
    // defaults. A window has no such neutral value and stays empty.
    EXPECT_EQ(empty.slope(), 1.0);
    EXPECT_EQ(empty.intercept(), 0.0);
    EXPECT_FALSE(empty.windowCenter());
    EXPECT_EQ(empty.seriesUID(), "");
    EXPECT_FALSE(empty.seriesNumber());
    EXPECT_FALSE(empty.laterality());

    const auto file = explicitFile(explicitElement(0x0018, 0x1030, "LO", "Protocol") +
                                   explicitElement(0x0028, 0x1050, "DS", "40\\400") +
                                   explicitElement(0x0028, 0x1051, "DS", "400 "));
    // Without a series description the protocol name in 0018,1030 takes its place.
    EXPECT_EQ(file.seriesDescription(), "Protocol");
    // A file may offer several windows, here with centres 40 and 400; the first one counts.
    EXPECT_EQ(file.windowCenter(), 40.0);
    EXPECT_EQ(file.windowWidth(), 400.0);
}

// Case and padding do not matter, but the code must be a single letter: "LR" gives no side rather
// than a guess.
TEST(DICOMFile, LateralityNamesOneSide) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"l ", "Left"}, {"R ", "Right"}, {"B ", "Both sides"}, {"LR", std::nullopt}, {"  ", std::nullopt}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(explicitFile(explicitElement(0x0020, 0x0060, "CS", value)).laterality(), expected) << value;
    }
    // The image laterality comes first.
    const auto both = explicitFile(explicitElement(0x0020, 0x0060, "CS", "R ") + explicitElement(0x0020, 0x0062, "CS", "L "));
    EXPECT_EQ(both.laterality(), "Left");
}

TEST(DICOMFile, LocatesNativeAndEncapsulatedPixelData) {
    const std::string size = pixelAttributes({.rows = 2, .columns = 2});
    const std::string after = lo(0x0008, 0x0060, "CT");  // after the pixels: never read

    const std::string native = part10(fileMeta(explicitLittleEndian), size + nativePixelData("abcdefgh") + after);
    const auto file = parsed(native);
    // The offset counts from the start of the file, preamble and meta group included, so it can be
    // used on the file directly.
    EXPECT_EQ(file.pixelOffset, static_cast<std::int64_t>(native.find("abcdefgh")));
    EXPECT_EQ(file.pixelLength, 8);
    EXPECT_FALSE(file.encapsulated);
    EXPECT_TRUE(file.hasPixels());
    // Parsing ends at the pixel data, so elements stored behind it are missing from tags.
    EXPECT_FALSE(file.tags.contains(0x00080060));

    // A defined length larger than the rest of the file is clamped.
    const std::string cut = part10(fileMeta(explicitLittleEndian), size + explicitHeader(0x7FE0, 0x0010, "OW", 1000) + "abcd");
    // The header promises 1000 bytes and four follow. Clamping keeps offset plus length within the
    // file for whoever reads the pixels.
    EXPECT_EQ(parsed(cut).pixelLength, 4);

    // An empty offset table: the fragment is the second item.
    const std::string empty = part10(fileMeta(jpegBaseline), size + encapsulatedPixelData({"JPEGDATA", "second"}));
    const auto emptyTable = parsed(empty);
    EXPECT_TRUE(emptyTable.encapsulated);
    EXPECT_EQ(emptyTable.pixelOffset, static_cast<std::int64_t>(empty.find("JPEGDATA")));
    // Just the first fragment is located: the length is the 8 bytes of "JPEGDATA", without
    // "second".
    EXPECT_EQ(emptyTable.pixelLength, 8);

    // An offset table with entries is passed over by its length.
    const std::string filled = part10(fileMeta(jpegBaseline), size + encapsulatedPixelData({"JPEGDATA"}, le32(0) + le32(99)));
    // The table holds two entries of four bytes. Taking the first item for the image would give
    // those numbers instead of the fragment.
    EXPECT_EQ(parsed(filled).pixelOffset, static_cast<std::int64_t>(filled.find("JPEGDATA")));

    // Only the offset table: no fragment, no pixels.
    const auto none = parsed(part10(fileMeta(jpegBaseline), size + encapsulatedPixelData({})));
    // The flag tells how the pixels are stored, not that there are some, so callers have to ask
    // hasPixels() as well.
    EXPECT_TRUE(none.encapsulated);
    EXPECT_EQ(none.pixelOffset, 0);
    EXPECT_EQ(none.pixelLength, 0);
    EXPECT_FALSE(none.hasPixels());

    // A fragment whose length runs past the end is clamped to the bytes there.
    const std::string open = part10(fileMeta(jpegBaseline), size + explicitHeader(0x7FE0, 0x0010, "OB", undefinedLength) +
                                                                  item("") + le16(0xFFFE) + le16(0xE000) + le32(5000) + "xyz");
    // The empty item stands for the offset table; the fragment after it claims 5000 bytes but has
    // three.
    EXPECT_EQ(parsed(open).pixelLength, 3);
}

TEST(DICOMFile, SkipsSequencesOfUndefinedLengthInBothEncodings) {
    // Both kinds of item are mixed here: undefined ones end at a delimiter, defined ones are
    // passed over by their length, so "abc!" need not be a valid element.
    const std::string nestedExplicit = explicitUndefinedSequence(
        0x0040, 0x0260,
        undefinedItem(lo(0x0008, 0x0100, "T-1") +
                      explicitUndefinedSequence(0x0008, 0x0104, undefinedItem(lo(0x0008, 0x0060, "XX")) + item("abc!"))) +
            item(lo(0x0008, 0x0060, "YY")));
    // If the inner sequence's delimiter were taken for the outer one's, reading would resume too
    // early and YY would become the file's modality. Finding "After" shows that it resumes right
    // behind the outer sequence.
    const auto file = explicitFile(lo(0x0008, 0x1030, "Before") + nestedExplicit + lo(0x0008, 0x103E, "After"));
    EXPECT_EQ(file.string(0x00081030), "Before");
    EXPECT_EQ(file.string(0x0008103E), "After");
    EXPECT_FALSE(file.tags.contains(0x00080060));
    EXPECT_FALSE(file.tags.contains(0x00080100));

    // Implicit headers carry no VR that names a sequence, so the undefined length has to be enough
    // to recognise one.
    const std::string nestedImplicit = implicitUndefinedSequence(
        0x0040, 0x0260, undefinedItem(implicitUndefinedSequence(0x0008, 0x0104, undefinedItem(implicitElement(0x0008, 0x0060, "XX")))));
    const auto implicitFile = parsed(part10(fileMeta(implicitLittleEndian),
                                            nestedImplicit + implicitElement(0x0008, 0x103E, "After ")));
    EXPECT_EQ(implicitFile.string(0x0008103E), "After");
    EXPECT_FALSE(implicitFile.tags.contains(0x00080060));
}

TEST(DICOMFile, DamagedDataSetsKeepWhatCameBefore) {
    // A value that runs past the end stops the parse.
    const auto runsPast = explicitFile(lo(0x0008, 0x1030, "Kept") + explicitHeader(0x0008, 0x103E, "LO", 200) + "short");
    // Comparing the whole map shows that no part of the cut value is kept. The first two entries
    // come from the meta group.
    EXPECT_EQ(runsPast.tags, (std::map<std::uint32_t, std::string>{{0x00020002, "1.2.840.10008.5.1.4.1.1.2"},
                                                                   {0x00020010, "1.2.840.10008.1.2.1"},
                                                                   {0x00081030, "Kept"}}));
    // A long-VR header without room for its length.
    const auto cutHeader = explicitFile(lo(0x0008, 0x1030, "Kept") + std::string("\x08\x00\x3E\x10UT\0\0", 8));
    // The eight bytes are the tag, "UT" and two reserved bytes; the four-byte length that should
    // follow is missing, and reading it would go past the end.
    EXPECT_EQ(cutHeader.string(0x00081030), "Kept");
    // A sequence that never closes ends the parse at the end of the file.
    const auto unclosed = explicitFile(explicitHeader(0x0040, 0x0260, "SQ", undefinedLength) + undefinedItem(lo(0x0008, 0x0060, "XX")));
    EXPECT_FALSE(unclosed.tags.contains(0x00080060));

    // Hostile nesting costs no stack: 200,000 sequences of undefined length inside each other.
    std::string deep;
    // A reader that called itself for every level would need 200,000 stack frames here. At 20
    // bytes a level, 12 for the sequence header and 8 for the item, the data takes about 4 MB.
    for (int i = 0; i < 200'000; ++i) deep += explicitHeader(0x0040, 0x0260, "SQ", undefinedLength) + le16(0xFFFE) + le16(0xE000) + le32(undefinedLength);
    const auto nested = explicitFile(deep + lo(0x0008, 0x1030, "Deep"));
    EXPECT_FALSE(nested.tags.contains(0x00081030));  // still inside the sequences
}

// Every kept value is a map entry: a data set of millions of tiny private elements must not
// take memory in proportion; what the reader itself reads is still kept after them.
TEST(DICOMFile, KeepsABoundedNumberOfValues) {
    std::string many;
    // Every element has a tag of its own, so without a limit the map would get 20,000 entries.
    for (std::uint16_t i = 0; i < 20'000; ++i) many += lo(0x0009, i, "x");
    const auto file = explicitFile(many + lo(0x0008, 0x0060, "CT") + lo(0x0020, 0x000E, "1.2.3") +
                                   pixelAttributes({.rows = 2, .columns = 2}) + nativePixelData(words({1, 2, 3, 4})));
    EXPECT_LE(file.tags.size(), 5000u);
    // These elements come after the limit has been reached, yet modality, series and size must
    // still be kept, or a file with many private elements could not be sorted or shown.
    EXPECT_EQ(file.modality(), "CT");
    EXPECT_EQ(file.seriesUID(), "1.2.3");
    EXPECT_EQ(file.rows(), 2);
    EXPECT_TRUE(file.hasPixels());
}

TEST(DICOMFile, NamesTransferSyntaxesAndDisplayRows) {
    // UIDs are compared whole: 1.2.840.10008.1.2.1.99 begins like explicit VR but is not it. One
    // without a name is written out after "transfer syntax", even when it is empty.
    const std::pair<std::string_view, std::string_view> names[] = {
        {"1.2.840.10008.1.2", "uncompressed (implicit VR)"},
        {"1.2.840.10008.1.2.1", "uncompressed (explicit VR)"},
        {"1.2.840.10008.1.2.2", "uncompressed big-endian data"},
        {"1.2.840.10008.1.2.5", "RLE-compressed data"},
        {"1.2.840.10008.1.2.4.50", "JPEG"},
        {"1.2.840.10008.1.2.4.51", "JPEG"},
        {"1.2.840.10008.1.2.4.57", "lossless JPEG"},
        {"1.2.840.10008.1.2.4.70", "lossless JPEG"},
        {"1.2.840.10008.1.2.4.80", "JPEG-LS"},
        {"1.2.840.10008.1.2.4.81", "JPEG-LS"},
        {"1.2.840.10008.1.2.4.90", "JPEG 2000"},
        {"1.2.840.10008.1.2.4.91", "JPEG 2000"},
        {"1.2.840.10008.1.2.1.99", "transfer syntax 1.2.840.10008.1.2.1.99"},
        {"", "transfer syntax "},
    };
    for (const auto& [uid, name] : names) EXPECT_EQ(DICOMFile::syntaxName(uid), name) << uid;

    const auto& display = DICOMFile::display();
    // The rows have a fixed order, so first, fifteenth and last are checked by position; adding or
    // moving a row means changing these expectations.
    ASSERT_EQ(display.size(), 35u);
    EXPECT_EQ(display.front(), (std::pair<std::uint32_t, std::string_view>{0x00080060, "Modality"}));
    EXPECT_EQ(display[14].second, "Field strength (T)");
    EXPECT_EQ(display.back(), (std::pair<std::uint32_t, std::string_view>{0x00281053, "Rescale slope"}));

    // The argument is a name as syntaxName() returns it and is set into the sentence after "stored
    // as", so those names must read well there.
    EXPECT_STREQ(DICOMFile::DecodeError::unsupported("RLE-compressed data").what(),
                 "This image is stored as RLE-compressed data, which Zelt cannot decode. The PNG copy shows the same picture.");
    EXPECT_STREQ(DICOMFile::DecodeError::noPixels().what(), "This file has no image (for example a dose report).");
}
