/*
 * Checks which entries paletteItems makes from its sources and a typed query, in which order and
 * with which texts, and how the highlight moves in the list. Each test fills a PaletteSources with
 * just the records or flags it is about and compares entries by id, kind or text. The highlight
 * functions take only an index and a list length, so they are tested without a list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Zeltara/Shell/PaletteItems.hpp"

namespace {

using zeltara::PaletteItem;
using zeltara::PaletteSources;

// Keeps the order of the items, so comparing the result with a full list checks order and also
// that nothing extra is there.
std::vector<std::string> ids(const std::vector<PaletteItem>& items) {
    std::vector<std::string> result;
    for (const PaletteItem& item : items) result.push_back(item.id);
    return result;
}

bool has(const std::vector<PaletteItem>& items, const std::string& id) {
    return std::any_of(items.begin(), items.end(), [&](const PaletteItem& item) { return item.id == id; });
}

// Date and latest text are fixed, so entries differ only by name and count; they appear in
// subtitles as "5.4 % · 5 Mar 2024".
zeltara::Analyte analyte(const std::string& name, std::int64_t count) {
    zeltara::Analyte result;
    result.name = name;
    result.count = count;
    result.last = "2024-03-05";
    result.latestText = "5.4 %";
    return result;
}

TEST(PaletteItems, EmptyQueryListsScreensThenActions) {
    PaletteSources sources;
    // A measurement and a key are present to show that an empty query still lists neither a
    // measurement nor "ask".
    sources.analytes = {analyte("HbA1c", 3)};
    sources.hasAPIKey = true;
    // A query of blanks alone counts as empty.
    for (const std::string query : {"", "   "}) {
        const auto items = zeltara::paletteItems(sources, query);
        EXPECT_EQ(ids(items), (std::vector<std::string>{
                                  "screen-dashboard", "screen-ask", "screen-timeline", "screen-labs", "screen-activity",
                                  "screen-clinical", "screen-documents", "screen-search", "screen-imaging",
                                  "screen-processing", "action-Doctor Visit Summary", "action-New Conversation",
                                  "action-Start Voice Conversation", "action-Scan Medical Folder", "action-Open 3D View"}));
    }
    const auto items = zeltara::paletteItems(sources, "");
    EXPECT_EQ(items[3].title, "Labs & Vitals");
    EXPECT_EQ(items[3].subtitle, "Screen");
    EXPECT_EQ(items[3].kind, "Go to");
    EXPECT_EQ(items[14].kind, "Action");
}

TEST(PaletteItems, EntriesOfSheetsTheWindowCannotShowAreLeftOut) {
    PaletteSources sources;
    sources.offersVisitSummary = false;
    sources.offersMailImport = false;
    EXPECT_FALSE(has(zeltara::paletteItems(sources, ""), "action-Doctor Visit Summary"));
    EXPECT_FALSE(has(zeltara::paletteItems(sources, "summary"), "action-Doctor Visit Summary"));
    EXPECT_FALSE(has(zeltara::paletteItems(sources, "mail"), "mail"));
    // Leaving out two sheets must not take the entries of others with them.
    EXPECT_TRUE(has(zeltara::paletteItems(sources, "units"), "quality"));
}

TEST(PaletteItems, EveryWordMatchesInAnyOrder) {
    const PaletteSources sources;
    EXPECT_TRUE(has(zeltara::paletteItems(sources, "labs vit"), "screen-labs"));
    // Case, word order and the number of blanks between words do not matter.
    EXPECT_TRUE(has(zeltara::paletteItems(sources, "VIT  labs"), "screen-labs"));
    // One word without a match is enough to drop the entry, though the other two match.
    EXPECT_FALSE(has(zeltara::paletteItems(sources, "labs vit x-ray"), "screen-labs"));
    // Fixed keyword texts, not the titles.
    EXPECT_TRUE(has(zeltara::paletteItems(sources, "mail"), "mail"));
    EXPECT_TRUE(has(zeltara::paletteItems(sources, "units"), "quality"));
    EXPECT_FALSE(has(zeltara::paletteItems(sources, "units"), "mail"));
}

TEST(PaletteItems, MeasurementsTopEightByCountStable) {
    PaletteSources sources;
    // i % 5 gives the counts 0 to 4, four measurements each. The limit of eight takes those with 4
    // (4, 9, 14, 19), then those with 3 (3, 8, 13, 18), and equal counts stay in source order.
    for (int i = 0; i < 20; ++i) sources.analytes.push_back(analyte("Level " + std::to_string(i), i % 5));
    const auto items = zeltara::paletteItems(sources, "level");
    std::vector<std::string> metrics;
    for (const PaletteItem& item : items) {
        // Filtered by kind, since a query can also bring entries of other kinds, such as the
        // search itself.
        if (item.kind == "Measurement") metrics.push_back(item.title);
    }
    EXPECT_EQ(metrics, (std::vector<std::string>{"Level 4", "Level 9", "Level 14", "Level 19", "Level 3", "Level 8",
                                                 "Level 13", "Level 18"}));
}

TEST(PaletteItems, ResultCountInTheSubtitle) {
    PaletteSources sources;
    sources.analytes = {analyte("Ferritin", 1), analyte("Ferritin serum", 1234)};
    const auto items = zeltara::paletteItems(sources, "ferritin");
    ASSERT_GE(items.size(), 2u);
    // Given second but listed first, because 1234 results outrank 1.
    EXPECT_EQ(items[0].title, "Ferritin serum");
    EXPECT_EQ(items[0].subtitle, "5.4 % · 5 Mar 2024 · 1\u202F234 results");
    EXPECT_EQ(items[1].subtitle, "5.4 % · 5 Mar 2024 · 1 result");
    EXPECT_EQ(items[0].action, zeltara::PaletteAction::metric);
}

TEST(PaletteItems, SearchAlwaysAndAskOnlyWithAKey) {
    PaletteSources sources;
    auto items = zeltara::paletteItems(sources, "  zzqq ");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "search");
    EXPECT_EQ(items[0].title, "Search all records for “zzqq”");
    // The blanks around the typed text are gone from the title and from the target.
    EXPECT_EQ(items[0].target, "zzqq");
    sources.hasAPIKey = true;
    items = zeltara::paletteItems(sources, "zzqq");
    EXPECT_EQ(ids(items), (std::vector<std::string>{"search", "ask"}));
    EXPECT_EQ(items[1].title, "Ask: zzqq");
}

TEST(PaletteItems, DocumentsCappedAtTenStudiesUncapped) {
    PaletteSources sources;
    for (int i = 0; i < 14; ++i) {
        zeltara::DocRow doc;
        doc.id = "d" + std::to_string(i);
        doc.title = "Blood count";
        doc.filename = "scan" + std::to_string(i) + ".pdf";
        // i % 9 keeps the day a single digit from 1 to 9, so the date stays valid: d8 gets
        // 2023-01-09 and d9 starts again at 2023-01-01.
        doc.docDate = "2023-01-0" + std::to_string(1 + i % 9);
        sources.documents.push_back(doc);
    }
    for (int i = 0; i < 12; ++i) {
        zelt::ImagingStudy study;
        study.id = "Imaging/blood" + std::to_string(i);
        study.description = "Blood flow";
        study.modality = "MR";
        study.studyDate = "2022-02-02";
        sources.studies.push_back(study);
    }
    const auto items = zeltara::paletteItems(sources, "blood");
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const PaletteItem& i) { return i.kind == "Document"; }), 10);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const PaletteItem& i) { return i.kind == "Imaging"; }), 12);
    const auto doc = std::find_if(items.begin(), items.end(), [](const PaletteItem& i) { return i.kind == "Document"; });
    // The first entry is d0 of 1 January although d8 is dated 9 January, so the documents are not
    // sorted newest first.
    EXPECT_EQ(doc->subtitle, "1 Jan 2023 · scan0.pdf");
}

TEST(PaletteHighlight, StaysInsideTheList) {
    // An empty list gives 0 in both directions, which is then no valid index; going up from 0 must
    // not wrap around.
    EXPECT_EQ(zeltara::highlightDown(0, 0), 0u);
    EXPECT_EQ(zeltara::highlightUp(0, 0), 0u);
    EXPECT_EQ(zeltara::highlightDown(3, 5), 4u);
    EXPECT_EQ(zeltara::highlightDown(4, 5), 4u);
    EXPECT_EQ(zeltara::highlightUp(0, 5), 0u);
    // The list shrank under the highlight.
    EXPECT_EQ(zeltara::clampHighlight(30, 4), 3u);
    // The stale index is clamped before it moves: 30 becomes 3, the last of four, and one up is 2,
    // not 29.
    EXPECT_EQ(zeltara::highlightUp(30, 4), 2u);
    EXPECT_EQ(zeltara::highlightDown(30, 4), 3u);
    EXPECT_EQ(zeltara::clampHighlight(30, 0), 0u);
}

}  // namespace
