/*
 * Checks the header reader that walks a DICOM data set from front to back and returns a fixed set
 * of top-level values as trimmed text. parse() wraps a data set in a file header and passes it to
 * DICOMHeader::readBytes in memory, while the tests about file kinds and the read limit write real
 * files to a temporary directory and call DICOMHeader::read. Many cases put date() before the
 * bytes under test and mr() behind them. A result holding only the date then means the walk ended
 * in between, and one holding both means it resumed behind the case.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "ZeltCore/imaging/DICOMHeader.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using namespace zelt::test::dicom;
using Tags = DICOMHeader::Tags;

namespace {

// A few elements in explicit VR, for data sets that surround the case under test.
std::string date() { return explicitElement(0x0008, 0x0020, "DA", "20230105"); }
std::string mr() { return explicitElement(0x0008, 0x0060, "CS", "MR"); }
std::string knee() { return explicitElement(0x0018, 0x0015, "CS", "KNEE"); }
std::string patientName() { return explicitElement(0x0010, 0x0010, "PN", "Doe^Jane"); }

// The default syntax matches the explicit VR helpers above. A data set built with the implicit
// helpers needs implicitLittleEndian passed along, or its bytes are read in the wrong encoding.
Tags parse(const std::string& dataSet, std::optional<std::string_view> syntax = explicitLittleEndian) {
    return DICOMHeader::readBytes(part10(fileMeta(syntax), dataSet));
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    zelt::writeFileAtomically(file, bytes);
}

}  // namespace

TEST(DICOMHeader, ReadsTheEightTopLevelValuesOfAFile) {
    // Four of these elements must be missing from the result: the character set, the patient name,
    // the UID at 0020,000D and the pixel data. The others carry padding of different kinds, such
    // as leading spaces, a trailing space and a trailing NUL, which must be trimmed away.
    const std::string dataSet =
        explicitElement(0x0008, 0x0005, "CS", "ISO_IR 100") + date() + mr() +
        explicitElement(0x0008, 0x0080, "LO", "Nemocnica Trnava") +
        explicitElement(0x0008, 0x1030, "LO", "  MR kolena ") + explicitElement(0x0008, 0x103E, "LO", "") +
        patientName() + knee() + explicitElement(0x0020, 0x000D, "UI", "1.2.9") +
        explicitElement(0x0020, 0x000E, "UI", std::string("1.2.3.4") + '\0') +
        explicitElement(0x0020, 0x0011, "IS", "3 ") + explicitElement(0x7FE0, 0x0010, "OW", std::string(64, '\x7F'));
    test::TempDir dir;
    writeFile(dir / "IM0001", part10(fileMeta(explicitLittleEndian), dataSet));

    // An element that is present but empty, 0008,103E here, still gets an entry with an empty
    // string, so callers can tell it from an absent one.
    const Tags expected{
        {0x00080020, "20230105"}, {0x00080060, "MR"},      {0x00080080, "Nemocnica Trnava"},
        {0x00081030, "MR kolena"}, {0x0008103E, ""},        {0x00180015, "KNEE"},
        {0x0020000E, "1.2.3.4"},   {0x00200011, "3"},
    };
    EXPECT_EQ(DICOMHeader::read(dir / "IM0001"), expected);
    // Ties the expected map to the full set of wanted tags: a ninth wanted tag fails here until
    // this test covers it too.
    EXPECT_EQ(DICOMHeader::wanted().size(), 8u);
}

TEST(DICOMHeader, FilesThatAreNotDICOMGiveNothing) {
    test::TempDir dir;
    // An empty meta group puts the data set directly behind the 128-byte preamble and the
    // four-byte marker. The first 132 bytes are therefore a file without any element, and index
    // 131 is the last letter of the marker.
    const std::string dicom = part10("", mr());
    writeFile(dir / "preamble-only", dicom.substr(0, 132));
    std::string wrongMarker = dicom;
    wrongMarker[131] = 'N';
    writeFile(dir / "wrong-marker", wrongMarker);
    writeFile(dir / "empty", "");
    std::filesystem::create_directory(dir / "folder");
    // Nothing opens the other end of the pipe, so a reader that waits for a writer would hang the
    // test rather than fail it. The assertion matters because without a pipe the name would merely
    // be a second missing file and the check would pass for the wrong reason.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // must not block the reader

    for (const char* name : {"missing", "preamble-only", "wrong-marker", "empty", "folder", "pipe"}) {
        EXPECT_TRUE(DICOMHeader::read(dir / name).empty()) << name;
    }
    // The same bytes, uncut and with the right marker, do give a value, so the empty results above
    // come from what was changed and not from the sample itself.
    writeFile(dir / "ok", dicom);
    EXPECT_EQ(DICOMHeader::read(dir / "ok"), (Tags{{0x00080060, "MR"}}));
}

TEST(DICOMHeader, TransferSyntaxChoosesTheEncoding) {
    const std::string implicitSet = implicitElement(0x0008, 0x0060, "MR");
    struct Case {
        const char* name;
        std::string file;
        bool found;
    };
    // In the last case the implicit reading takes the four bytes behind the tag as one length. For
    // mr() these are 'C', 'S', 2, 0, which make 0x00025343 or 152,387 bytes, far past the end, so
    // no value is found.
    const Case cases[] = {
        {"no meta group: explicit", part10("", mr()), true},
        {"implicit, NUL-padded", part10(fileMeta(implicitLittleEndian, '\0'), implicitSet), true},
        {"implicit, space-padded", part10(fileMeta(implicitLittleEndian, ' '), implicitSet), true},
        {"explicit little endian", part10(fileMeta(explicitLittleEndian), mr()), true},
        {"big endian read as little endian", part10(fileMeta(explicitBigEndian), mr()), true},
        {"meta without a transfer syntax", part10(fileMeta(std::nullopt), mr()), true},
        {"implicit syntax, explicit bytes", part10(fileMeta(implicitLittleEndian), mr()), false},
    };
    for (const auto& c : cases) {
        const Tags tags = DICOMHeader::readBytes(c.file);
        EXPECT_EQ(tags.contains(0x00080060), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(tags.at(0x00080060), "MR") << c.name;
        }
    }
}

TEST(DICOMHeader, ValueTextIsTrimmedLatin1AndTheLastDuplicateWins) {
    // The first value has a NUL and a space at both ends, and both kinds must go while the inner
    // space stays. Its byte 0xE1 has to come back as the UTF-8 form of á. CT comes before MR under
    // the same tag, so the later one replaces it.
    const Tags tags = parse(explicitElement(0x0008, 0x0080, "LO", std::string(1, '\0') + " Fakultn\xE1 nemocnica " + '\0') +
                            explicitElement(0x0008, 0x0060, "CS", "CT") + mr() +
                            explicitElement(0x0008, 0x103E, "LO", "  "));
    EXPECT_EQ(tags, (Tags{{0x00080080, "Fakultná nemocnica"}, {0x00080060, "MR"}, {0x0008103E, ""}}));
}

TEST(DICOMHeader, ValuesInsideSequencesAreNotReturned) {
    // KNEE belongs to a wanted tag, so a value that leaked out of a sequence would show up as an
    // extra entry in the exact comparison below.
    const std::string inner = knee();
    const std::string implicitInner = implicitElement(0x0018, 0x0015, "KNEE");
    struct Case {
        const char* name;
        std::string sequence;
        bool implicitVR;
    };
    const Case cases[] = {
        {"explicit defined, undefined item", explicitSequence(0x0040, 0x0275, undefinedItem(inner)), false},
        {"explicit defined, defined item", explicitSequence(0x0040, 0x0275, item(inner)), false},
        {"explicit undefined, defined item", explicitUndefinedSequence(0x0040, 0x0275, item(inner)), false},
        {"explicit undefined, undefined items",
         explicitUndefinedSequence(0x0040, 0x0275, undefinedItem(inner) + undefinedItem(patientName())), false},
        {"nested three deep",
         explicitUndefinedSequence(
             0x0040, 0x0275,
             undefinedItem(explicitSequence(0x0008, 0x1115,
                                            undefinedItem(explicitUndefinedSequence(0x0008, 0x1140, item(inner)))))),
         false},
        {"implicit undefined", implicitUndefinedSequence(0x0040, 0x0275, undefinedItem(implicitInner)), true},
        {"implicit defined, opaque", implicitSequence(0x0040, 0x0275, undefinedItem(implicitInner)), true},
    };
    for (const auto& c : cases) {
        // The closing element must use the same encoding as the sequence. Finding it shows that
        // the walk left the sequence at exactly the right byte.
        const Tags tags = c.implicitVR ? parse(c.sequence + implicitElement(0x0008, 0x0060, "MR"), implicitLittleEndian)
                                       : parse(c.sequence + mr());
        EXPECT_EQ(tags, (Tags{{0x00080060, "MR"}})) << c.name;
    }
}

TEST(DICOMHeader, ImplicitSequenceOfDefinedLengthIsSkippedUnread) {
    // Not items at all: walking it would fail, skipping it by its length does not.
    const std::string garbage = implicitElement(0x0010, 0x0010, "Doe^Jane");
    const std::string after = implicitElement(0x0008, 0x0060, "MR");
    EXPECT_EQ(parse(implicitSequence(0x0040, 0x0275, garbage) + after, implicitLittleEndian),
              (Tags{{0x00080060, "MR"}}));
    // Of undefined length the same bytes are walked, fail, and end the data set.
    const std::string before = implicitElement(0x0008, 0x0020, "20230105");
    // The date in front shows that the data set was read up to the sequence. The delimiter behind
    // the garbage does not help: the reader does not search ahead for it once an item fails to
    // parse, so the last element stays unread.
    EXPECT_EQ(parse(before + implicitHeader(0x0040, 0x0275, undefinedLength) + garbage + sequenceDelimitation() + after,
                    implicitLittleEndian),
              (Tags{{0x00080020, "20230105"}}));
}

TEST(DICOMHeader, MalformedContentOfADefinedSequenceResumesBehindIt) {
    const std::string cases[] = {
        undefinedItem(explicitElement(0x7FE0, 0x0010, "OB", "xx")),              // pixel data inside an item
        undefinedItem(explicitHeader(0x0009, 0x0010, "UN", 0xFFFFFFF0)),         // nested length past the end
        item("") + le32(0x0000FFFE),                                              // a header cut short
        undefinedItem(explicitHeader(0x0009, 0x0010, "OB", undefinedLength) + "garbage!"),
        std::string("\xFE\xFF\x00\xE0", 4) + le32(0xFFFFFFF0) + "rest",          // item longer than the sequence
    };
    // Whatever goes wrong inside, the outer sequence states its own length, and that alone fixes
    // where the next element starts. Both neighbours must therefore survive in each case.
    for (const auto& items : cases) {
        EXPECT_EQ(parse(date() + explicitSequence(0x0040, 0x0275, items) + mr()),
                  (Tags{{0x00080020, "20230105"}, {0x00080060, "MR"}}));
    }
}

TEST(DICOMHeader, TheWalkStopsAtPixelDataAndItemDelimitation) {
    // The pixel data has a valid length that could be skipped, yet the element behind it must not
    // appear: reaching pixel data ends the walk by rule, not by failure.
    EXPECT_EQ(parse(date() + explicitElement(0x7FE0, 0x0010, "OW", "\1\2\3\4") + mr()),
              (Tags{{0x00080020, "20230105"}}));
    // An item delimitation outside any item also ends the walk, and what was collected before it
    // is kept.
    EXPECT_EQ(parse(date() + itemDelimitation() + mr()), (Tags{{0x00080020, "20230105"}}));
}

TEST(DICOMHeader, OnlyTheFirst256KiBAreRead) {
    // A filler whose end puts the next element's value across the read limit.
    const std::string head = part10(fileMeta(explicitLittleEndian), date());
    const std::size_t fillerHeader = 12;
    // The eight-byte element header starts 12 bytes before the limit and ends 4 before it, so four
    // of the eight value bytes lie inside.
    const std::size_t modalityValueStart = DICOMHeader::readLimit - 4;  // header fits, value straddles
    // Solves for the filler's value length: what remains before the straddling value after taking
    // off that element's 8-byte header, everything in head and the filler's own 12-byte header.
    const std::size_t fillerLength = modalityValueStart - 8 - head.size() - fillerHeader;
    const std::string filler = explicitElement(0x0009, 0x1001, "OB", std::string(fillerLength, 'f'));
    const std::string straddling = explicitElement(0x0008, 0x0060, "CS", "MR  MR  ");
    test::TempDir dir;
    writeFile(dir / "large", head + filler + straddling + knee());
    // The four value bytes inside the limit are "MR  ", which would trim to a believable "MR".
    // Expecting no entry at all shows that a cut value is dropped and not shortened.
    EXPECT_EQ(DICOMHeader::read(dir / "large"), (Tags{{0x00080020, "20230105"}}));

    // The same value entirely inside the limit is found.
    const std::string shorter = explicitElement(0x0009, 0x1001, "OB", std::string(fillerLength - 8, 'f'));
    // With 8 filler bytes fewer the value ends 4 bytes before the limit. The knee element then
    // starts there, its header does not fit, and so it is missing from the expected result.
    writeFile(dir / "inside", head + shorter + straddling + knee());
    EXPECT_EQ(DICOMHeader::read(dir / "inside"),
              (Tags{{0x00080020, "20230105"}, {0x00080060, "MR  MR"}}));
}

TEST(DICOMHeader, HostileLengthsEndTheWalkSafely) {
    struct Case {
        const char* name;
        std::string middle;
        bool continues;  // whether the element after it is still read
    };
    // Lengths such as 0xFFFFFFFE are just below the undefined marker and so count as ordinary
    // lengths. Added to an offset in 32 bits they would wrap around and seem to fit. The unclosed
    // item continues only because the sequence around it has a defined length.
    const Case cases[] = {
        {"undefined length at the end", explicitHeader(0x0009, 0x0010, "OB", undefinedLength), false},
        {"undefined length, no items", explicitHeader(0x0009, 0x0010, "UN", undefinedLength) + patientName(), false},
        {"item longer than the file",
         explicitHeader(0x0009, 0x0010, "SQ", undefinedLength) + std::string("\xFE\xFF\x00\xE0", 4) + le32(0xFFFFFFFE),
         false},
        {"sequence longer than the file", explicitHeader(0x0040, 0x0275, "SQ", 0xFFFFFFFE), false},
        {"value longer than the file", explicitHeader(0x0008, 0x1030, "UT", 0xFFFFFFF7), false},
        {"short length past the end", explicitHeader(0x0008, 0x1030, "LO", 0xFFFF), false},
        {"undefined item of a defined sequence, never closed",
         explicitSequence(0x0040, 0x0275, std::string("\xFE\xFF\x00\xE0", 4) + le32(undefinedLength) + patientName()),
         true},
        {"odd lengths", explicitElement(0x0009, 0x0010, "LO", "abc") + explicitElement(0x0009, 0x0011, "UN", "x"), true},
        {"non-ASCII VR counts as short", std::string("\x09\x00\x10\x00\xC3\xA9", 6) + le16(2) + "ab", true},
    };
    for (const auto& c : cases) {
        Tags expected{{0x00080020, "20230105"}};
        if (c.continues) expected[0x00080060] = "MR";
        EXPECT_EQ(parse(date() + c.middle + mr()), expected) << c.name;
    }
    // A long-length header cut off before its length field.
    const std::string cut = part10("", date() + explicitHeader(0x0009, 0x0010, "OB", 0)).substr(0, 132 + 16 + 10);
    EXPECT_EQ(DICOMHeader::readBytes(cut), (Tags{{0x00080020, "20230105"}}));
}

TEST(DICOMHeader, DeepNestingIsBounded) {
    // Undefined lengths all the way down: too deep counts as malformed and ends the walk.
    constexpr int levels = 10000;
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        // An empty item is cut to its four tag bytes so that its zero length can be replaced by
        // the undefined one. Each level adds a 12-byte sequence header and an 8-byte item header.
        open += explicitHeader(0x0040, 0x0275, "SQ", undefinedLength) + item("").substr(0, 4) + le32(undefinedLength);
        close += itemDelimitation() + sequenceDelimitation();
    }
    EXPECT_EQ(parse(date() + open + knee() + close + mr()), (Tags{{0x00080020, "20230105"}}));

    // Defined lengths all the way down: the walk resumes behind the outermost sequence.
    constexpr int definedLevels = 5000;
    std::vector<std::uint32_t> lengths(definedLevels);
    std::uint64_t size = knee().size();
    // Works from the innermost level outwards, since each length includes all the levels below it.
    // The knee element takes 12 bytes, so the last length is 12 + 16 = 28; size then grows by 28
    // to 40, and the next length outwards is 56.
    for (int i = definedLevels - 1; i >= 0; --i) {
        lengths[i] = static_cast<std::uint32_t>(size + 16);  // item header, content, item delimitation
        size += 12 + 16;
    }
    std::string nested;
    for (int i = 0; i < definedLevels; ++i) {
        nested += explicitHeader(0x0040, 0x0275, "SQ", lengths[i]) + item("").substr(0, 4) + le32(undefinedLength);
    }
    nested += knee();
    // Only the items need closing here, because the sequences end by their defined lengths. These
    // 8 bytes per level are already counted in the lengths above.
    for (int i = 0; i < definedLevels; ++i) nested += itemDelimitation();
    // The nesting comes to 5000 × 28 + 12 = 140,012 bytes. Staying below the limit means that
    // depth, not the amount of data, is what this case tests.
    ASSERT_LT(nested.size(), DICOMHeader::readLimit);
    EXPECT_EQ(parse(date() + nested + mr()), (Tags{{0x00080020, "20230105"}, {0x00080060, "MR"}}));

    // Realistic nesting is walked in full.
    std::string moderate = knee();
    for (int i = 0; i < 8; ++i) moderate = explicitUndefinedSequence(0x0040, 0x0275, undefinedItem(moderate));
    EXPECT_EQ(parse(date() + moderate + mr()), (Tags{{0x00080020, "20230105"}, {0x00080060, "MR"}}));
}

TEST(DICOMHeader, TruncatedAndMutatedFilesNeverCrash) {
    // Five wanted elements stand at the top level. The sequences before them repeat some of the
    // same tags inside items, so cuts and changes also land in nested structure.
    const std::string dataSet =
        date() + explicitUndefinedSequence(0x0040, 0x0275, undefinedItem(knee() + patientName()) + item(mr())) +
        explicitSequence(0x0008, 0x1115, undefinedItem(explicitUndefinedSequence(0x0008, 0x1140, item(date())))) +
        explicitElement(0x0008, 0x1030, "LO", "MR kolena") + mr() + knee() +
        explicitElement(0x0020, 0x000E, "UI", "1.2.3") + explicitElement(0x7FE0, 0x0010, "OB", "pixels");
    const std::string file = part10(fileMeta(explicitLittleEndian), dataSet);
    const Tags full = DICOMHeader::readBytes(file);
    ASSERT_EQ(full.size(), 5u);

    // Every prefix gives a subset of the full result: a value is taken whole or not at all.
    for (std::size_t size = 0; size <= file.size(); ++size) {
        for (const auto& [tag, value] : DICOMHeader::readBytes(std::string_view(file).substr(0, size))) {
            // Must stop the test on failure, because at() on the next line throws for a tag that
            // the full result lacks.
            ASSERT_TRUE(full.contains(tag)) << size;
            EXPECT_EQ(value, full.at(tag)) << size;
        }
    }

    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 random(20230105);
    // Starts behind the preamble and marker, so a changed file is still taken for DICOM and the
    // damage reaches the element walk, the meta group included.
    std::uniform_int_distribution<std::size_t> position(132, file.size() - 1);
    const unsigned char interesting[] = {0x00, 0xFF, 0xFE, 0xE0, 0xDD, 0x0D, 0x7F, 'S', 'Q'};
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = file;
        // Draws one to six changes. Positions may repeat and a byte may be replaced by itself, so
        // a round can alter fewer bytes than it draws.
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) {
            mutated[position(random)] = static_cast<char>(interesting[random() % std::size(interesting)]);
        }
        // A changed byte may legitimately alter a value or lose an element, so only the tags are
        // checked: whatever the damage, none outside the wanted set may be returned.
        for (const auto& [tag, value] : DICOMHeader::readBytes(mutated)) {
            ASSERT_TRUE(DICOMHeader::wanted().contains(tag));
        }
    }
}
