// One small library of twenty documents, read by every clinical builder and the
// data-quality review, as the screens would see it on 15 June 2024.

#include <gtest/gtest.h>

#include <algorithm>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/DataQuality.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/clinical/VaccinationList.hpp"
#include "tests/support/ClinicalFixture.hpp"

namespace zelt::Clinical {
namespace {

using namespace zelt::test;

// GoogleTest builds a new fixture object for each test, so the records are added afresh every
// time. The test that marks documents as missing can therefore change the library without touching
// the others.
class ClinicalLibrary : public ::testing::Test {
protected:
    FixtureLibrary library;
    // A fixed clock keeps course ends, activity and future dates the same whenever the suite runs.
    const Date today = localTime(2024, 6, 15, 10, 0);

    void SetUp() override { addClinicalRecords(library); }
};

TEST_F(ClinicalLibrary, Conditions) {
    struct Expected {
        std::string name;
        std::string status;
        bool active;
        std::int64_t mentions;
        std::optional<std::string> icd10;
        std::optional<std::string> region;
        bool messagesOnly;
        std::int64_t weight;
        std::optional<std::string> lastDate;
    };
    // The rows are in list order: active before inactive, then the higher weight, then the later
    // last date. The weights fit 3 for a document, 3 more for having a code and 12 more for an
    // allergy: penicillin gives 3 + 3 + 12 = 18, NIDDM with two mentions 3 + 3 + 3 = 9, and
    // insomnia without a code 3.
    const std::vector<Expected> expected{
        {"Seasonal allergic rhinitis", "active", true, 1, "J30.2", std::nullopt, false, 18, "2024-06-10"},
        {"Penicillin allergy", "active", true, 1, "Z88.0", std::nullopt, false, 18, "2024-06-10"},
        {"Hypertension", "active", true, 2, "I10", std::nullopt, false, 9, "2024-05-20"},
        {"NIDDM", "active", true, 2, "E11.9", std::nullopt, false, 9, "2023-11-02"},
        {"Hyperlipidemia", "active", true, 1, "E78.5", std::nullopt, false, 6, "2024-05-20"},
        {"Partial supraspinatus tear, left", "active", true, 1, "M75.1", "Left shoulder", false, 6, "2024-03-01"},
        {"Left knee arthrosis", "active", true, 1, "M17.1", std::nullopt, false, 6, "2024-03-01"},
        {"Insomnia", "active", true, 1, std::nullopt, std::nullopt, true, 3, "2024-04-02"},
        {"Right knee arthrosis", "active", true, 1, std::nullopt, std::nullopt, false, 3, "2023-06-01"},
        {"Acute sinusitis", "resolved", false, 1, "J01.9", std::nullopt, false, 6, "2024-02-10"},
        {"Cholelithiasis", "historical", false, 1, "K80.2", std::nullopt, false, 6, "2020-02-02"},
    };
    const auto list = conditions(library.db(), today);
    // An assertion, not an expectation, since the loop and the fixed positions below would index
    // past the end of a shorter list.
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const auto& e = expected[i];
        EXPECT_EQ(c.name, e.name) << i;
        EXPECT_EQ(c.status, e.status) << e.name;
        EXPECT_EQ(c.isActive, e.active) << e.name;
        EXPECT_EQ(c.mentions, e.mentions) << e.name;
        EXPECT_EQ(c.icd10, e.icd10) << e.name;
        EXPECT_EQ(c.region, e.region) << e.name;
        EXPECT_EQ(c.messagesOnly, e.messagesOnly) << e.name;
        EXPECT_EQ(c.weight, e.weight) << e.name;
        EXPECT_EQ(c.lastDate, e.lastDate) << e.name;
    }
    // The position relies on the order checked above. Both wordings stay in names although one is
    // shown. The stated onset of 2019 comes before the first mention in 2022, so firstDate follows
    // the onset while firstMentioned keeps the visit.
    const Condition& diabetes = list[3];
    EXPECT_EQ(diabetes.names, (std::vector<std::string>{"NIDDM", "Diabetes mellitus type 2"}));
    EXPECT_EQ(diabetes.onset, "2019");
    EXPECT_EQ(diabetes.firstDate, "2019");
    EXPECT_EQ(diabetes.firstMentioned, "2022-03-15");
    EXPECT_EQ(diabetes.source, (Source{"GP check-up", "d02", 1, "2023/2023-11-02 GP.pdf"}));
    EXPECT_EQ(list[2].mentionList[0].visitDate, "2024-05-20");
}

TEST_F(ClinicalLibrary, Medications) {
    struct Expected {
        std::string id;
        std::string name;
        MedicationKind kind;
        std::string status;
        bool active;
        std::string detail;
        std::optional<std::string> courseEnds;
        std::int64_t mentions;
    };
    // Activity does not follow from the status alone. Probiotics and lancets are "current" but
    // inactive, as are courses that have run out: nimesulide, taken for 10 days from the knee
    // visit of 2023-06-01, ends on 2023-06-11, a year before today. Combination ids list their
    // substances alphabetically, so olmesartan/hydrochlorothiazide gets the id
    // hydrochlorothiazide/olmesartan while the name keeps the printed order.
    const std::vector<Expected> expected{
        {"boostrix", "Boostrix", MedicationKind::vaccine, "recommended", false, "", std::nullopt, 1},
        {"xyzal", "Xyzal 5 mg", MedicationKind::medication, "current", true, "5 mg \u00B7 0-0-1", std::nullopt, 1},
        {"atorvastatin", "Atoris 20 mg (atorvastatin)", MedicationKind::medication, "current", true,
         "20 mg \u00B7 0-0-1", std::nullopt, 1},
        {"bisoprolol", "Concor 5 mg (bisoprolol)", MedicationKind::medication, "current", true, "5 mg \u00B7 1-0-0",
         std::nullopt, 2},
        {"melatonin", "Melatonin", MedicationKind::medication, "current", true, "", std::nullopt, 1},
        {"probiotic", "Probiotics", MedicationKind::supplement, "current", false, "", std::nullopt, 1},
        {"amoxicillin/clavulanate", "Augmentin 1 g (amoxicillin/clavulanate)", MedicationKind::medication, "started",
         false, "1 g \u00B7 for 7 days", "2024-02-17", 1},
        {"hydrochlorothiazide/olmesartan", "Benicar HCT (olmesartan/hydrochlorothiazide)", MedicationKind::medication,
         "current", true, "20/12.5 mg \u00B7 1-0-0", std::nullopt, 2},
        {"metformin", "Metformin 500 mg", MedicationKind::medication, "current", true, "500 mg \u00B7 1-0-1",
         std::nullopt, 2},
        {"nimesulide", "Aulin 100 mg (nimesulide)", MedicationKind::medication, "current", false,
         "100 mg \u00B7 for 10 days", "2023-06-11", 1},
        {"lancet", "Lancets", MedicationKind::supply, "current", false, "", std::nullopt, 1},
        {"statin", "Statin", MedicationKind::unspecified, "recommended", false, "", std::nullopt, 1},
    };
    const auto list = medications(library.db(), today);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& m = list[i];
        const auto& e = expected[i];
        EXPECT_EQ(m.id, e.id) << i;
        EXPECT_EQ(m.name, e.name) << e.id;
        EXPECT_EQ(m.kind, e.kind) << e.id;
        EXPECT_EQ(m.status, e.status) << e.id;
        EXPECT_EQ(m.isActive, e.active) << e.id;
        EXPECT_EQ(m.detail, e.detail) << e.id;
        EXPECT_EQ(m.courseEnds, e.courseEnds) << e.id;
        EXPECT_EQ(m.mentions, e.mentions) << e.id;
    }
    // Index 8 is the metformin row of the table above.
    const Medication& metformin = list[8];
    ASSERT_EQ(metformin.doseHistory.size(), 2u);
    EXPECT_EQ(metformin.doseHistory[0].status, "started");
    // The history keeps the dose as it was written, "500MG", whereas the detail of the list entry
    // is tidied to "500 mg".
    EXPECT_EQ(metformin.doseHistory[0].dose, "500MG \u00B7 1-0-1");
    EXPECT_EQ(metformin.takenFrom, "2022-03-15");
    EXPECT_TRUE(metformin.startStated);
    EXPECT_EQ(metformin.firstSource.docID, "d03");
    // A brand name and a pair of substances end up in one entry because they lead to the same id;
    // both wordings are kept.
    EXPECT_EQ(list[7].names, (std::vector<std::string>{"Benicar HCT", "Olmesartan/Hydrochlorothiazide"}));
}

TEST_F(ClinicalLibrary, Vaccinations) {
    std::vector<std::string> entries;
    for (const auto& v : vaccinations(library.db())) {
        // One line of text per vaccination lets a single comparison cover the order, the id, the
        // wording and the number of sources. The id joins date, label and a true or false flag
        // with bars.
        entries.push_back(v.id() + " " + v.detail + " (" + std::to_string(v.sources.size()) + ")");
    }
    // Newest first, with partial dates such as 2021-06 and 2010 kept as they are. Three sources
    // for COVID-19 collapse into one entry, and the influenza recommendation for autumn is the one
    // flagged false.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "2024-09-01|Influenza|false Influenza vaccination in autumn (1)",
                           "2021-06|COVID-19|true COVID-19 vaccination, dose 2 (3)",
                           "2019-10-15|Influenza|true Očkovanie proti chrípke (1)",
                           "2018-05|Tick-borne encephalitis|true Očkovanie proti kliešťovej encefalitíde (1)",
                           "2010|Tetanus / diphtheria|true Tetanus (1)",
                       }));
}

TEST_F(ClinicalLibrary, DataQualityReport) {
    // Duplicate groups are handed in as lists of document ids; the report describes them but does
    // not search for them here.
    const auto sections = DataQuality::report(library.db(), {{"d01", "d19"}}, today);
    // The whole text is compared, so spacing counts: "Potassium 44 :" has a space before the colon
    // because the unit is empty. One result may appear in several sections, as potassium does
    // under range and unit. The same HbA1c value prints as 68 in the range section and as 68.0
    // among the conflicts, so the two sections format numbers differently.
    EXPECT_EQ(DataQuality::markdown(sections), R"(# Data quality review

## May be about someone else — 1
- Discharge report: mother (born 1950) — Mother discharge.pdf

## Values outside any plausible range — 2
- HbA1c 68 %: 2024-01-15 · printed as 68 % · Fwd: Lab
- Potassium 44 : 2023-09-09 · printed as 44 (no unit) · Lab

## Results in a different unit from the rest — 1
- Potassium 44 (no unit): 2023-09-09 · the other results are in mmol/L · Lab

## One lab result, different values in different documents — 2
- HbA1c on 2024-01-15: 2 documents give different values: 6.8 · 68.0
- LDL cholesterol on 2024-01-15: 2 documents give different values: 3.1 · 3.4

## Dates that cannot be right — 5
- 1908-09-09 — before your date of birth: Sample taken · Lab
- 1975 — before your date of birth: Childhood asthma · Surgery discharge
- Date of birth given as 1979-05-01: 1 document; Apple Health has 1980-05-01.
- Weight dated 2025-01-01 — in the future: Referral
- “Cardiology control” dated 2024-07-01 — a visit in the future: Referral

## Pages that were hard to read — 1
- scan-0001.jpg — page 1: about 6 places marked illegible or uncertain

## Documents without a date — 1
- scan-0001.jpg: scan-0001.jpg

## Files that have not been read — 2
- insurance.pdf: needs its password
- old.doc: this file type is not read

## Possible duplicate documents — 1
- Cardiology visit: Cardiology visit
)");
    // Findings lead to their page or measurement.
    const auto& impossible = sections[1].findings;
    // Sections are addressed by their fixed position: 1 is the implausible values, 4 the dates, 5
    // the legibility and 8 the duplicates. The fifth date finding is the cardiology visit, which
    // leads to page 2.
    EXPECT_EQ(impossible[0].metric, "HbA1c");
    EXPECT_EQ(impossible[0].docID, "d11");
    EXPECT_EQ(sections[4].findings[4].page, 2);
    EXPECT_EQ(sections[5].findings[0].id, "hard-d15-1");
    EXPECT_EQ(sections[8].findings[0].docID, "d01");
}

TEST_F(ClinicalLibrary, MissingDocumentsLeaveConditionsAndMedications) {
    // The knee note is deleted from the folder; the GP check-up still stands beside its sibling.
    library.db().execute("UPDATE documents SET status = 'missing' WHERE id IN ('d06', 'd02')");
    // Checking the sources as well as the names catches a group that survives through another
    // document but still points at a missing one.
    const auto fromMissing = [](const Source& source) { return source.docID == "d06" || source.docID == "d02"; };

    const auto conditionList = conditions(library.db(), today);
    for (const Condition& condition : conditionList) {
        EXPECT_NE(condition.name, "Right knee arthrosis");
        EXPECT_FALSE(fromMissing(condition.source)) << condition.name;
        for (const Mention& mention : condition.mentionList) EXPECT_FALSE(fromMissing(mention.source)) << condition.name;
    }
    // Looked up by code, because the displayed name is picked from the remaining mentions and
    // could change when one drops out.
    const auto hypertension = std::find_if(conditionList.begin(), conditionList.end(),
                                           [](const Condition& c) { return c.icd10 == "I10"; });
    ASSERT_NE(hypertension, conditionList.end());
    // The full library has two mentions; the one from the GP check-up is gone and the other keeps
    // the condition listed.
    EXPECT_EQ(hypertension->mentions, 1);

    const auto medicationList = medications(library.db(), today);
    for (const Medication& medication : medicationList) {
        // A substring search, since the displayed name adds dose and substance, as in "Aulin 100
        // mg (nimesulide)".
        EXPECT_EQ(medication.name.find("Aulin"), std::string::npos) << medication.name;
        EXPECT_FALSE(fromMissing(medication.source)) << medication.name;
        for (const DoseEntry& entry : medication.doseHistory) EXPECT_FALSE(fromMissing(entry.source)) << medication.name;
    }
}

}  // namespace
}  // namespace zelt::Clinical
