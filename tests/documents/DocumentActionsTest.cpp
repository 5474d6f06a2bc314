/*
 * Checks the rules behind the document menu, the bulk actions, the tag editor and the data quality
 * list by comparing their exact texts, ids and flags. The menu and bulk tests each build a fresh
 * set of six sample rows and select from it by id; the menu takes the ids and the list, while the
 * bulk rules take rows already looked up with rowsFor. The tag and data quality tests make their
 * own small inputs. Nothing is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Zeltara/Documents/DataQualityRules.hpp"
#include "Zeltara/Documents/DocumentActions.hpp"
#include "Zeltara/Documents/TagRules.hpp"
#include "tests/documents/DocumentSamples.hpp"

namespace {

using namespace zeltara::documents;
using zeltara::DocRow;
using zeltara::test::doc;

// The menu as lines: "-" for a divider, "(disabled)" after a disabled entry, submenus indented.
std::vector<std::string> lines(const std::vector<ActionEntry>& entries, const std::string& indent = "") {
    std::vector<std::string> out;
    for (const ActionEntry& entry : entries) {
        // A divider is written as "-" whatever its title holds, so its title is not checked.
        out.push_back(indent + (entry.kind == ActionKind::separator ? "-" : entry.title) + (entry.enabled ? "" : " (disabled)"));
        // Children follow their parent at once, two spaces deeper. An index into the result
        // therefore counts submenu lines too.
        for (const std::string& line : lines(entry.children, indent + "  ")) out.push_back(line);
    }
    return out;
}

// One row for each state the menu tells apart: plain, locked, unsupported, a version of another
// document, and two ignored ones so that a selection can be ignored throughout.
struct Documents {
    std::vector<DocRow> list;
    Documents() {
        DocRow a = doc("a", "A");
        // Two tags that differ only in case, so that the menu has to list both for removal.
        a.tags = "heart,Heart";
        DocRow locked = doc("locked", "Locked", std::nullopt, zelt::IndexStatus::locked);
        DocRow unsupported = doc("unsupported", "Slides", std::nullopt, zelt::IndexStatus::new_);
        unsupported.fileType = zelt::FileType::unsupported;
        DocRow version = doc("version", "Copy", std::nullopt, zelt::IndexStatus::duplicate);
        version.tags = "bone";
        list = {a, locked, unsupported, version, doc("ignored", "I", std::nullopt, zelt::IndexStatus::ignored),
                doc("ignored2", "J", std::nullopt, zelt::IndexStatus::ignored)};
    }
};

TEST(DocumentActionsMenu, OneDocumentInTheList) {
    Documents documents;
    // Add Tag keeps the order of the tags passed in and offers "heart" although the row already
    // has it. Remove Tag lists the row's own tags, with "Heart" before "heart" although the row
    // stores them the other way round.
    EXPECT_EQ(lines(actionMenu({"a"}, documents.list, {"heart", "bone"}, false)),
              (std::vector<std::string>{"Quick Look", "Open in Default App", "Rename File\u2026", "Show in File Manager", "-",
                                        "Process (OCR + translate + extract)", "Add Tag", "  #heart", "  #bone",
                                        "Remove Tag", "  #Heart", "  #heart", "-",
                                        "Ignore (keep file, exclude from health data)", "-", "Move to Trash\u2026"}));
}

TEST(DocumentActionsMenu, SelectionStates) {
    Documents documents;
    // One id no longer in the list: no single-document group; only the found row counts.
    const auto missing = lines(actionMenu({"version", "gone"}, documents.list, {}, false));
    // An empty tag list leaves Add Tag with a single disabled hint in place of tags. "Not a
    // Duplicate" comes with the version row and is absent from the plain document's menu above.
    EXPECT_EQ(missing, (std::vector<std::string>{"Show in File Manager", "-", "Process (OCR + translate + extract)",
                                                 "Add Tag", "  Create tags in the document's tag field (disabled)",
                                                 "Remove Tag", "  #bone", "-", "Merge as Versions of One Document\u2026",
                                                 "Not a Duplicate", "Ignore (keep file, exclude from health data)", "-",
                                                 "Move to Trash\u2026"}));
    // Locked and unsupported only: processing is offered but disabled; so is any while running.
    EXPECT_EQ(lines(actionMenu({"locked", "unsupported"}, documents.list, {}, false))[2],
              "Process (OCR + translate + extract) (disabled)");
    // Index 5, not 2 as above: a single found document puts Quick Look, Open and Rename in front
    // of the same entries.
    EXPECT_EQ(lines(actionMenu({"a"}, documents.list, {}, true))[5], "Process (OCR + translate + extract) (disabled)");
    // Ignored throughout offers Stop Ignoring; a mix offers Ignore.
    const auto ignored = lines(actionMenu({"ignored", "ignored2"}, documents.list, {}, false));
    EXPECT_NE(std::find(ignored.begin(), ignored.end(), "Stop Ignoring"), ignored.end());
    const auto mixed = lines(actionMenu({"ignored", "a"}, documents.list, {}, false));
    EXPECT_NE(std::find(mixed.begin(), mixed.end(), "Ignore (keep file, exclude from health data)"), mixed.end());
    // A single id without a row: no single-document group, and nothing is ignored so far.
    const auto gone = lines(actionMenu({"gone"}, documents.list, {}, false));
    EXPECT_EQ(gone.front(), "Show in File Manager");
    // With no row found, the menu acts as if the whole selection were ignored, because no row says
    // otherwise.
    EXPECT_NE(std::find(gone.begin(), gone.end(), "Stop Ignoring"), gone.end());
    // The last entry is Move to Trash, which has to carry the destructive mark.
    EXPECT_TRUE(actionMenu({"a"}, documents.list, {}, false).back().destructive);
}

TEST(BulkActions, ProcessingAndIgnoring) {
    Documents documents;
    const auto locked = rowsFor({"locked"}, documents.list);
    EXPECT_FALSE(canProcess(locked, false));
    EXPECT_EQ(processHelp(locked), "Password-protected PDFs are skipped until their password is entered");
    const auto mixed = rowsFor({"a", "locked", "version"}, documents.list);
    // One processable row is enough to enable the action; the second argument says that processing
    // is already running and turns it off whatever is selected.
    EXPECT_TRUE(canProcess(mixed, false));
    EXPECT_FALSE(canProcess(mixed, true));
    EXPECT_FALSE(canProcess({}, false));
    // A single locked row switches the help to the password text, even when other rows can be
    // processed.
    EXPECT_EQ(processHelp(mixed), "Password-protected PDFs are skipped until their password is entered");
    // The locked row is left out, while a version of another document is still processed. The
    // order of the selection is kept.
    EXPECT_EQ(processableIDs(mixed), (std::vector<std::string>{"a", "version"}));
    EXPECT_EQ(processHelp(rowsFor({"a"}, documents.list)), "Read the selected documents with the language model");
    EXPECT_TRUE(allIgnored(rowsFor({"ignored", "ignored2"}, documents.list)));
    EXPECT_FALSE(allIgnored(rowsFor({"ignored", "a"}, documents.list)));
    EXPECT_EQ(bulkTitle(3), "3 documents selected");
}

TEST(TagEditorRules, ChipsSuggestionsAndTypedTags) {
    DocRow one = doc("1", "One");
    one.tags = "heart";
    // A chip pairs the bare tag with its label. The label has no number when every selected
    // document carries the tag.
    EXPECT_EQ(tagChips({one}), (std::vector<TagChipContent>{{"heart", "#heart"}}));

    std::vector<DocRow> five{doc("1", "1"), doc("2", "2"), doc("3", "3"), doc("4", "4"), doc("5", "5")};
    for (DocRow& row : five) row.tags = "all";
    five[0].tags = "all,some";
    // The reversed order must not matter: "all" is on five of five rows and gets no number, "some"
    // is on two and shows "(2)".
    five[3].tags = "some,all";
    EXPECT_EQ(tagChips(five), (std::vector<TagChipContent>{{"all", "#all"}, {"some", "#some (2)"}}));

    std::vector<std::string> library;
    for (const char* tag : {"t1", "all", "t2", "t3", "some", "t4", "t5", "t6", "t7", "t8", "t9", "Heart"}) library.push_back(tag);
    // Of the twelve library tags, "all" and "some" are dropped because a selected document has
    // them, even if only two do. Ten remain and the list stops at eight, so "t9" and "Heart" are
    // cut.
    EXPECT_EQ(tagSuggestions(library, five),
              (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}));
    // Another letter case is another key, so it is still suggested.
    EXPECT_EQ(tagSuggestions({"Heart"}, {one}), std::vector<std::string>{"Heart"});

    // The text is split at commas and the pieces are not trimmed, so " home " keeps its spaces.
    // The empty piece after the last comma is dropped.
    EXPECT_EQ(typedTags("bp, home ,"), (std::vector<std::string>{"bp", " home "}));
    EXPECT_TRUE(typedTags(",,").empty());
}

zelt::DataQuality::Section section(std::string id, std::size_t findings) {
    zelt::DataQuality::Section made;
    made.id = id;
    made.title = "Title of " + id;
    // The values are matched to the fields by position, so a change in their order in Finding has
    // to be followed here. Ids run from id + "0".
    for (std::size_t i = 0; i < findings; ++i) made.findings.push_back({id + std::to_string(i), "f", "", {}, {}, {}});
    return made;
}

TEST(DataQualityRules, ExpansionChipsAndRows) {
    const std::vector<zelt::DataQuality::Section> sections{section("dates", 3), section("unread", 7), section("other", 0)};
    EXPECT_EQ(initialExpanded(sections, std::nullopt), std::set<std::string>{"dates"});
    EXPECT_EQ(initialExpanded(sections, std::string("unread")), std::set<std::string>{"unread"});
    // A requested section must match a whole id: "u" is only the start of "unread", so the result
    // is the same as without a request.
    EXPECT_EQ(initialExpanded(sections, std::string("u")), std::set<std::string>{"dates"});

    EXPECT_EQ(chipTone(sections[0]), QualityTone::orange);
    // The tone does not follow the count alone: seven unread findings are secondary while three in
    // "dates" are orange. A section with none is green.
    EXPECT_EQ(chipTone(sections[1]), QualityTone::secondary);
    EXPECT_EQ(chipTone(sections[2]), QualityTone::green);
    EXPECT_EQ(chipText(sections[0]), "3 \u00B7 Title of dates");

    EXPECT_EQ(shownFindingRows(75), 60u);
    // Sixty rows are shown at most, so 75 findings leave 15 for this line. Exactly 60 leave
    // nothing over and give no text at all.
    EXPECT_EQ(moreFindingsText(75), std::string("and 15 more"));
    EXPECT_EQ(moreFindingsText(60), std::nullopt);
    EXPECT_EQ(findingCountText(0), "nothing found");
    EXPECT_EQ(sectionAccessibilityLabel(section("x", 1)), "Title of x, 1 item");
    EXPECT_EQ(sectionAccessibilityLabel(sections[1]), "Title of unread, 7 items");
    EXPECT_EQ(sectionAccessibilityHint(sections[0], true), "Collapses the list");
    // A section without findings has nothing to open, so its hint is empty.
    EXPECT_EQ(sectionAccessibilityHint(sections[2], false), "");

    zelt::DataQuality::Finding finding{"f", "t", "", std::string("doc"), 3, {}};
    EXPECT_EQ(findingTooltip(finding), std::string("Open the document at page 3"));
    // The steps build on each other: without a page the tooltip names only the document, and
    // without a document there is no tooltip.
    finding.page.reset();
    EXPECT_EQ(findingTooltip(finding), std::string("Open the document"));
    finding.docID.reset();
    EXPECT_EQ(findingTooltip(finding), std::nullopt);
    EXPECT_FALSE(findingLeadsSomewhere(finding));
    // A metric alone is enough to make the finding lead somewhere, with no document set.
    finding.metric = "Glucose";
    EXPECT_TRUE(findingLeadsSomewhere(finding));
}

}  // namespace
