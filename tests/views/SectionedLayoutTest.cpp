#include <gtest/gtest.h>

#include "Zeltara/Views/SectionedLayout.hpp"

using namespace zeltara;

namespace {

using Kind = ListEntry::Kind;

// Three sections: "a" with two rows 30 high, "b" without rows, "c" with three rows 40 high;
// headers are 20 high.
std::vector<ListSection> sample() { return {{"a", "A", {"a0", "a1"}}, {"b", "B", {}}, {"c", "C", {"c0", "c1", "c2"}}}; }

SectionedLayout layoutOf(const std::set<std::string>& folded, std::vector<ListSection> sections = sample()) {
    return SectionedLayout(std::move(sections), folded, 20,
                           [](std::size_t section, std::size_t) { return section == 0 ? 30 : 40; });
}

TEST(SectionedLayout, FoldingShowsOnlyTheHeaderAndEmptySectionsAreLeftOut) {
    const SectionedLayout open = layoutOf({});
    EXPECT_EQ(open.entries(), (std::vector<ListEntry>{{Kind::header, 0, 0},
                                                      {Kind::row, 0, 0},
                                                      {Kind::row, 0, 1},
                                                      {Kind::header, 2, 0},
                                                      {Kind::row, 2, 0},
                                                      {Kind::row, 2, 1},
                                                      {Kind::row, 2, 2}}));
    EXPECT_EQ(open.headerEntry(1), std::nullopt);
    EXPECT_EQ(open.headerEntry(2), 3u);

    const SectionedLayout folded = layoutOf({"c"});
    EXPECT_EQ(folded.entries(), (std::vector<ListEntry>{
                                    {Kind::header, 0, 0}, {Kind::row, 0, 0}, {Kind::row, 0, 1}, {Kind::header, 2, 0}}));
    EXPECT_TRUE(folded.shownFolded(2));
    EXPECT_EQ(folded.rowCount(), 5u) << "folded rows still count: the list is not empty";

    // A section its screen keeps open ignores its stored fold state.
    std::vector<ListSection> kept = sample();
    kept[2].foldable = false;
    EXPECT_EQ(layoutOf({"c"}, kept).entries().size(), 7u);
    EXPECT_FALSE(layoutOf({"c"}, kept).shownFolded(2));

    EXPECT_EQ(layoutOf({}, {}).rowCount(), 0u);
    EXPECT_TRUE(layoutOf({}, {}).entries().empty());
}

TEST(SectionedLayout, TopsFollowTheHeightsAndPositionsFindTheirEntry) {
    const SectionedLayout layout = layoutOf({});
    EXPECT_EQ(layout.top(0), 0);
    EXPECT_EQ(layout.top(1), 20);
    EXPECT_EQ(layout.top(3), 80);
    EXPECT_EQ(layout.top(4), 100);
    EXPECT_EQ(layout.totalHeight(), 220);
    EXPECT_FALSE(layout.uniformHeights());
    EXPECT_TRUE(SectionedLayout(sample(), {}, 30, [](std::size_t, std::size_t) { return 30; }).uniformHeights());

    const struct {
        int y;
        std::optional<std::size_t> entry;
    } cases[] = {{-5, 0}, {0, 0}, {19, 0}, {20, 1}, {79, 2}, {80, 3}, {219, 6}, {220, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(layout.entryAt(c.y), c.entry) << "y " << c.y;
}

TEST(SectionedLayout, RowIdsMapToEntriesAndBack) {
    const SectionedLayout open = layoutOf({});
    EXPECT_EQ(open.entryOf("c1"), 5u);
    EXPECT_EQ(open.idOf(5), "c1");
    EXPECT_EQ(open.idOf(3), std::nullopt) << "a header has no row id";
    EXPECT_EQ(open.idOf(99), std::nullopt);
    EXPECT_EQ(open.entryOf("nobody"), std::nullopt);
    for (std::size_t e = 0; e < open.entries().size(); ++e) {
        if (const auto id = open.idOf(e)) {
            EXPECT_EQ(open.entryOf(*id), e) << *id;
        }
    }

    // Folded away, a row keeps its place in the data but has no entry.
    const SectionedLayout folded = layoutOf({"c"});
    EXPECT_EQ(folded.entryOf("c1"), std::nullopt);
    EXPECT_EQ(folded.find("c1"), (std::pair<std::size_t, std::size_t>{2, 1}));
    EXPECT_EQ(folded.sectionOfKey("c"), 2u);
    EXPECT_EQ(folded.sectionOfKey("z"), std::nullopt);
}

TEST(SectionedLayout, KeyboardStepsSkipHeadersAndStopAtTheEnds) {
    const SectionedLayout layout = layoutOf({});
    const struct {
        std::optional<std::size_t> from;
        int direction;
        std::optional<std::size_t> to;
    } cases[] = {
        {std::nullopt, 1, 1},  // nothing chosen: down starts at the first row, not its header
        {std::nullopt, -1, 6},
        {2, 1, 4},  // across the header of "c"
        {4, -1, 2},
        {1, -1, 1},  // the first row stays
        {6, 1, 6},   // the last row stays
    };
    for (const auto& c : cases) EXPECT_EQ(layout.step(c.from, c.direction), c.to) << "from " << c.from.value_or(99);

    EXPECT_EQ(layout.rowNear(3, 1), 4u);
    EXPECT_EQ(layout.rowNear(3, -1), 2u);
    EXPECT_EQ(layout.rowNear(0, -1), 1u) << "nothing above the first header: the row below";
    // With "c" folded its header is last: a page down that lands on it takes the row above.
    EXPECT_EQ(layoutOf({"c"}).rowNear(3, 1), 2u);
    EXPECT_EQ(layoutOf({"a", "c"}).step(std::nullopt, 1), std::nullopt) << "every section folded: no row to go to";
}

TEST(SectionedLayout, PinnedHeaderBelongsToTheTopLineAndIsPushedUpByTheNext) {
    const SectionedLayout layout = layoutOf({});  // "c"'s header spans 80..100
    const struct {
        int offset;
        std::optional<SectionedLayout::Pinned> pinned;
    } cases[] = {
        {0, {{0, 0}}},    {50, {{0, 0}}},      {60, {{0, 0}}},  // "c"'s header just touches the pinned one's bottom
        {70, {{0, -10}}},                                       // and pushes it up
        {79, {{0, -19}}}, {80, {{2, 0}}},                       // "c"'s own header reaches the top
        {150, {{2, 0}}},  {220, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(layout.pinned(c.offset), c.pinned) << "offset " << c.offset;
    EXPECT_EQ(layoutOf({}, {}).pinned(0), std::nullopt);
}

}  // namespace
