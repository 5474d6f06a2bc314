/*
 * Checks, by plain calls and with no window, how a series and slice are chosen, how an export's
 * JSON becomes a metadata line, and how the two-pane picture state answers selection, keys and
 * adjustments. Tables of inputs and expected results cover the boundary cases, and single
 * expectations add the empty and null ones. The slice and export functions are called with
 * everything they need. RadiographState is instead changed step by step, so later expectations in
 * those tests depend on the calls and field writes before them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Zeltara/Imaging/ExportInfo.hpp"
#include "Zeltara/Imaging/RadiographState.hpp"
#include "Zeltara/Imaging/SliceRules.hpp"

using namespace zeltara;

namespace {

// Numbers files from 1: stack("Axial", 3) holds CT/Axial/IM1.png to CT/Axial/IM3.png. The counts
// in the tests therefore equal files.size().
zelt::ImageStack stack(const std::string& name, int files) {
    zelt::ImageStack made{name, "CT/" + name, {}};
    for (int i = 1; i <= files; ++i) made.files.push_back(made.folder + "/IM" + std::to_string(i) + ".png");
    return made;
}

// The files go in before appear(), because appear() picks the left and right indices from that
// list.
RadiographState viewer(std::vector<std::string> files, bool xrayCompare = false) {
    RadiographState state;
    state.files = std::move(files);
    state.appear(xrayCompare);
    return state;
}

}  // namespace

TEST(SliceRules, TheFirstLongSeriesOpensAtItsMiddleSlice) {
    // In {8, 40, 12} the series of 8 is passed over for the one of 40. In {5, 8} none is long
    // enough, so the choice falls back to index 0, not to the longest.
    const struct {
        std::vector<int> sizes;
        int chosen;
    } cases[] = {{{8, 40, 12}, 1}, {{5, 8}, 0}, {{11}, 0}, {{10, 3}, 0}};
    for (const auto& c : cases) {
        std::vector<zelt::ImageStack> stacks;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) stacks.push_back(stack("S" + std::to_string(i), c.sizes[i]));
        EXPECT_EQ(slices::defaultStackID(stacks), stacks[std::size_t(c.chosen)].id()) << c.sizes.size();
    }
    EXPECT_EQ(slices::defaultStackID({}), "");
    EXPECT_EQ(slices::chosenStack({}, "x"), nullptr);
    const std::vector<zelt::ImageStack> two{stack("Axial", 3), stack("Coronal", 4)};
    // An unknown id falls back to the first series. The addresses are compared: the result points
    // into the caller's vector and is valid only as long as that vector is.
    EXPECT_EQ(slices::chosenStack(two, "gone"), &two[0]);
    EXPECT_EQ(slices::chosenStack(two, two[1].id()), &two[1]);

    // Indices start at 0 and the counter at 1: 240 / 2 gives index 120, shown as 121. An empty
    // series gives index 0, not -1.
    EXPECT_EQ(slices::middleIndex(240), 120);
    EXPECT_EQ(slices::counterText(120, 240), "121 / 240");
    EXPECT_EQ(slices::middleIndex(1), 0);
    EXPECT_EQ(slices::middleIndex(0), 0);
    EXPECT_EQ(slices::pickerTitle(stack("Axial", 240)), "Axial · 240 images");
    // The index is not held to the series here: 11 in a series of 4 still reads as slice 12. A
    // null series counts as 0 images with an empty name.
    EXPECT_EQ(slices::accessibleName(11, &two[1]), "Slice 12 of 4, Coronal");
    EXPECT_EQ(slices::accessibleName(0, nullptr), "Slice 1 of 0, ");
}

TEST(SliceRules, SteppingAndDraggingStayWithinTheSeries) {
    // Steps stop at both ends instead of wrapping, unlike the radiograph keys. With a count of 0
    // the result is 0, even from a leftover index of 3.
    const struct {
        int index, delta, count, expected;
    } steps[] = {{0, -1, 240, 0}, {0, 1, 240, 1}, {239, 1, 240, 239}, {5, -1, 240, 4}, {0, 1, 1, 0}, {3, 1, 0, 0}};
    for (const auto& s : steps) EXPECT_EQ(slices::stepped(s.index, s.delta, s.count), s.expected) << s.index;

    // A drag of up to 8 either way, 8 included, does nothing. Beyond that it moves one slice
    // however long it is, so 200 gives 1 just as 8.5 does.
    const struct {
        double translation;
        int step;
    } drags[] = {{0, 0}, {8, 0}, {-8, 0}, {8.5, 1}, {-9, -1}, {200, 1}, {-200, -1}};
    for (const auto& d : drags) EXPECT_EQ(slices::dragStep(d.translation), d.step) << d.translation;

    EXPECT_TRUE(slices::isNeighbour(4, 5));
    EXPECT_TRUE(slices::isNeighbour(6, 5));
    EXPECT_FALSE(slices::isNeighbour(5, 5));
    EXPECT_FALSE(slices::isNeighbour(7, 5));
}

TEST(ExportInfo, MetadataLinesFromTheExportFile) {
    // Nine records give seven entries, which fits the repeated chest.png and the record without
    // "file" adding none. The huge and tiny values lie at or beyond the 64-bit limits, where a
    // plain cast from double would be undefined.
    const auto entries = exportinfo::parse(R"({"version": 2, "files": [
        {"file": "chest.png", "dimensions": [512, 512], "window_center": 40.7, "window_width": 400.2},
        {"file": "knee.png", "dimensions": [2048, 2500, 1], "window_center": -600.9, "window_width": 1500},
        {"file": "hand.png", "dimensions": [100, 200]},
        {"file": "foot.png", "window_center": 40},
        {"file": "huge.png", "window_center": 1e30, "window_width": 18446744073709551615},
        {"file": "tiny.png", "window_center": -1e300, "window_width": -9223372036854775808},
        {"file": "folder/inside.png", "dimensions": [1, 1]},
        {"file": "chest.png", "dimensions": [512, 512], "window_center": 40.7, "window_width": 400.2, "extra": true},
        {"dimensions": [3, 3]}
    ]})");
    // The picture is looked up by its last path component, so Study/Images/chest.png finds
    // chest.png. Fractions are cut towards zero (-600.9 gives -600, not -601), numbers out of
    // range stop at the 64-bit limits, and knee.png's three dimensions give no size part.
    const struct {
        const char* picture;
        const char* line;
    } cases[] = {
        {"Study/Images/chest.png", "512 × 512 px · DICOM window C 40 / W 400"},
        {"knee.png", "DICOM window C -600 / W 1500"},
        {"hand.png", "100 × 200 px"},
        {"foot.png", ""},  // a window needs both values
        {"huge.png", "DICOM window C 9223372036854775807 / W 9223372036854775807"},
        {"tiny.png", "DICOM window C -9223372036854775808 / W -9223372036854775808"},
        {"inside.png", ""},  // an entry whose "file" holds a folder never matches
        {"missing.png", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(exportinfo::metadataLine(entries, c.picture), c.line) << c.picture;
    EXPECT_EQ(entries.size(), 7u);

    // Broken JSON and wrong shapes give an empty result and no exception; array elements that are
    // not objects are skipped.
    for (const char* shape : {"", "not json", "[]", R"({"files": {}})", R"({"files": [1, 2]})", R"({"other": []})"}) {
        EXPECT_TRUE(exportinfo::parse(shape).empty()) << shape;
    }
}

TEST(ExportInfo, ANarrowHeaderShowsTheSizeAloneThenNothing) {
    const std::string line = "512 × 512 px · DICOM window C 40 / W 400";
    // Room is counted in bytes, and × and · take two each in UTF-8: the whole line needs 42, the
    // size alone 13. A room of 20 therefore keeps only the size.
    const auto fitsIn = [](std::size_t room) {
        return [room](const std::string& text) { return text.size() <= room; };
    };
    EXPECT_EQ(exportinfo::fitted(line, fitsIn(100)), line);
    EXPECT_EQ(exportinfo::fitted(line, fitsIn(20)), "512 × 512 px");
    EXPECT_EQ(exportinfo::fitted(line, fitsIn(5)), "");
    EXPECT_EQ(exportinfo::fitted("DICOM window C 40 / W 400", fitsIn(5)), "");
}

TEST(RadiographState, AppearingComparesLeftAndRightWhenAsked) {
    // Without a comparison, right is 1 where a second file exists, 0 for a single file and -1 for
    // none. With one, "left" and "right" are found in any letter case, a lone "r" does not count,
    // and a single picture cannot be compared.
    const struct {
        std::vector<std::string> files;
        bool xrayCompare;
        int left, right;
        bool compare;
    } cases[] = {
        {{"a.png"}, false, 0, 0, false},
        {{}, false, 0, -1, false},
        {{"a.png", "b.png", "c.png"}, false, 0, 1, false},
        {{"X/knee LEFT.png", "X/knee right.png"}, true, 0, 1, true},
        {{"X/r.png", "X/Right knee.png", "X/Left knee.png"}, true, 2, 1, true},
        {{"a.png", "b.png", "c.png"}, true, 0, 1, true},
        // a folder holding both words: the same first file, so B moves on
        {{"left-right/a.png", "left-right/b.png"}, true, 0, 1, true},
        {{"only.png"}, true, 0, 0, false},
    };
    for (const auto& c : cases) {
        const RadiographState state = viewer(c.files, c.xrayCompare);
        EXPECT_EQ(state.left, c.left) << c.files.size();
        EXPECT_EQ(state.right, c.right) << c.files.size();
        EXPECT_EQ(state.compare, c.compare) << c.files.size();
    }
    EXPECT_EQ(viewer({"a.png"}).positionText(), "1 of 1");
    // An index past the end gives an empty string instead of reading outside the list.
    EXPECT_EQ(viewer({}).file(1), "");
}

TEST(RadiographState, CompareSelectionKeysAndWrapping) {
    RadiographState state = viewer({"a.png", "b.png", "c.png"});
    // Pane 0 is A and shows left; pane 1 is B and shows right.
    state.left = 2;
    state.right = 2;
    state.setCompare(true);  // both on the last picture: B moves to the first
    EXPECT_EQ(state.right, 0);
    // No pane is named when comparing starts, whereas ending it below sends the fit to pane 0.
    EXPECT_EQ(state.command.pane, std::nullopt);
    EXPECT_EQ(state.command.kind, CanvasCommand::Kind::fit);
    state.activePane = 1;
    state.select(1);  // comparing with B active: B's picture changes
    EXPECT_EQ(state.left, 2);
    EXPECT_EQ(state.right, 1);
    EXPECT_EQ(state.badge(2), "A");
    EXPECT_EQ(state.badge(1), "B");
    EXPECT_EQ(state.badge(0), "");
    EXPECT_EQ(*state.openedFile(), "b.png");
    state.handleKey(CanvasKey::next, 1);
    EXPECT_EQ(state.right, 2);
    EXPECT_EQ(state.badge(2), "A");  // both panes on one picture: it reads "A"
    state.handleKey(CanvasKey::next, 0);  // A's key moves A, round the end
    EXPECT_EQ(state.left, 0);
    state.handleKey(CanvasKey::previous, 0);
    EXPECT_EQ(state.left, 2);

    state.setCompare(false);  // A active again, fitted alone
    EXPECT_EQ(state.activePane, 0);
    EXPECT_EQ(state.command.pane, std::optional<std::int64_t>(0));
    state.select(0);
    EXPECT_EQ(state.left, 0);
    // With comparing off, B's picture no longer counts as selected and the badges are empty.
    EXPECT_FALSE(state.isSelected(2));
    EXPECT_EQ(state.badge(0), "");

    RadiographState empty = viewer({});
    empty.handleKey(CanvasKey::next, 0);  // no files: nothing to move, nothing fails
    empty.handleKey(CanvasKey::previous, 1);
    EXPECT_EQ(empty.left, 0);
    EXPECT_FALSE(empty.openedFile());
    RadiographState single = viewer({"a.png"});
    single.handleKey(CanvasKey::next, 0);
    EXPECT_EQ(single.left, 0);
}

TEST(RadiographState, ResetAndAdjustments) {
    RadiographState state = viewer({"a.png", "b.png"});
    EXPECT_FALSE(state.canReset());
    const auto before = state.command.id;
    state.zoom(CanvasCommand::Kind::zoomIn);  // zooming alone leaves Reset disabled
    // Each zoom takes a new id, which tells a repeated zoomIn from the previous one. The 0 is the
    // active pane.
    EXPECT_EQ(state.command, (CanvasCommand{before + 1, CanvasCommand::Kind::zoomIn, 0}));
    EXPECT_FALSE(state.canReset());
    // Flips are kept for each pane, and one in pane B is enough to enable Reset even while not
    // comparing.
    state.flipped[1] = true;
    EXPECT_TRUE(state.canReset());
    state.flipped[1] = false;
    state.adjust(2, 10);  // kept within the sliders' ranges
    EXPECT_EQ(state.adjustment.brightness, 0.5);
    EXPECT_EQ(state.adjustment.contrast, 3);
    state.adjust(-5, -10);
    EXPECT_EQ(state.adjustment.brightness, -0.5);
    EXPECT_EQ(state.adjustment.contrast, 0.5);
    // The key comes from pane 1, but the adjustment it changes is the single one held by the
    // state.
    state.handleKey(CanvasKey::invert, 1);
    EXPECT_TRUE(state.adjustment.invert);
    state.flipped[0] = true;
    // Reset has to undo the flip, the inversion and both slider values together, and it also asks
    // for a new fit.
    state.reset();
    EXPECT_FALSE(state.canReset());
    EXPECT_EQ(state.adjustment, ImageAdjustment{});
    EXPECT_EQ(state.command.kind, CanvasCommand::Kind::fit);
}
