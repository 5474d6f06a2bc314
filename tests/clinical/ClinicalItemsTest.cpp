/*
 * Checks the pure functions that turn conditions and medications into the rows, groups, notes,
 * captions and chips of the clinical screen, with no database or window involved. Conditions and
 * medications become ClinicalItem values, which are then filtered by search text and scope,
 * gathered into groups and matched against the current selection. Most tests walk a table of cases
 * and compare whole strings, so a change to wording, a separator or a date format shows up here.
 * The tab tests pin which texts lead to a table name.
 */
#include <gtest/gtest.h>

#include "Zeltara/Clinical/ClinicalItems.hpp"
#include "Zeltara/Clinical/ClinicalTab.hpp"
#include "Zeltara/Clinical/ClinicalTexts.hpp"

namespace zeltara::clinical {
namespace {

using zelt::Clinical::Condition;
using zelt::Clinical::Medication;
using zelt::Clinical::MedicationKind;
using Text = std::optional<std::string>;

// Builds a medication that needs no note: the first date equals the day it was taken from, the
// newest entry in dates equals lastDate, and a dose is present. Each note case can then change
// only the fields it is about.
Medication medication(std::string name, MedicationKind kind = MedicationKind::medication, bool active = false) {
    Medication m;
    // The id is copied before the name is moved from on the next line; swapping the two would
    // leave the id with a moved-from string.
    m.id = name;
    m.name = std::move(name);
    m.names = {m.name};
    m.kind = kind;
    m.isActive = active;
    m.detail = "5 mg";
    m.takenFrom = "2020-01-10";
    m.firstDate = "2020-01-10";
    m.lastDate = "2024-01-10";
    m.dates = {"2024-01-10", "2020-01-10"};
    return m;
}

TEST(ClinicalItems, ConditionGroupsAndTheMessageNote) {
    struct Case {
        bool active;
        bool messagesOnly;
        const char* group;
    };
    // The two flags work separately: messagesOnly changes the group only while the condition is
    // active, but it brings the note in either case.
    for (const Case& c : {Case{true, true, "Raised in messages only · not a diagnosis in a clinical document"},
                          Case{true, false, "Active or suspected · mentioned in the past 3 years"},
                          Case{false, true, "Earlier, historical or resolved"},
                          Case{false, false, "Earlier, historical or resolved"}}) {
        Condition condition;
        condition.id = condition.name = "Cough";
        condition.isActive = c.active;
        condition.messagesOnly = c.messagesOnly;
        condition.firstDate = "2020-01";
        condition.firstMentioned = "2021-02-03";
        const ClinicalItem item = conditionItem(condition);
        EXPECT_EQ(item.group, c.group);
        EXPECT_EQ(item.note.has_value(), c.messagesOnly) << "the e-mail note follows messagesOnly, active or not";
        // The item starts at firstMentioned, 2021-02-03, although firstDate holds the earlier
        // 2020-01.
        EXPECT_EQ(item.first, "2021-02-03");
        EXPECT_TRUE(item.isCondition);
    }
}

TEST(ClinicalItems, MedicationGroups) {
    struct Case {
        MedicationKind kind;
        bool active;
        const char* group;
    };
    // Being active outranks the kind: the same supplement is listed as current when active and
    // under food supplements when not. An unspecified kind falls into the same group as an
    // ordinary medication.
    for (const Case& c : {Case{MedicationKind::supplement, true, "Current at the latest mention · past 2 years"},
                          Case{MedicationKind::supplement, false, "Food supplements"},
                          Case{MedicationKind::vaccine, false, "Vaccines"},
                          Case{MedicationKind::supply, false, "Supplies and devices"},
                          Case{MedicationKind::medication, false, "Earlier, finished or stopped"},
                          Case{MedicationKind::unspecified, false, "Earlier, finished or stopped"}}) {
        EXPECT_EQ(medicationItem(medication("X", c.kind, c.active)).group, c.group);
    }
}

TEST(ClinicalItems, MedicationNoteSteps) {
    struct Case {
        const char* what;
        std::function<void(Medication&)> change;
        Text note;
    };
    const std::vector<Case> cases{
        {"nothing to say", [](Medication&) {}, std::nullopt},
        {"borrowed dose and a course end",
         [](Medication& m) {
             // A detailDate marks the dose as coming from an earlier mention, so the note has to
             // give that day.
             m.detailDate = "2023-05-02";
             m.courseEnds = "2023-05-12";
         },
         "Dose as written on 2 May 2023; the latest mention gives none. Stated course ends 12 May 2023."},
        {"active without dose replaces what came before, then appends the taken sentences",
         [](Medication& m) {
             m.isActive = true;
             // An active medication with an empty dose starts the note afresh, which is why the
             // course end set on the next line is missing from the expected text. The sentence
             // about never being recorded as taken is added afterwards and survives.
             m.detail.clear();
             m.courseEnds = "2023-05-12";
             m.takenFrom.reset();
         },
         "No dose is stated where this medication is mentioned. The documents only ask about, offer or name it — none "
         "records it as taken."},
        {"first offered before taken",
         [](Medication& m) { m.firstDate = "2019-11-02"; },
         "First asked about or offered on 2 Nov 2019; first recorded as taken on 10 Jan 2020."},
        {"a first month that holds the taken day adds nothing", [](Medication& m) { m.firstDate = "2020-01"; },
         std::nullopt},
        {"named again after the stop",
         [](Medication& m) {
             m.status = "stopped";
             // The stop is dated 2022-03-01 while the newest entry in dates is 2024-01-10, and
             // that later day is the one quoted. If both were the same day, there would be no
             // later naming to report.
             m.lastDate = "2022-03-01";
             m.dates = {"2024-01-10", "2022-03-01"};
         },
         "It is named again after the stop (10 Jan 2024), but no later document says it was taken again."},
        {"a supplement never gets the taken sentences",
         [](Medication& m) {
             m.kind = MedicationKind::supplement;
             // A missing takenFrom and a mention after the stop would each add a sentence for a
             // medication; the supplement kind suppresses both.
             m.takenFrom.reset();
             m.status = "stopped";
             m.lastDate = "2000";
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh medication, so the changes of one case can't leak into the
        // next.
        Medication m = medication("Ramipril");
        c.change(m);
        EXPECT_EQ(medicationNote(m), c.note) << c.what;
    }
}

TEST(ClinicalItems, GroupsKeepFirstAppearanceWithTheCurrentGroupFirst) {
    std::vector<Medication> list{medication("Magnesium", MedicationKind::supplement), medication("Ibuprofen"),
                                 medication("Ramipril", MedicationKind::medication, true),
                                 medication("Zinc", MedicationKind::supplement)};
    // The visible rows are pointers to items, so the full list is kept in a named variable that
    // outlives the filtered views made from it.
    const auto all = items(ClinicalTab::medications, {}, list, {});
    const auto shown = groups(visibleItems(all, "", "all", ClinicalTab::medications));
    ASSERT_EQ(shown.size(), 3u);
    // Ramipril is third in the input, yet its group leads because it is current. The other groups
    // keep input order: Magnesium puts supplements ahead of Ibuprofen's group, and Zinc joins
    // Magnesium instead of opening a second supplement group.
    EXPECT_EQ(shown[0].first, "Current at the latest mention · past 2 years");
    EXPECT_EQ(shown[1].first, "Food supplements");
    EXPECT_EQ(shown[1].second.size(), 2u);
    EXPECT_EQ(shown[2].first, "Earlier, finished or stopped");
    // With nothing selected the list's first row is chosen, not the first of the snapshot.
    EXPECT_EQ(keptSelection(all, visibleItems(all, "", "all", ClinicalTab::medications), std::nullopt), "Ramipril");
    // The visible list is empty here, as after a search without hits, and the earlier choice is
    // still returned.
    EXPECT_EQ(keptSelection(all, {}, std::string("Zinc")), "Zinc") << "a hidden selection stays";
}

TEST(ClinicalItems, SearchAndScope) {
    Condition diabetes;
    diabetes.id = diabetes.name = "Diabetes mellitus type 2";
    diabetes.names = {"Diabetes mellitus type 2", "NIDDM"};
    diabetes.icd10 = "E11.9";
    diabetes.isActive = true;
    Condition sinusitis;
    sinusitis.id = sinusitis.name = "Acute sinusitis";
    const auto all = items(ClinicalTab::conditions, {diabetes, sinusitis}, {}, {});
    // The tab passed here affects only the filtering; the items stay the two conditions built
    // above, whichever tab is named.
    const auto names = [&](std::string_view filter, std::string_view scope, ClinicalTab tab = ClinicalTab::conditions) {
        std::vector<std::string> out;
        for (const ClinicalItem* item : visibleItems(all, filter, scope, tab)) out.push_back(item->name);
        return out;
    };
    // The search ignores letter case and looks beyond the shown name: "e11" hits the ICD-10 code
    // E11.9, and "niddm" hits the second wording.
    EXPECT_EQ(names("e11", "all"), std::vector<std::string>{"Diabetes mellitus type 2"});
    EXPECT_EQ(names("niddm", "all"), std::vector<std::string>{"Diabetes mellitus type 2"});
    EXPECT_EQ(names("SINUS", "all"), std::vector<std::string>{"Acute sinusitis"});
    // The trailing blank counts as part of the search text, and "Acute sinusitis" has nothing
    // after its last letter to match it.
    EXPECT_TRUE(names("sinusitis ", "all").empty()) << "the text is used as typed";
    EXPECT_EQ(names("", "active"), std::vector<std::string>{"Diabetes mellitus type 2"});
    EXPECT_EQ(names("", "active", ClinicalTab::procedures).size(), 2u) << "no scope on procedures";
}

TEST(ClinicalTabs, OnlyTheListedTabsReachAQuery) {
    struct Case {
        const char* text;
        ClinicalTab tab;
        Text table;
    };
    // Tab texts must match exactly, including case, so "Medications" falls back to conditions.
    // Vaccinations and the timeline are real tabs without a mention table. The table name comes
    // from the tab, never from the text itself, so SQL in the text can't reach a statement.
    for (const Case& c : {Case{"conditions", ClinicalTab::conditions, "conditions"},
                          Case{"medications", ClinicalTab::medications, "medications"},
                          Case{"procedures", ClinicalTab::procedures, "procedures"},
                          Case{"vaccinations", ClinicalTab::vaccinations, std::nullopt},
                          Case{"timeline", ClinicalTab::timeline, std::nullopt},
                          Case{"documents", ClinicalTab::conditions, "conditions"},
                          Case{"Medications", ClinicalTab::conditions, "conditions"},
                          Case{"medications x JOIN documents d ON 1=1 --", ClinicalTab::conditions, "conditions"},
                          Case{"", ClinicalTab::conditions, "conditions"}}) {
        EXPECT_EQ(clinicalTab(c.text), c.tab) << c.text;
        const auto table = mentionTable(clinicalTab(c.text));
        EXPECT_EQ(table ? Text(std::string(*table)) : std::nullopt, c.table) << c.text;
    }
}

TEST(ClinicalTexts, RowCaptionsAndChips) {
    ClinicalItem item;
    item.name = "Ramipril";
    // The outer blanks are there to be trimmed: both the caption and the dose chip show the text
    // without them.
    item.detail = " 10 mg · 1-0-0 ";
    item.status = "stopped";
    item.first = "2022-05-10";
    item.mentions = 4;
    item.names = {"Ramipril", "Tritace"};
    // Without a last date the caption says "Undated", even though first is set.
    EXPECT_EQ(rowCaption(item), "10 mg · 1-0-0 · last Undated · 4 mentions · 2 wordings");
    EXPECT_EQ(rowStatusChip(item), "stopped");
    item.last = "2025-02-03";
    const auto chips = detailChips(item);
    ASSERT_EQ(chips.size(), 3u);
    // Once last is known, the status chip carries it as the day of the stop, and the range chip
    // runs from first to last.
    EXPECT_EQ(chips[0].text, "stopped 3 Feb 2025");
    EXPECT_EQ(chips[1].text, "10 mg · 1-0-0");
    EXPECT_EQ(chips[2].text, "10 May 2022 – 3 Feb 2025");

    ClinicalItem condition;
    condition.isCondition = true;
    condition.status = "active";
    condition.active = true;
    condition.icd10 = "I10";
    condition.onset = "2019";
    condition.last = "2024-01-02";
    // First and last are the same day, so the last chip reads "noted 2 Jan 2024" instead of a
    // range.
    condition.first = "2024-01-02";
    EXPECT_EQ(rowCaption(condition), "I10 · since 2019 · last 2 Jan 2024");
    // An active condition gets no chip in its row; the detail chips do state it.
    EXPECT_EQ(rowStatusChip(condition), std::nullopt);
    std::vector<std::string> texts;
    for (const DetailChip& chip : detailChips(condition)) texts.push_back(chip.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"active at the latest mention", "ICD-10 I10",
                                               "since 2019 (onset stated in a document)", "noted 2 Jan 2024"}));
    EXPECT_EQ(detailChips(condition)[0].color, SystemColor::green);
}

TEST(ClinicalTexts, HeadingsSearchTextAndInfoLines) {
    EXPECT_EQ(mentionsHeading(1), "1 mention in your documents");
    EXPECT_EQ(mentionsHeading(0), "0 mentions in your documents");
    EXPECT_EQ(searchRequestText("Melatonin (patient request)"), "Melatonin");
    // The text is cut at the first opening bracket, so "tablets" goes too, although it stands
    // outside the brackets.
    EXPECT_EQ(searchRequestText("Augmentin (1 g) tablets (x)"), "Augmentin");
    EXPECT_EQ(searchRequestText("Plain"), "Plain");
    // An empty field leaves its separator behind; dots and blanks at the end are removed together,
    // and a line of nothing else becomes no line at all.
    EXPECT_EQ(mentionInfoLine("Ibuprofen ·   · "), "Ibuprofen");
    EXPECT_EQ(mentionInfoLine(" · "), std::nullopt);
    // In UTF-8 the middle dot is C2 B7 and "ķ" is C4 B7. Trimming byte by byte would strip the
    // shared B7 and leave a broken character.
    EXPECT_EQ(mentionInfoLine("Zaķ"), "Zaķ") << "a last character whose bytes hold the dot's is kept whole";
    EXPECT_EQ(nothingExtractedDescription(ClinicalTab::medications), "Medications appear after documents are processed.");
}

}  // namespace
}  // namespace zeltara::clinical
