// One small library of twenty documents, read by every clinical builder and the
// data-quality review, as the screens would see it on 15 June 2024.

#include <gtest/gtest.h>

#include "ZeltCore/clinical/ConditionList.hpp"
#include "ZeltCore/clinical/DataQuality.hpp"
#include "ZeltCore/clinical/MedicationList.hpp"
#include "ZeltCore/clinical/VaccinationList.hpp"
#include "tests/support/FixtureLibrary.hpp"

namespace zelt::Clinical {
namespace {

using namespace zelt::test;

// Fills a new library before each test, since the framework builds a fresh fixture object every
// time, so a test cannot affect another through its rows. The documents are shaped to meet
// particular rules: names that should merge, courses that have run out, values that contradict
// each other. The expected lists below depend on all of them together, so adding or changing a
// single row can shift positions, counts and report lines in several tests.
class ClinicalLibrary : public ::testing::Test {
protected:
    FixtureLibrary library;
    // Fixed, so that ended courses and dates in the future come out the same on any day the tests
    // run.
    const Date today = localTime(2024, 6, 15, 10, 0);

    void SetUp() override {
        auto doc = [&](std::string id, std::string path, Text title, Text date, std::string status = "processed",
                       Text aboutOther = std::nullopt, Text detail = std::nullopt) {
            library.add(DocumentRow{.id = std::move(id), .path = std::move(path), .title = std::move(title),
                                    .date = std::move(date), .status = std::move(status),
                                    .aboutOther = std::move(aboutOther), .statusDetail = std::move(detail)});
        };
        // The optional date belongs to the condition itself, separate from its document's date,
        // and is what gives an onset.
        auto condition = [&](std::string doc, std::string name, Text icd, Text status, Integer page = 1,
                             Text date = std::nullopt) {
            library.add(ConditionRow{.docID = std::move(doc), .name = std::move(name), .icd10 = std::move(icd),
                                     .status = std::move(status), .date = std::move(date), .page = page});
        };
        auto medication = [&](std::string doc, std::string name, Text dose, Text frequency, Text status) {
            library.add(MedicationRow{.docID = std::move(doc), .name = std::move(name), .dose = std::move(dose),
                                      .frequency = std::move(frequency), .status = std::move(status), .page = 1});
        };
        auto dated = [&](std::string doc, std::string date, std::string kind, Text description) {
            library.add(DateRow{.docID = std::move(doc), .date = std::move(date), .kind = std::move(kind),
                                .description = std::move(description), .page = 1});
        };
        // The value as printed and its normalised form are separate. Most rows leave the
        // normalised pair empty; glucose is given both ways.
        auto lab = [&](std::string doc, std::string name, Text date, double value, Text unit, Real norm = std::nullopt,
                       Text normUnit = std::nullopt) {
            library.add(ObservationRow{.docID = std::move(doc), .name = std::move(name), .date = std::move(date),
                                       .valueNum = value, .unit = std::move(unit), .valueNorm = norm,
                                       .unitNorm = std::move(normUnit), .page = 1});
        };

        doc("d01", "2024/2024-05-20 Cardiology.pdf", "Cardiology visit", "2024-05-20");
        // The only document dated in the past that also has a visit event, which gives the
        // hypertension mention its visitDate.
        library.add(EventRow{.docID = "d01", .date = "2024-05-20", .title = "Cardiology visit", .pageStart = 1, .pageEnd = 2});
        // Merges with "Hypertension (I10)" from d02, which has its code only inside the name. The
        // result is one condition with two mentions, shown as "Hypertension" with code I10.
        condition("d01", "Essential hypertension", "I10", "active");
        condition("d01", "Hyperlipidemia", "E78.5", "active");
        // A brand name that joins the bisoprolol of d02 under one ingredient. The newer mention
        // supplies the displayed name and dose, so 5 mg is shown and not 2.5 mg.
        medication("d01", "Concor 5 mg", "5 mg", "1-0-0", "current");
        medication("d01", "Atoris 20 mg", "20 mg", "0-0-1", "current");

        doc("d02", "2023/2023-11-02 GP.pdf", "GP check-up", "2023-11-02");
        condition("d02", "Hypertension (I10)", std::nullopt, "active");
        // Joins "Diabetes mellitus type 2" in d03, whose code is written E119 without the dot. The
        // newer name is shown and the older one is kept among the names.
        condition("d02", "NIDDM", "E11.9", "active");
        medication("d02", "Bisoprolol 2.5 mg", "2.5 mg", "1-0-0", "current");
        medication("d02", "Metformin 500 mg", "500 mg", "1-0-1", "current");
        // A brand for a combination of two ingredients. It meets the spelled-out pair in d03, and
        // the shared id lists the ingredients alphabetically: "hydrochlorothiazide/olmesartan".
        medication("d02", "Benicar HCT", "20/12.5 mg", "1-0-0", "current");

        doc("d03", "2022/2022-03-15 Diabetology.pdf", "Diabetology", "2022-03-15");
        // The condition's own date, 2019, is older than the document and becomes the onset, while
        // the first mention stays at 2022-03-15.
        condition("d03", "Diabetes mellitus type 2", "E119", "active", 1, "2019");
        medication("d03", "Metformin", "500MG", "1-0-1", "started");
        // Recognised as a supply, so it is not active although its status is "current".
        medication("d03", "Lancets", std::nullopt, std::nullopt, "current");
        medication("d03", "Olmesartan/Hydrochlorothiazide", "20/12.5 mg", std::nullopt, "current");

        doc("d04", "2024/2024-02-10 ENT.pdf", "ENT", "2024-02-10");
        condition("d04", "Acute sinusitis", "J01.9", "resolved");
        // A course with a stated length: 2024-02-10 plus 7 days ends on 2024-02-17. That is before
        // the fixed today, so the medication is inactive although its status is "started". The
        // dosing text in the name is left out of the displayed name.
        medication("d04", "Augmentin 1 g - 1-0-1", "1 g", "for 7 days", "started");
        medication("d04", "Probiotics", std::nullopt, std::nullopt, "current");

        doc("d05", "2024/2024-03-01 Orthopedics.pdf", "Orthopedics", "2024-03-01");
        condition("d05", "Left knee arthrosis", "M17.1", "active");
        // The name gives only the tendon and the side, yet the expected region is "Left shoulder".
        // The knee above names its joint itself and gets no region.
        condition("d05", "Partial supraspinatus tear, left", "M75.1", "active");

        doc("d06", "2023/2023-06-01 Orthopedics.pdf", "Orthopedics", "2023-06-01");
        // Has no code and must stay apart from the left knee of d05: the side keeps them separate.
        condition("d06", "Right knee arthrosis", std::nullopt, "active");
        // Ten days from 2023-06-01 end on 2023-06-11, so this one is inactive too despite its
        // "current" status.
        medication("d06", "Aulin 100 mg", "100 mg", "for 10 days", "current");

        // An e-mail text and the sole source for insomnia, which is therefore expected with
        // messagesOnly set. The bracketed remark after Melatonin below is dropped from its name.
        doc("d07", "Mail/2024-04-02 - Re výsledky.txt", "Re: výsledky", "2024-04-02");
        condition("d07", "Insomnia", std::nullopt, "active");
        medication("d07", "Melatonin (patient request)", std::nullopt, std::nullopt, "current");

        doc("d08", "Vaccinations/Očkovací preukaz.jpg", "Očkovací preukaz", "2021");
        // One dose recorded three times: here by brand, and in d09 as a dated line and as a
        // procedure. They become a single COVID-19 entry with three sources.
        dated("d08", "2021-06-01", "vaccination", "Comirnaty");
        dated("d08", "2019-10-15", "vaccination", "Očkovanie proti chrípke");
        // Month and year precision are kept as written: the entries read 2018-05 and 2010, with no
        // day made up.
        dated("d08", "2018-05", "vaccination", "Očkovanie proti kliešťovej encefalitíde");
        dated("d08", "2010", "vaccination", "Tetanus");

        doc("d09", "2021/2021-06-01 Vaccination certificate.pdf", "COVID-19 vaccination certificate", "2021-06-01");
        // Only a month, against the full day in d08, yet the two are one dose. The merged entry
        // takes its date and its detail from this row.
        dated("d09", "2021-06", "vaccination", "COVID-19 vaccination, dose 2");
        library.add(ProcedureRow{.docID = "d09", .name = "Vaccination", .page = 1});

        doc("d10", "2024/2024-01-15 Lab.pdf", "Laboratory results", "2024-01-15");
        lab("d10", "Glucose", "2024-01-15", 99, "mg/dL", 5.5, "mmol/L");
        lab("d10", "LDL cholesterol", "2024-01-15", 3.1, "mmol/L");
        lab("d10", "HbA1c", "2024-01-15", 6.8, "%");
        lab("d10", "Potassium", "2024-01-15", 4.4, "mmol/L");

        doc("d11", "Mail/2024-01-16 - Fwd Lab.txt", "Fwd: Lab", "2024-01-16");
        // The same test on the same day as in d10 but 3.4 instead of 3.1, which the report lists
        // as a conflict between documents.
        lab("d11", "LDL cholesterol", "2024-01-15", 3.4, "mmol/L");
        // Looks like 6.8 without its decimal point. It is reported twice, as implausible and as
        // differing from d10.
        lab("d11", "HbA1c", "2024-01-15", 68, "%");

        doc("d12", "2023/2023-09-09 Lab.pdf", "Lab", "2023-09-09");
        lab("d12", "Potassium", "2023-09-09", 4.1, "mmol/L");
        // Without a unit and far above the other potassium results, so it is reported both as
        // implausible and as out of step with mmol/L. The 4.1 of the same day is in the same
        // document, so the pair does not count as a conflict between documents.
        lab("d12", "Potassium", "2023-09-09", 44, std::nullopt);
        // Decades before the birth date in the profile, so it is reported as impossible.
        dated("d12", "1908-09-09", "collection", "Sample taken");

        doc("d13", "2024/2024-05-30 Referral.pdf", "Referral", "2024-05-30");
        // A planned vaccination becomes an entry that is not given. Because it is planned, its
        // future date is not reported as wrong, and neither is that of the check-up below.
        dated("d13", "2024-09-01", "follow_up_planned", "Influenza vaccination in autumn");
        dated("d13", "2024-07-01", "follow_up_planned", "Cardiology check-up");
        // An event states that a visit took place, so its future date is reported, unlike the
        // planned follow-up of the same day. Its page 2 has to carry through to the finding.
        library.add(EventRow{.docID = "d13", .date = "2024-07-01", .title = "Cardiology control", .pageStart = 2});
        lab("d13", "Weight", "2025-01-01", 82, "kg");

        // Belongs to a relative. The heart failure, the warfarin and the 1950 birth date must stay
        // out of the owner's lists and date checks; the document shows up only in the section
        // about someone else.
        doc("d14", "Family/Mother discharge.pdf", "Discharge report", "2022-10-10", "processed", "mother (born 1950)");
        condition("d14", "Heart failure", "I50.9", "active");
        medication("d14", "Warfarin", "3 mg", std::nullopt, "current");
        dated("d14", "1950-02-03", "birth", "Patient born");

        // Has neither title nor date, so the report falls back to the file name for both parts of
        // its line.
        doc("d15", "Scans/scan-0001.jpg", std::nullopt, std::nullopt);
        library.add(PageRow{.docID = "d15", .page = 1,
                            .textOriginal = "Výsledok: [illegible] mmol/l, [?] pozitívny, [illegible] [illegible]"});

        // Locked and unsupported files also lack a date, but they are listed only as unread and
        // not again among the documents without a date.
        doc("d16", "Scans/insurance.pdf", std::nullopt, std::nullopt, "locked");
        doc("d17", "Scans/old.doc", std::nullopt, std::nullopt, "unsupported");

        doc("d18", "2020/2020-02-02 Surgery.pdf", "Surgery discharge", "2020-02-02");
        condition("d18", "Cholelithiasis", "K80.2", "historical");
        library.add(ProcedureRow{.docID = "d18", .name = "Laparoscopic cholecystectomy", .page = 1});
        // Names a class of drugs and not a product, so it stays a separate entry of unspecified
        // kind and does not join atorvastatin.
        medication("d18", "Statin", std::nullopt, std::nullopt, "recommended");
        // Disagrees with the profile's 1980-05-01, which makes a finding of its own kind: the
        // report shows both dates.
        dated("d18", "1979-05-01", "birth", "Date of birth");
        // A year alone is enough for the check: 1975 lies wholly before the birth year.
        dated("d18", "1975", "diagnosis", "Childhood asthma");

        // Has the title and date of d01 but no rows of its own, so it changes no list and serves
        // only as the other half of the duplicate pair.
        doc("d19", "2024/2024-05-20 Cardiology (photo).jpg", "Cardiology visit", "2024-05-20");

        doc("d20", "2024/2024-06-10 Allergy.pdf", "Allergology", "2024-06-10");
        condition("d20", "Penicillin allergy", "Z88.0", "active");
        condition("d20", "Seasonal allergic rhinitis", "J30.2", "active");
        medication("d20", "Xyzal 5 mg", "5 mg", "0-0-1", "current");
        // Classed as a vaccine among the medications. Being merely recommended, it must not appear
        // as a dose in the vaccination list.
        medication("d20", "Boostrix", std::nullopt, std::nullopt, "recommended");

        // The reference for the checks on dates before birth and on the differing birth date in
        // d18.
        library.profile("DateOfBirth", "1980-05-01");
    }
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
    // Active conditions come first, then higher weight, then the later last date. Acute sinusitis
    // therefore follows Right knee arthrosis although its weight is 6 against 3.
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
    // Stops the test on a length mismatch, since the loop indexes both lists with the same i.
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
    // Two mentions merged: the names run from newest to oldest and the source is the newest
    // document, while the onset and first date come from the older one.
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
    // Ordered by latest mention, newest first, whatever the kind or activity: Boostrix leads from
    // 2024-06-10 although it is inactive, and Statin from 2020 comes last.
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
    // The dose history runs oldest first and keeps each dose as written, "500MG" included, whereas
    // the summary shows the newest wording, "500 mg". The older mention says "started", so its
    // date counts as a stated start.
    const Medication& metformin = list[8];
    ASSERT_EQ(metformin.doseHistory.size(), 2u);
    EXPECT_EQ(metformin.doseHistory[0].status, "started");
    EXPECT_EQ(metformin.doseHistory[0].dose, "500MG \u00B7 1-0-1");
    EXPECT_EQ(metformin.takenFrom, "2022-03-15");
    EXPECT_TRUE(metformin.startStated);
    EXPECT_EQ(metformin.firstSource.docID, "d03");
    EXPECT_EQ(list[7].names, (std::vector<std::string>{"Benicar HCT", "Olmesartan/Hydrochlorothiazide"}));
}

TEST_F(ClinicalLibrary, Vaccinations) {
    std::vector<std::string> entries;
    for (const auto& v : vaccinations(library.db())) {
        // The id joins date, family and whether the dose was given, so one string checks all
        // three; the number in brackets counts the merged sources.
        entries.push_back(v.id() + " " + v.detail + " (" + std::to_string(v.sources.size()) + ")");
    }
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "2024-09-01|Influenza|false Influenza vaccination in autumn (1)",
                           "2021-06|COVID-19|true COVID-19 vaccination, dose 2 (3)",
                           "2019-10-15|Influenza|true Očkovanie proti chrípke (1)",
                           "2018-05|Tick-borne encephalitis|true Očkovanie proti kliešťovej encefalitíde (1)",
                           "2010|Tetanus / diphtheria|true Tetanus (1)",
                       }));
}

TEST_F(ClinicalLibrary, DataQualityReport) {
    // The pair of ids is handed in as an already found duplicate; the report only describes it.
    const auto sections = DataQuality::report(library.db(), {{"d01", "d19"}}, today);
    // Compares the whole text, so the order of sections, the counts in the headings and the
    // wording are all fixed here.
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
- Date of birth given as 1979-05-01: 1 document(s); Apple Health has 1980-05-01.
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
    // Positions follow the headings above: section 1 holds the implausible values, 4 the dates, 5
    // the pages hard to read and 8 the duplicates.
    EXPECT_EQ(impossible[0].metric, "HbA1c");
    EXPECT_EQ(impossible[0].docID, "d11");
    EXPECT_EQ(sections[4].findings[4].page, 2);
    // The id combines the kind of finding, the document and the page: page 1 of d15 gives
    // "hard-d15-1".
    EXPECT_EQ(sections[5].findings[0].id, "hard-d15-1");
    EXPECT_EQ(sections[8].findings[0].docID, "d01");
}

}  // namespace
}  // namespace zelt::Clinical
