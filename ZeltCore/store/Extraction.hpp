/*
 * Defines the tree that holds one document's extracted content: Extraction at the root, with a
 * list for each type of item. Each struct names its own JSON keys in jsonFields, a tuple that
 * pairs a key with a pointer to the member; entries for a kind, category, status, flag or document
 * type also carry a list from extractionChoices. Extraction::toJSON and fromJSON convert the tree
 * as a whole, so the item structs have no conversion functions of their own. A new field needs
 * both a member and a jsonFields entry, while the defaulted comparisons pick up the member by
 * themselves.
 */
#pragma once

// "extraction.json" of a record folder: the model's structured answer about a whole document
// (output schema "medical_document"), stored as decoded. The item types are read and written
// only as parts of an Extraction, so they live here with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ZeltCore/util/JSONFields.hpp"

namespace zelt {

// The texts the output schema allows the model for the fields that name a kind. Any text is
// kept when reading, so files written under other lists still read.
namespace extractionChoices {
// The written size must follow the entries: one entry too many does not compile, but a size larger
// than the list leaves empty texts at its end.
inline constexpr std::array<std::string_view, 15> dateKinds = {
    "visit",     "report",    "collection", "result",       "admission",   "discharge", "procedure", "imaging",
    "follow_up_planned", "diagnosis", "prescription", "vaccination", "referral", "birth",     "other"};
// This list has no "other" or "unknown" to fall back on, unlike those for dates, conditions,
// medications and documents.
inline constexpr std::array<std::string_view, 4> observationCategories = {"lab", "vital", "measurement", "score"};
inline constexpr std::array<std::string_view, 4> flags = {"high", "low", "normal", "abnormal"};
// A condition's status is a plain string that cannot be absent, so "unknown" is the entry for a
// document that does not tell.
inline constexpr std::array<std::string_view, 5> conditionStatuses = {"active", "historical", "resolved", "suspected",
                                                                      "unknown"};
inline constexpr std::array<std::string_view, 7> medicationStatuses = {"current",    "started",     "stopped", "changed",
                                                                       "historical", "recommended", "unknown"};
// Separate from dateKinds, although "referral", "prescription", "vaccination" and "other" are in
// both: a visit is "visit" as a date but "visit_note" as a document.
inline constexpr std::array<std::string_view, 15> documentTypes = {
    "visit_note",  "lab_report",  "imaging_report", "discharge_summary", "hospital_record",
    "referral",    "prescription", "ecg",           "dental",            "vaccination",
    "certificate", "questionnaire", "insurance_admin", "assessment",     "other"};
}  // namespace extractionChoices

// The date itself is required here, while the other item types can go without theirs; only the
// page may be absent.
struct ExtractedDate {
    std::string date;
    std::string kind;  // "visit", "report", ..., "birth", "other"; any text is kept
    std::string description;
    std::optional<std::int64_t> page;
    // An absent page differs from any page number, so two otherwise equal dates with page 1 and no
    // page are unequal.
    bool operator==(const ExtractedDate&) const = default;
    // The key is spelled out apart from the member, so renaming a member leaves stored files as
    // they are, while changing a key does not.
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("date", &ExtractedDate::date),
            jsonField("kind", &ExtractedDate::kind, extractionChoices::dateKinds),
            jsonField("description", &ExtractedDate::description),
            jsonField("page", &ExtractedDate::page),
        };
    }
};

// The two page ends are independent optionals: nothing here fills one from the other or checks
// that the start comes first.
struct ExtractedEvent {
    std::optional<std::string> date;
    std::string title;
    std::string summary;
    std::optional<std::int64_t> pageStart;  // page_start
    std::optional<std::int64_t> pageEnd;    // page_end
    bool operator==(const ExtractedEvent&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("date", &ExtractedEvent::date),
            jsonField("title", &ExtractedEvent::title),
            jsonField("summary", &ExtractedEvent::summary),
            jsonField("page_start", &ExtractedEvent::pageStart),
            jsonField("page_end", &ExtractedEvent::pageEnd),
        };
    }
};

// A value is held twice: valueText is required and valueNum may be absent, so a result such as
// "negative" still has a place.
struct ExtractedObservation {
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    std::string category;                    // "lab", "vital", "measurement" or "score"
    std::string name;
    std::optional<std::string> nameOriginal;  // name_original
    std::string valueText;                    // value_text, exactly as written
    std::optional<double> valueNum;           // value_num; a JSON integer is accepted
    std::optional<std::string> unit;
    // Kept as text, which leaves room for one-sided ranges such as "< 5" that a pair of numbers
    // could not hold.
    std::optional<std::string> refRange;      // ref_range
    // No flag is a different state from "normal": the first says nothing about the value, the
    // second judges it.
    std::optional<std::string> flag;          // "high", "low", "normal" or "abnormal"
    bool operator==(const ExtractedObservation&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("date", &ExtractedObservation::date),
            jsonField("page", &ExtractedObservation::page),
            jsonField("category", &ExtractedObservation::category, extractionChoices::observationCategories),
            jsonField("name", &ExtractedObservation::name),
            jsonField("name_original", &ExtractedObservation::nameOriginal),
            jsonField("value_text", &ExtractedObservation::valueText),
            jsonField("value_num", &ExtractedObservation::valueNum),
            jsonField("unit", &ExtractedObservation::unit),
            jsonField("ref_range", &ExtractedObservation::refRange),
            jsonField("flag", &ExtractedObservation::flag, extractionChoices::flags),
        };
    }
};

struct ExtractedCondition {
    std::string name;
    std::optional<std::string> nameOriginal;
    // Held as plain text with no list of choices, so the code's form is not checked here.
    std::optional<std::string> icd10;
    std::string status;  // "active", "historical", "resolved", "suspected" or "unknown"
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedCondition&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("name", &ExtractedCondition::name),
            jsonField("name_original", &ExtractedCondition::nameOriginal),
            jsonField("icd10", &ExtractedCondition::icd10),
            jsonField("status", &ExtractedCondition::status, extractionChoices::conditionStatuses),
            jsonField("date", &ExtractedCondition::date),
            jsonField("page", &ExtractedCondition::page),
        };
    }
};

// Dose, frequency and route are free text, so a dose such as "5 mg" keeps its unit inside the
// string; only the name and status are required.
struct ExtractedMedication {
    std::string name;
    std::optional<std::string> dose;
    std::optional<std::string> frequency;
    std::optional<std::string> route;
    std::string status;  // "current", "started", "stopped", "changed", "historical", "recommended" or "unknown"
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedMedication&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("name", &ExtractedMedication::name),
            jsonField("dose", &ExtractedMedication::dose),
            jsonField("frequency", &ExtractedMedication::frequency),
            jsonField("route", &ExtractedMedication::route),
            jsonField("status", &ExtractedMedication::status, extractionChoices::medicationStatuses),
            jsonField("date", &ExtractedMedication::date),
            jsonField("page", &ExtractedMedication::page),
        };
    }
};

// Has no kind or status, so no entry below carries a list of choices.
struct ExtractedProcedure {
    std::string name;
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedProcedure&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("name", &ExtractedProcedure::name),
            jsonField("date", &ExtractedProcedure::date),
            jsonField("page", &ExtractedProcedure::page),
        };
    }
};

struct ExtractedCheckup {
    std::string name;
    std::optional<std::string> nameOriginal;    // name_original
    // Whole months only: an interval of six weeks has no exact value here and can be told only in
    // intervalText.
    std::optional<std::int64_t> intervalMonths;  // interval_months
    std::optional<std::string> intervalText;     // interval_text
    std::optional<std::string> lastDate;         // last_date
    std::optional<std::string> scope;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedCheckup&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{
            jsonField("name", &ExtractedCheckup::name),
            jsonField("name_original", &ExtractedCheckup::nameOriginal),
            jsonField("interval_months", &ExtractedCheckup::intervalMonths),
            jsonField("interval_text", &ExtractedCheckup::intervalText),
            jsonField("last_date", &ExtractedCheckup::lastDate),
            jsonField("scope", &ExtractedCheckup::scope),
            jsonField("page", &ExtractedCheckup::page),
        };
    }
};

// The lists from dates to procedures are required: a document without events needs an empty
// "events" list, since leaving the key out makes fromJSON return nothing.
struct Extraction {
    std::string title;
    std::string documentType;                  // document_type
    std::optional<std::string> specialty;
    std::optional<std::string> providerName;   // provider_name
    std::optional<std::string> facilityName;   // facility_name
    std::optional<std::string> primaryDate;    // primary_date
    std::string language;
    std::string summaryEn;                     // summary_en
    std::vector<ExtractedDate> dates;
    std::vector<ExtractedEvent> events;
    std::vector<ExtractedObservation> observations;
    std::vector<ExtractedCondition> conditions;
    std::vector<ExtractedMedication> medications;
    std::vector<ExtractedProcedure> procedures;
    // Optional so that files written before check-ups existed still read; always written.
    std::optional<std::vector<ExtractedCheckup>> checkups;

    // The JSON type is only forward-declared in this header, so code that calls these functions
    // must include the full nlohmann header itself.
    nlohmann::json toJSON() const;
    // Nothing when a required key is missing or null, or any value anywhere has the wrong kind.
    // Never throws.
    static std::optional<Extraction> fromJSON(const nlohmann::json& value);

    // Also the properties of the output schema "medical_document".
    static constexpr auto jsonFields() {
        // The keys differ from the member names where those have two words: documentType is
        // "document_type", summaryEn is "summary_en".
        return std::tuple{
            jsonField("title", &Extraction::title),
            jsonField("document_type", &Extraction::documentType, extractionChoices::documentTypes),
            jsonField("specialty", &Extraction::specialty),
            jsonField("provider_name", &Extraction::providerName),
            jsonField("facility_name", &Extraction::facilityName),
            jsonField("primary_date", &Extraction::primaryDate),
            jsonField("language", &Extraction::language),
            jsonField("summary_en", &Extraction::summaryEn),
            jsonField("dates", &Extraction::dates),
            jsonField("events", &Extraction::events),
            jsonField("observations", &Extraction::observations),
            jsonField("conditions", &Extraction::conditions),
            jsonField("medications", &Extraction::medications),
            jsonField("procedures", &Extraction::procedures),
            jsonField("checkups", &Extraction::checkups),
        };
    }

    // Compares the lists item by item, so the same items in another order are unequal, and absent
    // checkups differ from an empty list of them.
    bool operator==(const Extraction&) const = default;
};

}  // namespace zelt
