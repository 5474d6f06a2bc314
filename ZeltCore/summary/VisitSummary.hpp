#pragma once

// The content of the one-page summary a user hands to a doctor, gathered from the index by
// fixed rules: no model request, nothing written. A built value is immutable and may be
// passed between threads; building it only reads the library's database.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZeltCore/clinical/ClinicalDates.hpp"
#include "ZeltCore/clinical/Condition.hpp"
#include "ZeltCore/clinical/Medication.hpp"
#include "ZeltCore/clinical/Source.hpp"
#include "ZeltCore/store/ReadFailures.hpp"

namespace zelt {

class Database;
class Library;

struct VisitSummary {
    // The latest value of one key result with the value before it.
    struct Result {
        std::string name;
        std::string value;
        std::string unit;
        std::optional<std::string> date;
        std::optional<std::string> flag;
        std::optional<std::string> refRange;
        std::optional<std::string> previous;
        std::optional<std::string> previousDate;
        Clinical::Source source;

        bool operator==(const Result&) const = default;
    };

    // One recent imaging study with the text of its report or related document.
    struct Imaging {
        std::string id;
        std::string title;
        std::optional<std::string> date;
        std::optional<std::string> detail;
        std::optional<Clinical::Source> source;
        bool isReport = true;
        std::vector<std::string> keywords;  // lower case; mark the modality in a sentence

        bool operator==(const Imaging&) const = default;

        // Abbreviations after which a sentence does not end.
        static const std::array<std::string_view, 15>& titles();
        // The lower-case words that mark a modality in a sentence.
        static std::vector<std::string> keywordsFor(std::string_view modalityName);

        // About `budget` user-perceived characters of whole sentences of `detail`, the
        // modality's sentences first unless this is a report. Nothing without a detail.
        std::optional<std::string> focusedDetail(std::size_t budget) const;
    };

    // A visit or planned date.
    struct Dated {
        std::string date;
        std::string title;
        Clinical::Source source;

        std::string id() const { return date + "|" + title; }
        bool operator==(const Dated&) const = default;
    };

    std::string generatedOn;
    std::vector<std::string> profile;
    std::vector<Clinical::Medication> medications;
    std::vector<Clinical::Medication> supplies;
    std::vector<Clinical::Condition> conditions;
    std::vector<Result> results;
    std::vector<Imaging> imaging;
    std::vector<Dated> encounters;  // past 12 months, newest first
    std::vector<Dated> upcoming;    // from today on, oldest first
    std::vector<Clinical::Condition> raised;
    std::vector<Clinical::Medication> stopped;
    // The library has documents, none of which has been processed yet: every "none found" of
    // the page tells of documents nobody has read, and the page says so.
    bool noneProcessed = false;
    // The messages of the reads that failed while building; the parts they fed stay empty.
    ReadFailures failures;

    bool operator==(const VisitSummary&) const = default;

    // The measurement names of the key results, in order. "Blood pressure" stands for the
    // systolic and diastolic readings together.
    static const std::array<std::string_view, 14>& keyResults();

    // Never fails: a query that fails counts as returning no rows, and its message goes to
    // `failures`. So do the rules below, with `failures` kept when the caller gives one.
    static VisitSummary build(Library& library, Date today);

    // The list rules, each over the clinical lists as of `today`.
    static std::vector<Clinical::Medication> currentMedications(Database& db, Date today,
                                                                ReadFailures* failures = nullptr);
    // (The field `supplies` holds its result; C++ cannot give the rule the same name.)
    static std::vector<Clinical::Medication> suppliesAndSupplements(Database& db, Date today,
                                                                    ReadFailures* failures = nullptr);
    static std::vector<Clinical::Condition> activeConditions(Database& db, Date today,
                                                             ReadFailures* failures = nullptr);
    static std::vector<Clinical::Condition> raisedInMessages(Database& db, Date today,
                                                             ReadFailures* failures = nullptr);
    // One result per name that has a usable newest row, in the order of `names`.
    static std::vector<Result> latestResults(Database& db, const std::vector<std::string>& names,
                                             ReadFailures* failures = nullptr);

    // Whether anything shown comes from Apple Health (the profile line, a result), so that the
    // page names it among its sources only then.
    bool fromAppleHealth() const;

    // Everything the value holds as Markdown, lines joined by "\n" (none after the last).
    std::string markdown() const;
};

}  // namespace zelt
