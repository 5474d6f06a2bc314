/*
 * Checks the viewer's rules that need no window on screen: brightness presets, the first series
 * and image, dragging, scrolling, zooming and the texts, and then the table of details. The
 * helpers make DICOM files, pixels and series in memory, with tags written as one number, group
 * first and element second. Most tests run a table of inputs through one function and compare the
 * whole result, so a new rule usually means a new row in a table.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Zeltara/Imaging/DicomDetails.hpp"
#include "Zeltara/Imaging/DicomViewerRules.hpp"

using namespace zeltara;
using Window = zelt::DICOMPixels::Window;

namespace {

// Nothing is read from disk: the path is made up, and the functions tested here see the tags
// alone.
zelt::DICOMFile file(std::map<std::uint32_t, std::string> tags, std::string name = "IM1") {
    zelt::DICOMFile made;
    made.path = "/disc/" + name;
    made.tags = std::move(tags);
    return made;
}

// Makes an image one row high. The lowest and highest value are taken from the list, which
// therefore must not be empty.
zelt::DICOMPixels pixels(std::vector<float> values) {
    zelt::DICOMPixels made;
    made.width = int(values.size());
    made.height = 1;
    made.values.assign(values.begin(), values.end());
    made.minimum = *std::min_element(values.begin(), values.end());
    made.maximum = *std::max_element(values.begin(), values.end());
    return made;
}

// Files carry 512 rows and columns for the caption. The optional time goes into the acquisition
// time tag, where the title looks when descriptions repeat.
zelt::DICOMFile::Series series(std::string id, int files, std::string description = "Axial",
                               std::optional<std::string> time = std::nullopt) {
    zelt::DICOMFile::Series made{id, std::nullopt, description, "MR", {}};
    for (int i = 0; i < files; ++i) {
        std::map<std::uint32_t, std::string> tags{{0x00280010, "512"}, {0x00280011, "512"}};
        if (time) tags[0x00080032] = *time;
        made.files.push_back(file(tags, id + std::to_string(i)));
    }
    return made;
}

std::vector<std::string> ids(const std::vector<dicomview::Preset>& presets) {
    std::vector<std::string> made;
    for (const auto& preset : presets) made.push_back(preset.id);
    return made;
}

}  // namespace

TEST(DicomViewerRules, PresetsFollowTheModalityAndTheStoredWindow) {
    // Window centre 35 and width 350 are stored in this file, so "stored" leads the list; the four
    // CT presets depend on the modality.
    const auto ct = file({{0x00080060, "CT"}, {0x00281050, "35"}, {0x00281051, "350"}});
    EXPECT_EQ(ids(dicomview::presets(&ct)), (std::vector<std::string>{"stored", "auto", "full", "soft", "hard",
                                                                       "ct-soft", "ct-bone", "ct-lung", "ct-brain"}));
    EXPECT_EQ(dicomview::presets(&ct)[7].title, "CT · lung (−600 / 1500)");
    const auto radiograph = file({{0x00080060, "DX"}});
    EXPECT_EQ(ids(dicomview::presets(&radiograph)), (std::vector<std::string>{"auto", "full", "soft", "hard"}));
    EXPECT_EQ(dicomview::firstPreset(&radiograph), "auto");
    EXPECT_EQ(dicomview::firstPreset(&ct), "stored");
    // Without a file the four general presets remain.
    EXPECT_EQ(ids(dicomview::presets(nullptr)).size(), 4u);

    // Values 0 … 1000 spread evenly, so the automatic window sits in the middle.
    std::vector<float> ramp;
    for (int i = 0; i <= 1000; ++i) ramp.push_back(float(i));
    const auto values = pixels(ramp);
    // Taken from the pixels themselves, so the table below states how the presets relate to the
    // automatic window without fixing its numbers.
    const auto automatic = values.autoWindow();
    // The window in use before the choice. It is handed back unchanged for "custom" and for an id
    // that no preset has.
    const Window kept{7, 9};
    // Soft is 1.6 times and hard 0.55 times as wide as a base window, which is the stored one if
    // the file has it and the automatic one otherwise: 350 × 1.6 = 560 for the CT. Asking for
    // "stored" where none exists also changes the returned id to "auto". Full spans 0 to 1000,
    // hence centre 500 and width 1000.
    const struct {
        const zelt::DICOMFile* file;
        std::string preset;
        dicomview::Choice expected;
    } cases[] = {
        {&ct, "stored", {"stored", 35, 350}},
        {&radiograph, "stored", {"auto", automatic.center, automatic.width}},
        {&ct, "auto", {"auto", automatic.center, automatic.width}},
        {&ct, "full", {"full", 500, 1000}},
        {&ct, "soft", {"soft", 35, 350 * 1.6}},
        {&radiograph, "hard", {"hard", automatic.center, automatic.width * 0.55}},
        {&ct, "ct-soft", {"ct-soft", 40, 400}},
        {&ct, "ct-bone", {"ct-bone", 400, 1800}},
        {&ct, "ct-lung", {"ct-lung", -600, 1500}},
        {&ct, "ct-brain", {"ct-brain", 40, 80}},
        {&ct, "custom", {"custom", 7, 9}},
        {&ct, "gone", {"gone", 7, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(dicomview::applyPreset(c.preset, *c.file, values, kept), c.expected) << c.preset;
    // One value everywhere: the full range is still one wide.
    EXPECT_EQ(dicomview::applyPreset("full", ct, pixels({5, 5, 5}), kept), (dicomview::Choice{"full", 5, 1}));
}

TEST(DicomViewerRules, TheFirstSeriesAndImage) {
    // Two series tie for the most images, and the earlier one wins, so the default is index 1.
    const std::vector<zelt::DICOMFile::Series> three{series("a", 10), series("b", 40), series("c", 40)};
    const struct {
        // A start index given as text. It counts when the whole text is an integer from 0 to 2, a
        // plus sign included; otherwise the largest series is taken.
        std::optional<std::string> launch;
        std::size_t expected;
    } cases[] = {{std::nullopt, 1}, {"0", 0}, {"+2", 2}, {"7", 1}, {"-1", 1}, {"x", 1}, {"1.5", 1}, {"", 1}};
    for (const auto& c : cases) EXPECT_EQ(dicomview::firstSeries(three, c.launch), c.expected) << c.launch.value_or("none");
    EXPECT_EQ(dicomview::firstSeries({}, "0"), std::nullopt);
    // Indices start at zero and the middle is half the count, rounded down, so two images open at
    // the second.
    EXPECT_EQ(dicomview::middleIndex(40), 20);
    EXPECT_EQ(dicomview::middleIndex(10), 5);
    EXPECT_EQ(dicomview::middleIndex(2), 1);
    EXPECT_EQ(dicomview::middleIndex(1), 0);

    // Parts that are not numbers are dropped first, and then exactly two have to be left. That is
    // why "40,x,400" works and "1,2,3" does not.
    const struct {
        std::optional<std::string> text;
        std::optional<Window> expected;
    } windows[] = {{"40,400", Window{40, 400}}, {"40", std::nullopt},        {"40,x,400", Window{40, 400}},
                   {",-600,,1500,", Window{-600, 1500}}, {"1,2,3", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : windows) EXPECT_EQ(dicomview::launchWindow(c.text), c.expected) << c.text.value_or("none");
}

TEST(DicomViewerRules, DraggingMapsAcrossTheAreaToTheValueRange) {
    // The cases use an area of 300 × 200 points and values from 0 to 1000. Dragging 300 points
    // sideways adds 300 / 300 × 1000 × 1.5 = 1500 to the width of 400.
    const Window start{500, 400};
    const struct {
        double dx, dy;
        bool reversed;
        Window expected;
    } cases[] = {
        {300, 0, false, {500, 1900}},      // the whole width: one and a half ranges wider
        {-3000, 0, false, {500, 1}},       // never narrower than one
        {0, 200, false, {1500, 400}},      // the whole height, down: the level rises by the range
        {0, 100, true, {0, 400}},          // reversed polarity: down lowers it
        {0, -100, false, {0, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dicomview::dragWindow(start, c.dx, c.dy, 300, 200, 0, 1000, c.reversed), c.expected) << c.dx << c.dy;
    // An empty area or an image of one value does not divide by zero.
    EXPECT_EQ(dicomview::dragWindow(start, 1, 1, 0, 0, 5, 5, false), (Window{501, 401.5}));
}

TEST(DicomViewerRules, ScrollingPagesEveryTwentyFourPointsAndZoomsOtherwise) {
    struct Case {
        // The rest is what earlier scrolling left below a full page of 24 points. It is added to
        // the new distance before pages are counted.
        double rest, delta;
        bool precise, command;
        std::size_t files;
        dicomview::Scroll expected;
    };
    // Expected are the pages to move, the new zoom if there is one, and the new rest. From rest 0,
    // a distance of −50 gives two pages and leaves −2. Positive distances lead toward the first
    // image. Zooming leaves the rest as it was, and the zoom does not fall below 1.
    const Case cases[] = {
        {0, 23, true, false, 40, {0, std::nullopt, 23}},
        {23, 1, true, false, 40, {-1, std::nullopt, 0}},
        {0, 3, false, false, 40, {-1, std::nullopt, 0}},   // a wheel notch counts eight times
        {0, -50, true, false, 40, {2, std::nullopt, -2}},  // negative: toward the last image
        {10, -20, true, false, 40, {0, std::nullopt, -10}},
        {0, 100, true, true, 40, {0, 3.0, 0}},             // Ctrl: zoom by half from 2
        {5, 100, true, false, 1, {0, 3.0, 5}},             // one image: zoom, the rest stays
        {0, -1000, true, false, 0, {0, 1.0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dicomview::scroll(c.rest, c.delta, c.precise, c.command, c.files, 2), c.expected) << c.rest << " " << c.delta;

    // One step in multiplies by 1.25, so 2 becomes 2.5, while 7 would become 8.75 and is held at
    // the limit of 8. Zooming out stops at 1.
    EXPECT_EQ(dicomview::zoomIn(7), 8);
    EXPECT_EQ(dicomview::zoomOut(1.1), 1);
    EXPECT_DOUBLE_EQ(dicomview::zoomIn(2), 2.5);
    EXPECT_EQ(dicomview::stepped(0, -1, 10), 0);
    EXPECT_EQ(dicomview::stepped(9, 1, 10), 9);
    // With no images there is no range to clamp to, and the index comes back unchanged.
    EXPECT_EQ(dicomview::stepped(3, -5, 0), 3);
}

TEST(DicomViewerRules, TextsOfTheToolbarListAndImage) {
    EXPECT_EQ(dicomview::readout(39.5, 400.4), "L 40 · W 400");
    // Halves round away from zero, for negative levels too.
    EXPECT_EQ(dicomview::readout(-600.5, 1500), "L -601 · W 1500");
    EXPECT_EQ(dicomview::readoutAccessible(40, 80), "Window level 40, width 80");
    EXPECT_EQ(dicomview::positionText(20, 40), "21 / 40");
    EXPECT_EQ(dicomview::seriesCaption(series("a", 1)), "1 image · 512×512");
    EXPECT_EQ(dicomview::seriesCaption(series("a", 120)), "120 images · 512×512");
    // The size comes from the files, so a series without files ends after the separator.
    EXPECT_EQ(dicomview::seriesCaption(series("a", 0)), "0 images · ");

    const std::vector<zelt::DICOMFile::Series> shared{series("a", 2, "Axial", "101502.5"), series("b", 2, "Axial"),
                                                      series("c", 2, "Axial"), series("d", 2, "Coronal")};
    // Three series share the name Axial, so each needs something to tell it apart: the time if its
    // files have one, without the fraction of a second, or else its number. Coronal occurs once
    // and stays as it is.
    EXPECT_EQ(dicomview::title(shared, shared[0]), "Axial · 10:15:02");
    EXPECT_EQ(dicomview::title(shared, shared[2]), "Axial · 3");
    EXPECT_EQ(dicomview::title(shared, shared[3]), "Coronal");
    // The number is simply the index plus one and isn't checked against the count, which comes
    // from the series' files.
    EXPECT_EQ(dicomview::imageAccessible(4, &shared[3], "Coronal", 40.5, 400), "DICOM image 5 of 2, Coronal, window level 41 width 400");
    EXPECT_EQ(dicomview::imageAccessible(0, nullptr, "", 0, 1), "DICOM image 1 of 1, , window level 0 width 1");

    EXPECT_TRUE(dicomview::compact(819));
    EXPECT_FALSE(dicomview::compact(820));
    EXPECT_NE(dicomview::caption(false).find("Ctrl-scroll"), std::string::npos);
}

TEST(DicomDetails, ValuesAreWrittenForReading) {
    // A backslash separates the values of one DICOM element, as in the two pixel spacings. Parts
    // that aren't numbers fall out, so "1\x\1" is shown as 1 × 1.
    const auto shown = file({{0x00080020, "20240305"},
                             {0x00080030, "101502.123"},
                             {0x00281050, "40\\50"},
                             {0x00280030, "0.3125\\0.3125"},
                             {0x00181164, "1\\x\\1"},
                             {0x00180050, "12.3456789"},
                             {0x00180080, "12.5"},
                             {0x00081030, "Knee"}});
    const struct {
        std::uint32_t tag;
        std::string expected;
    } cases[] = {{0x00080020, "5 Mar 2024"}, {0x00080030, "10:15"},      {0x00281050, "40 / 50"},
                 {0x00280030, "0.31 × 0.31"}, {0x00181164, "1 × 1"},     {0x00180050, "12.35"},
                 {0x00180080, "12.5"},        {0x00081030, "Knee"},       {0x00180088, ""}};
    for (const auto& c : cases) EXPECT_EQ(dicomdetails::value(shown, c.tag), c.expected) << std::hex << c.tag;
    // A date or time too short to take apart is shown as stored, while a spacing without a single
    // number gives an empty text.
    EXPECT_EQ(dicomdetails::value(file({{0x00080020, "2024"}, {0x00080030, "101"}}), 0x00080020), "2024");
    EXPECT_EQ(dicomdetails::value(file({{0x00080030, "101"}}), 0x00080030), "101");
    EXPECT_EQ(dicomdetails::value(file({{0x00280030, "a\\b"}}), 0x00280030), "");
}

TEST(DicomDetails, RowsLeaveOutHiddenValuesAndPointOutAMissingSide) {
    const auto labels = [](const std::vector<dicomdetails::Row>& rows) {
        std::vector<std::string> made;
        for (const auto& row : rows) made.push_back(row.label);
        return made;
    };
    // "UNKNOWN" and "Not defined" say nothing to a reader, so their rows are left out. The missing
    // side is different: for this radiograph it gets a row that says so.
    const auto radiograph = file({{0x00080060, "DX"}, {0x00185100, "UNKNOWN"}, {0x00180015, "Not defined"}});
    EXPECT_EQ(labels(dicomdetails::rows(radiograph, nullptr)),
              (std::vector<std::string>{"Modality", "Side of the body", "Stored as"}));
    EXPECT_EQ(dicomdetails::rows(radiograph, nullptr)[1].text, "not recorded in the file");
    EXPECT_TRUE(dicomdetails::rows(radiograph, nullptr)[0].fromTag);

    const auto sided = file({{0x00080060, "MG"}, {0x00200062, "L"}});
    EXPECT_EQ(labels(dicomdetails::rows(sided, nullptr)),
              (std::vector<std::string>{"Modality", "Image laterality", "Stored as"}));
    // The row of values needs decoded pixels, so it is missing from the calls above that pass
    // nullptr. The CT has no side recorded either, but gets no row about it.
    const auto values = pixels({-1024, 2500.5});
    const auto ct = dicomdetails::rows(file({{0x00080060, "CT"}}), &values);
    EXPECT_EQ(labels(ct), (std::vector<std::string>{"Modality", "Stored as", "Values in this image"}));
    EXPECT_EQ(ct.back().text, "-1\u202F024 – 2\u202F500.5");
}
