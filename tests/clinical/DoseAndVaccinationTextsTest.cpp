/*
 * Pins the exact wording, colours and ordering that the dose history and vaccination screens show.
 * Two small builders, entry and vaccination, fill records with fixed values, so a test states just
 * the fields that matter to it, and the rule functions are then called on those records directly,
 * without any view. The tests share no state and can run in any order. Because whole strings are
 * compared, a change to punctuation or plural forms in the texts fails here.
 */
#include <gtest/gtest.h>

#include "Zeltara/Clinical/DoseHistoryTexts.hpp"
#include "Zeltara/Clinical/VaccinationRules.hpp"

namespace zeltara::clinical {
namespace {

using zelt::Clinical::DoseEntry;
using zelt::Clinical::Vaccination;

// Date, product and source title are the same for entries built here, so the expected texts can
// spell them out. The fixed date 2024-03-05 also matters to the repeat cases: an until equal to it
// counts as the same day.
DoseEntry entry(std::string dose, std::string status, std::int64_t repeats = 1, std::optional<std::string> until = {}) {
    DoseEntry e;
    e.date = "2024-03-05";
    e.product = "Tritace 5 mg";
    e.dose = std::move(dose);
    e.status = std::move(status);
    e.repeats = repeats;
    e.until = std::move(until);
    e.source.title = "GP letter";
    return e;
}

TEST(DoseHistoryLines, DoseChipAndProductLine) {
    struct Case {
        DoseEntry entry;
        const char* dose;
        std::optional<SystemColor> chip;
        const char* product;
    };
    // A repeat count shows only above 1. With 3 repeats, an until that is missing or equal to the
    // entry's own date gives "stated 3 times that day", while the later 2024-09-01 gives "repeated
    // 3 times until 1 Sep 2024".
    const std::vector<Case> cases{
        {entry("", "current"), "dose not stated", std::nullopt, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "unknown"), "5 mg", std::nullopt, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "recommended"), "5 mg", SystemColor::orange, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "started"), "5 mg", SystemColor::accent, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "changed"), "5 mg", SystemColor::accent, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "stopped"), "5 mg", SystemColor::secondaryText, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "historical"), "5 mg", SystemColor::secondaryText, "Tritace 5 mg · GP letter"},
        {entry("5 mg", "current", 3, "2024-03-05"), "5 mg", std::nullopt,
         "Tritace 5 mg · stated 3 times that day · GP letter"},
        {entry("5 mg", "current", 3), "5 mg", std::nullopt, "Tritace 5 mg · stated 3 times that day · GP letter"},
        {entry("5 mg", "current", 3, "2024-09-01"), "5 mg", std::nullopt,
         "Tritace 5 mg · repeated 3 times until 1 Sep 2024 · GP letter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doseText(c.entry), c.dose);
        const auto chip = doseStatusChip(c.entry);
        // Compares the chip by colour alone; no chip and an expected nullopt count as equal, as
        // for "current" and "unknown".
        EXPECT_EQ(chip ? std::optional(chip->color) : std::nullopt, c.chip) << c.entry.status;
        EXPECT_EQ(productLine(c.entry), c.product);
    }
    EXPECT_EQ(doseAccessibility(entry("", "stopped")), "5 Mar 2024: dose not stated, stopped, Tritace 5 mg");
}

TEST(DoseHistoryLines, ShownFromTwoEntriesWithDividersButAfterTheLast) {
    zelt::Clinical::Medication m;
    m.doseHistory = {entry("5 mg", "started")};
    EXPECT_FALSE(showsDoseHistory(m));
    m.doseHistory.push_back(entry("10 mg", "changed"));
    m.doseHistory.push_back(entry("10 mg", "current"));
    // Ids are set to match positions 0 to 2, so the numbers passed to dividerAfter below point to
    // the same entry under either reading.
    for (std::int64_t i = 0; i < 3; ++i) m.doseHistory[static_cast<std::size_t>(i)].id = i;
    EXPECT_TRUE(showsDoseHistory(m));
    EXPECT_TRUE(dividerAfter(m.doseHistory, 0));
    EXPECT_TRUE(dividerAfter(m.doseHistory, 1));
    EXPECT_FALSE(dividerAfter(m.doseHistory, 2));
}

// Titles arrive by value, so the loop may move them into the sources. A repeated title makes a
// repeated source, which the sourceTitles checks rely on.
Vaccination vaccination(std::string date, std::string family, bool given = true, std::vector<std::string> titles = {"Card"}) {
    Vaccination v;
    v.date = std::move(date);
    v.family = std::move(family);
    v.given = given;
    v.detail = "dose";
    for (auto& title : titles) v.sources.push_back({std::move(title), "d", std::nullopt, std::nullopt});
    return v;
}

TEST(VaccinationFamilies, LatestFirstAndEqualDatesByName) {
    const std::vector<Vaccination> items{vaccination("2024-10-15", "Influenza"), vaccination("2023-10-12", "Influenza"),
                                         vaccination("2019-05-02", "Tetanus"), vaccination("2021-06-01", "Hepatitis B"),
                                         vaccination("2021-06-01", "COVID-19")};
    std::vector<std::string> order;
    for (const VaccineFamily& family : families(items)) order.push_back(family.family);
    // Families rank by their newest entry: Influenza by 2024-10-15. COVID-19 and Hepatitis B share
    // 2021-06-01, so the name decides between them.
    EXPECT_EQ(order, (std::vector<std::string>{"Influenza", "COVID-19", "Hepatitis B", "Tetanus"}));
    EXPECT_EQ(families(items).front().entries.front()->date, "2024-10-15");
    // A planned dose in the future leads.
    std::vector<Vaccination> planned = items;
    planned.push_back(vaccination("2027-01-01", "Tetanus", false));
    EXPECT_EQ(families(planned).front().family, "Tetanus");
    // Tetanus now holds the 2019 dose and the planned 2027 one, and only the first counts as
    // given. Across the list that makes five given and one planned.
    EXPECT_EQ(familyGivenText(families(planned).front()), "1 given");
    EXPECT_EQ(vaccinationCounts(planned), "5 recorded as given · 1 planned or due, with no record of the dose");
}

TEST(VaccinationTexts, NoticeTitlesAndAccessibility) {
    EXPECT_EQ(lockedNotice(0), std::nullopt);
    EXPECT_EQ(lockedNotice(1), "1 password-protected PDF from vaccination or test e-mails has not been read yet — "
                               "earlier doses may be in it. Enter the password under Documents ▸ Needs attention.");
    EXPECT_EQ(lockedNotice(2), "2 password-protected PDFs from vaccination or test e-mails have not been read yet — "
                               "earlier doses may be in them. Enter the password under Documents ▸ Needs attention.");
    EXPECT_EQ(sourceTitles(vaccination("2021", "X", true, {"A", "A"})), "A");
    // Repeated titles collapse to their first appearance and are not sorted: B, A, B becomes "B ·
    // A".
    EXPECT_EQ(sourceTitles(vaccination("2021", "X", true, {"B", "A", "B"})), "B · A");
    EXPECT_EQ(vaccinationAccessibility(vaccination("2021-06-01", "COVID-19", false)),
              "COVID-19, 1 Jun 2021, planned or due, no record of the dose: dose");
}

}  // namespace
}  // namespace zeltara::clinical
