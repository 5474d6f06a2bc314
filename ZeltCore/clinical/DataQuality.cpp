/*
 * Builds the data-quality review and writes it out as text. report() runs the checks of the detail
 * namespace one after another and wraps each list of findings in a section with fixed wording, and
 * markdown() turns such sections into one document. The functions share no changing state: what
 * varies comes in through the database, the duplicate groups and the given time. The table of
 * plausible ranges is constant and built on first use.
 */
#include "ZeltCore/clinical/DataQuality.hpp"

#include <cmath>

#include "ZeltCore/clinical/DataQualityChecks.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zelt::DataQuality {
namespace {

// Fills Section by position, so the arguments must keep the order of its fields. Four of them are
// strings, and swapping two would still compile. They are taken by value and moved on, which saves
// a second copy of the long texts.
Section section(std::string id, std::string title, std::string icon, std::string explanation,
                std::vector<Finding> findings) {
    return Section{std::move(id), std::move(title), std::move(icon), std::move(explanation), std::move(findings)};
}

}  // namespace

const std::map<std::string, PlausibleRange>& plausible() {
    // A lookup needs the exact name, including case and brackets: "Glucose" and "Glucose
    // (fasting)" are separate entries. The limits hold for one unit per measurement, so changing a
    // normalised unit means changing its limits here as well.
    static const std::map<std::string, PlausibleRange> table{
        {"ALT", {1, 5000}},
        {"AST", {1, 5000}},
        {"BMI", {10, 80}},
        {"Blood pressure diastolic", {30, 160}},
        {"Blood pressure systolic", {60, 260}},
        {"Creatinine", {20, 2000}},
        {"GGT", {1, 5000}},
        {"Glucose", {1, 40}},
        {"Glucose (fasting)", {1, 40}},
        {"HDL cholesterol", {0.1, 5}},
        {"HbA1c", {3, 20}},
        {"Heart rate", {25, 230}},
        {"Height", {120, 230}},
        {"Hematocrit", {10, 75}},
        {"Hemoglobin", {4, 25}},
        {"LDL cholesterol", {0.2, 15}},
        {"MCHC", {20, 45}},
        {"MCV", {50, 150}},
        {"Platelets", {5, 2000}},
        {"Potassium", {1.5, 9}},
        {"Sodium", {100, 180}},
        {"SpO2", {50, 100}},
        {"TSH", {0.001, 200}},
        {"Temperature", {30, 43}},
        {"Total cholesterol", {1, 20}},
        {"Triglycerides", {0.1, 60}},
        {"Uric acid", {50, 1500}},
        {"WBC", {0.5, 200}},
        {"Weight", {30, 300}},
        {"eGFR", {2, 200}},
    };
    return table;
}

// A missing value gives an empty text. 5.0 takes the integer path and gives "5", while 7.126 is
// first rounded to 7.13.
std::string fmt(const std::optional<double>& value) {
    if (!value) return {};
    const double x = *value;
    // These tests must come before the cast, because converting NaN, an infinity or a number too
    // large for the integer type is undefined in C++. Whole numbers from 1e9 upwards take the path
    // below instead.
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e9) {
        return numbers::integer(static_cast<std::int64_t>(x));
    }
    return numbers::shortest(numbers::roundHalfAway(x, 2));
}

// The order of the calls sets the order of the sections and also the order in which the checks get
// to add to `failures`. A section is added whether or not its check found something.
std::vector<Section> report(Database& db, const std::vector<std::vector<std::string>>& duplicateGroups, Date now,
                            ReadFailures* failures) {
    // Taken from the caller's time and not from the clock, so the review can be made for a chosen
    // day. Only the check for impossible dates uses it.
    const std::string today = calendar::isoDay(now);
    std::vector<Section> sections;
    sections.push_back(section(
        "other", "May be about someone else", "person.2",
        "These documents look like another person's record: they name a patient with another year of birth, are "
        "about a family member rather than you, or are e-mails that only forward such a document. They stay "
        "readable, but their results, diagnoses and dates are left out of your data. If one is yours, choose "
        "\u201CIt Is Mine\u201D in the document (tag \u201Cmine\u201D); if it is not, you can ignore it.",
        detail::otherPersonsDocuments(db, failures)));
    sections.push_back(section("impossible", "Values outside any plausible range", "exclamationmark.triangle",
                               "A number this far out is usually a misread digit, a decimal point in the wrong "
                               "place, or the wrong unit. Open the page and compare with the original.",
                               detail::implausibleValues(db, failures)));
    sections.push_back(section("uncharted", "Results in a different unit from the rest", "ruler",
                               "These results could not be converted to the unit the measurement's other results "
                               "use, so they are listed in its table but not drawn on its chart.",
                               detail::otherUnits(db, failures)));
    sections.push_back(section("conflicts", "One lab result, different values in different documents",
                               "arrow.left.arrow.right",
                               "The same test on the same day appears with different numbers (often a copy typed "
                               "into an e-mail or a second sample that day). Both are kept.",
                               detail::conflictingResults(db, failures)));
    sections.push_back(section("dates", "Dates that cannot be right", "calendar.badge.exclamationmark",
                               "Results dated in the future, anything dated before you were born, and documents "
                               "that give another date of birth.",
                               detail::impossibleDates(db, today, failures)));
    sections.push_back(section("legibility", "Pages that were hard to read", "eye.trianglebadge.exclamationmark",
                               "The transcription marks words it could not read as [illegible] or [?]. Values "
                               "taken from these pages deserve a look at the original.",
                               detail::hardToReadPages(db, failures)));
    sections.push_back(section("undated", "Documents without a date", "calendar.badge.minus",
                               "No date was found in these documents or their file names, so they are missing from "
                               "the timeline. Set the date under Details in the document.",
                               detail::undatedDocuments(db, failures)));
    sections.push_back(section("unread", "Files that have not been read", "lock.doc",
                               "Password-protected PDFs need their password (Documents, or Settings), unsupported "
                               "types need exporting, failed ones can be processed again.",
                               detail::unreadFiles(db, failures)));
    // The candidate groups come from the caller; this function does not look for duplicates itself
    // and only hands them on with the database.
    sections.push_back(section("duplicates", "Possible duplicate documents", "square.on.square",
                               "The same document may be in the folder twice (a scan and a photo, or an e-mail and "
                               "its forward). Identical results are already shown once; merge versions in "
                               "Documents if you want one entry.",
                               detail::duplicates(db, duplicateGroups, failures)));
    return sections;
}

// Collects the lines first and joins them with single line breaks at the end. Each section closes
// with an empty line, so the text ends in one line break; without sections only the heading
// remains.
std::string markdown(const std::vector<Section>& sections) {
    constexpr std::size_t maxFindings = 40;
    std::vector<std::string> lines{"# Data quality review", ""};
    for (const Section& section : sections) {
        // The heading gives the full number of findings, even when the list below is cut short.
        lines.push_back("## " + section.title + " \u2014 " +
                        numbers::integer(static_cast<std::int64_t>(section.findings.size())));
        for (std::size_t i = 0; i < section.findings.size() && i < maxFindings; ++i) {
            lines.push_back("- " + section.findings[i].title + ": " + section.findings[i].detail);
        }
        // With 45 findings, 40 are listed and the last line says 5 more; with exactly 40 there is
        // no such line. The test also keeps the unsigned subtraction from wrapping around.
        if (section.findings.size() > maxFindings) {
            lines.push_back("- \u2026 and " +
                            numbers::integer(static_cast<std::int64_t>(section.findings.size() - maxFindings)) +
                            " more");
        }
        // A check whose query failed has no findings either and reads the same here; only the
        // failure messages collected by report() tell the two apart.
        if (section.findings.empty()) lines.push_back("- nothing found");
        lines.push_back("");
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\n";
        out += lines[i];
    }
    return out;
}

}  // namespace zelt::DataQuality
