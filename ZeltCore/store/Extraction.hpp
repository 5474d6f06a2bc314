#pragma once

// "extraction.json" of a record folder: the model's structured answer about a whole document
// (output schema "medical_document"), stored as decoded. The item types are read and written
// only as parts of an Extraction, so they live here with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt {

struct ExtractedDate {
    std::string date;
    std::string kind;  // "visit", "report", ..., "birth", "other"; any text is kept
    std::string description;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedDate&) const = default;
};

struct ExtractedEvent {
    std::optional<std::string> date;
    std::string title;
    std::string summary;
    std::optional<std::int64_t> pageStart;  // page_start
    std::optional<std::int64_t> pageEnd;    // page_end
    bool operator==(const ExtractedEvent&) const = default;
};

struct ExtractedObservation {
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    std::string category;                    // "lab", "vital", "measurement" or "score"
    std::string name;
    std::optional<std::string> nameOriginal;  // name_original
    std::string valueText;                    // value_text, exactly as written
    std::optional<double> valueNum;           // value_num; a JSON integer is accepted
    std::optional<std::string> unit;
    std::optional<std::string> refRange;      // ref_range
    std::optional<std::string> flag;          // "high", "low", "normal" or "abnormal"
    bool operator==(const ExtractedObservation&) const = default;
};

struct ExtractedCondition {
    std::string name;
    std::optional<std::string> nameOriginal;
    std::optional<std::string> icd10;
    std::string status;  // "active", "historical", "resolved", "suspected" or "unknown"
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedCondition&) const = default;
};

struct ExtractedMedication {
    std::string name;
    std::optional<std::string> dose;
    std::optional<std::string> frequency;
    std::optional<std::string> route;
    std::string status;  // "current", "started", "stopped", "changed", "historical", "recommended" or "unknown"
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedMedication&) const = default;
};

struct ExtractedProcedure {
    std::string name;
    std::optional<std::string> date;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedProcedure&) const = default;
};

struct ExtractedCheckup {
    std::string name;
    std::optional<std::string> nameOriginal;    // name_original
    std::optional<std::int64_t> intervalMonths;  // interval_months
    std::optional<std::string> intervalText;     // interval_text
    std::optional<std::string> lastDate;         // last_date
    std::optional<std::string> scope;
    std::optional<std::int64_t> page;
    bool operator==(const ExtractedCheckup&) const = default;
};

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

    nlohmann::json toJSON() const;
    // Nothing when a required key is missing or null, or any value anywhere has the wrong kind.
    // Never throws.
    static std::optional<Extraction> fromJSON(const nlohmann::json& value);

    bool operator==(const Extraction&) const = default;
};

}  // namespace zelt
