/*
 * Builds small DICOM files on disk and checks how DICOMFile groups a folder into series. The first
 * three tests write into a temporary folder of their own through pictureFile, read it back with
 * DICOMFile::series or DICOMFile::listing, and compare ids, order and file names. The last one
 * needs no disk: it fills Series values by hand and checks their titles. The tests share helpers
 * but no state.
 */
#include <gtest/gtest.h>

#include "ZeltCore/imaging/DICOMFile.hpp"
#include "tests/support/DicomBuilder.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;
using namespace zelt::test::dicom;

namespace {

// An empty field is left out of the file altogether, so a test can leave an element missing
// instead of writing it without a value.
struct Picture {
    std::string uid;
    std::string seriesNumber;
    std::string instanceNumber;
    std::string sliceLocation;
    std::string description;
};

// DICOM values have an even length, so an odd one gets a trailing space: "1.1" is stored as four
// bytes. The tests expect the id back as "1.1", so the reader has to drop the padding.
std::string even(std::string value) {
    if (value.size() % 2) value += ' ';
    return value;
}

// Elements are appended in ascending tag order, as DICOM requires of a data set; a new element has
// to go in at its place by group and element number.
std::string pictureFile(const Picture& p, bool withPixels = true) {
    std::string dataSet = explicitElement(0x0008, 0x0060, "CS", "MR");
    if (!p.description.empty()) dataSet += explicitElement(0x0008, 0x103E, "LO", even(p.description));
    if (!p.uid.empty()) dataSet += explicitElement(0x0020, 0x000E, "UI", even(p.uid));
    if (!p.seriesNumber.empty()) dataSet += explicitElement(0x0020, 0x0011, "IS", even(p.seriesNumber));
    if (!p.instanceNumber.empty()) dataSet += explicitElement(0x0020, 0x0013, "IS", even(p.instanceNumber));
    if (!p.sliceLocation.empty()) dataSet += explicitElement(0x0020, 0x1041, "DS", even(p.sliceLocation));
    dataSet += pixelAttributes({.rows = 1, .columns = 1});
    // Without this element the file is whole and still has its rows and columns, but no picture.
    // The "report" files are made this way.
    if (withPixels) dataSet += nativePixelData(words({1}));
    return part10(fileMeta(explicitLittleEndian), dataSet);
}

std::vector<std::string> names(const DICOMFile::Series& series) {
    std::vector<std::string> result;
    for (const auto& file : series.files) result.push_back(file.path.filename().string());
    return result;
}

}  // namespace

TEST(DICOMSeries, GroupsAFolderTreeIntoOrderedSeries) {
    const zelt::test::TempDir dir;
    std::filesystem::create_directories(dir / "disc" / "deeper");
    const auto write = [&](const std::string& name, const Picture& picture, bool withPixels = true) {
        test::writeBytes(dir / "disc" / name, pictureFile(picture, withPixels));
    };
    // Instance numbers by value.
    write("a10", {.uid = "1.1", .seriesNumber = "3", .instanceNumber = "10", .description = "Knee"});
    // Compared as text, "10" would come before "2", and by path a10 would come before deeper/a2;
    // the numeric value gives 1, 2, 10.
    write("deeper/a2", {.uid = "1.1", .seriesNumber = "3", .instanceNumber = "2"});
    write("a1.dcm", {.uid = "1.1", .seriesNumber = "3", .instanceNumber = "1"});
    // Slice locations, then paths.
    write("b1", {.uid = "1.2", .seriesNumber = "1", .sliceLocation = "2.5", .description = "Axial"});
    // The negative location puts b2 first. b1 and b3.IMA tie at 2.5, so the path decides between
    // them.
    write("b2", {.uid = "1.2", .seriesNumber = "1", .sliceLocation = "-5.0"});
    write("b3.IMA", {.uid = "1.2", .seriesNumber = "1", .sliceLocation = "2.5"});
    // Without a number (9999), and numbered 10000 after it; no UID forms one series.
    write("IMG0001.DCM", {.description = "Scout"});
    // With neither number nor location the path decides: "IM1" sorts before "IMG0001.DCM" because
    // '1' is below 'G'.
    write("IM1", {.description = "Localizer"});
    write("c1", {.uid = "1.3", .seriesNumber = "10000"});
    // Never part of a series.
    write("DICOMDIR", {.uid = "1.9"});
    // The bytes are those of a proper picture, so the name alone has to keep this file out, as
    // with DICOMDIR. If it were let in, it would show up as a fifth series, 1.9.
    write("d1.jpg", {.uid = "1.9"});
    write("report", {.uid = "1.9"}, false);
    test::writeBytes(dir / "disc" / "notes", "plain text, long enough to be more than one hundred and forty-one bytes " + std::string(100, '.'));

    const auto series = DICOMFile::series(dir / "disc");
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[0].id, "1.2");
    EXPECT_EQ(series[0].number, 1);
    EXPECT_EQ(names(series[0]), (std::vector<std::string>{"b2", "b1", "b3.IMA"}));
    EXPECT_EQ(series[0].description, "");  // of the first file in display order
    EXPECT_EQ(series[1].id, "1.1");
    EXPECT_EQ(names(series[1]), (std::vector<std::string>{"a1.dcm", "a2", "a10"}));
    EXPECT_EQ(series[1].modality, "MR");
    EXPECT_EQ(series[2].id, "");  // the files without a UID, described by the first in order
    EXPECT_EQ(names(series[2]), (std::vector<std::string>{"IM1", "IMG0001.DCM"}));
    // 9999 only places this series between 3 and 10000; it is not reported as its number.
    EXPECT_EQ(series[2].number, std::nullopt);
    EXPECT_EQ(series[2].description, "Localizer");
    EXPECT_EQ(series[3].id, "1.3");

    EXPECT_TRUE(DICOMFile::series(dir / "missing").empty());
}

// A file cut short before its picture drops out of its series (what series it was of is lost
// with its end), but it is named; a whole file without a picture (a dose report) is not.
TEST(DICOMSeries, FilesCutShortBeforeTheirPictureAreNamed) {
    const zelt::test::TempDir dir;
    Picture picture{.uid = "1.2.840.113619.2.55.3.604688119.968.1234567890.123",
                    .seriesNumber = "2",
                    .description = "Axial soft tissue, 1.25 mm, with a long description"};
    for (int i = 1; i <= 4; ++i) {
        picture.instanceNumber = std::to_string(i);
        test::writeBytes(dir / ("IM" + std::to_string(i)), pictureFile(picture));
    }
    const std::string whole = pictureFile(picture);
    const std::string meta = part10(fileMeta(explicitLittleEndian), "");
    // Makes sure that 20 bytes into the data set is still well inside it. The modality takes the
    // first 10 bytes, so that cut falls in the description, before the series UID.
    ASSERT_GT(whole.size(), meta.size() + 40);
    // In its data set, in its file meta group, and right after "DICM".
    test::writeBytes(dir / "IM5", whole.substr(0, meta.size() + 20));
    test::writeBytes(dir / "IM6", whole.substr(0, meta.size() - 7));
    // The preamble (128 bytes) and "DICM" (4) make 132; the 4 bytes left hold just the tag of the
    // first meta element.
    test::writeBytes(dir / "IM7", whole.substr(0, 136));
    test::writeBytes(dir / "report", pictureFile(picture, false));

    const DICOMFile::Listing listing = DICOMFile::listing(dir.path());
    ASSERT_EQ(listing.series.size(), 1u);
    EXPECT_EQ(names(listing.series[0]), (std::vector<std::string>{"IM1", "IM2", "IM3", "IM4"}));
    EXPECT_EQ(listing.cutShort, (std::vector<std::filesystem::path>{dir / "IM5", dir / "IM6", dir / "IM7"}));
    EXPECT_EQ(DICOMFile::series(dir.path()), listing.series);
}

TEST(DICOMSeries, MixedKeysStillGiveAStableOrder) {
    const zelt::test::TempDir dir;
    // Instance numbers on some files, locations on others: no strict order exists; the sort
    // must still finish within the list.
    for (int i = 0; i < 64; ++i) {
        Picture picture{.uid = "1"};
        // f3 has only a number (61), f2 only a location (2), f0 both (64 and 0). Comparing by
        // number, else location, else path would put f3 before f0, f0 before f2 and f2 before f3:
        // a cycle.
        if (i % 3 == 0) picture.instanceNumber = std::to_string(64 - i);
        if (i % 2 == 0) picture.sliceLocation = std::to_string(i % 7);
        test::writeBytes(dir / ("f" + std::to_string(i)), pictureFile(picture));
    }
    const auto series = DICOMFile::series(dir.path());
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].files.size(), 64u);
}

TEST(DICOMSeries, TitlesNameTheSideUnlessTheDescriptionDoes) {
    // The key is the tag with its group in the upper 16 bits: (0020,0060), Laterality. An empty
    // side leaves the tag out.
    const auto withSide = [](std::string side) {
        DICOMFile file;
        if (!side.empty()) file.tags[0x00200060] = side;
        return std::vector<DICOMFile>{file};
    };
    struct Case {
        DICOMFile::Series series;
        std::string title;
    };
    // A description wins over the number, and without either the title is a bare "Series ". The
    // side goes in front, except where the description already says it, as "Knee left" does.
    const Case cases[] = {
        {{.number = 4}, "Series 4"},
        {{}, "Series "},
        {{.description = "Knee left", .files = withSide("L")}, "Knee left"},
        {{.description = "Knee", .files = withSide("R")}, "Right \u00B7 Knee"},
        {{.number = 3, .files = withSide("B")}, "Both sides \u00B7 Series 3"},
        {{.description = "Knee", .files = withSide("")}, "Knee"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.series.title(), c.title);
}
