/*
 * Builds visit summaries in memory from fixed text and dates, so that layout tests get the same
 * input on every run. The larger summaries start from emptySummary, which sets the day the summary
 * was generated, and pageOf wraps a summary with a density level and a current time on that same
 * day; change the two dates together. Rows get their sources from doc, and the number ranges
 * chosen for each list decide which rows share a document.
 */
#pragma once

// Summaries for the page's tests: an empty one and a long record that fits only at a dense level.

#include <string>

#include "ZeltCore/summary/VisitSummaryPage.hpp"
#include "ZeltCore/util/Calendar.hpp"

namespace zeltara::visitsummary::test {

// The same number gives the same title and ID, so callers share a source by reusing a number.
inline zelt::Clinical::Source doc(int n) {
    return zelt::Clinical::Source{.title = "Document " + std::to_string(n), .docID = "d" + std::to_string(n)};
}

inline zelt::VisitSummary emptySummary() {
    zelt::VisitSummary summary;
    summary.generatedOn = "2026-11-20";
    return summary;
}

// `scale` multiplies the number of medications, conditions and results.
inline zelt::VisitSummary longSummary(int scale = 1) {
    zelt::VisitSummary summary = emptySummary();
    summary.profile = {"Born 1971-04-02", "Female", "Blood type A+"};
    for (int i = 0; i < 8 * scale; ++i) {
        zelt::Clinical::Medication m;
        m.name = "Medication " + std::to_string(i);
        m.detail = "10 mg once daily in the morning with food";
        m.status = i % 3 == 0 ? "current" : "paused";
        // i % 9 keeps the month to one digit after the literal zero, so the date stays valid at
        // larger scales too and never passes 2026-09-12.
        m.lastDate = "2026-0" + std::to_string(1 + i % 9) + "-12";
        // At scale 1 eight medications draw on seven documents, so the first and the last share
        // d0.
        m.source = doc(i % 7);
        summary.medications.push_back(m);
    }
    for (int i = 0; i < 6; ++i) {
        summary.encounters.push_back({"2026-10-0" + std::to_string(i + 1),
                                      "Follow-up visit in the outpatient clinic number " + std::to_string(i), doc(10 + i)});
    }
    // One entry has a full date and the other only a month; both lie after the fixed day in
    // pageOf.
    summary.upcoming = {{"2026-12-01", "Check-up", doc(20)}, {"2027-01", "Sometime in January", doc(21)}};
    for (int i = 0; i < 30 * scale; ++i) {
        zelt::Clinical::Condition c;
        c.id = "c" + std::to_string(i);
        c.name = "Condition with a fairly long descriptive name " + std::to_string(i);
        c.status = i % 4 == 0 ? "suspected" : "active";
        c.icd10 = "M" + std::to_string(10 + i);
        c.firstMentioned = "2019-02-01";
        c.lastDate = "2026-05-0" + std::to_string(1 + i % 9);
        // At scale 1 these use d30 to d59; from scale 2 they reach d89 and overlap the results,
        // which start at d80.
        c.source = doc(30 + i);
        c.isActive = true;
        summary.conditions.push_back(c);
    }
    for (int i = 0; i < 14; ++i) {
        summary.results.push_back({.name = "Result " + std::to_string(i), .value = "5.4", .unit = "mmol/l",
                                   .date = "2026-09-01", .flag = i % 2 ? "high" : "normal", .previous = "5.1",
                                   .previousDate = "2025-09-01", .source = doc(80 + i)});
    }
    std::string report;
    for (int i = 0; i < 20; ++i) report += "The examination shows finding number " + std::to_string(i) + ". ";
    for (int i = 0; i < 3; ++i) {
        // Sources d90 to d92 are also those of results 10 to 12, so both lists cite the same
        // documents.
        summary.imaging.push_back({.id = "i" + std::to_string(i), .title = "MRI of the knee " + std::to_string(i),
                                   .date = "2026-03-0" + std::to_string(i + 1), .detail = report, .source = doc(90 + i),
                                   .keywords = {"mri"}});
    }
    zelt::Clinical::Condition raised;
    raised.name = "Cough";
    raised.lastDate = "2026-08-01";
    summary.raised = {raised};
    return summary;
}

inline zelt::VisitSummaryPage pageOf(zelt::VisitSummary summary, int level = 0) {
    return zelt::VisitSummaryPage{.summary = std::move(summary), .level = level,
                                  .now = *zelt::calendar::localMidnight(2026, 11, 20)};
}

}  // namespace zeltara::visitsummary::test

namespace zeltara::visitsummary::test {

// Region lines are never cut, so 200 regions of three findings overflow even the smallest scale.
inline zelt::VisitSummary overflowingSummary() {
    zelt::VisitSummary summary = emptySummary();
    for (int region = 0; region < 200; ++region) {
        for (int finding = 0; finding < 3; ++finding) {
            zelt::Clinical::Condition c;
            // The region is part of the ID because the finding names repeat in every region.
            c.id = "r" + std::to_string(region) + "-" + std::to_string(finding);
            c.name = "Finding " + std::to_string(finding);
            c.status = "active";
            c.region = "Region " + std::to_string(region);
            c.isActive = true;
            summary.conditions.push_back(c);
        }
    }
    return summary;
}

}  // namespace zeltara::visitsummary::test
