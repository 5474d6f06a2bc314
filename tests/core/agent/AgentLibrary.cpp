#include "tests/core/agent/AgentLibrary.hpp"

namespace zelt::test {

ExtractedObservation reading(const std::string& name, const std::string& date, double value, const std::string& unit) {
    ExtractedObservation observation;
    observation.date = date;
    observation.page = 1;
    observation.category = "lab";
    observation.name = name;
    observation.valueNum = value;
    observation.unit = unit;
    return observation;
}

void AgentLibrary::add(const AgentDocument& document) {
    // Indexed as processed, so that its pages and search rows exist whatever status it gets then.
    RecordFile record = makeRecord(document.id, document.path);
    Extraction extraction = makeExtraction(document.title);
    extraction.observations = document.observations;
    fixture_.add(record, extraction, document.pages);
    std::optional<std::int64_t> pageCount;
    if (!document.pages.empty()) pageCount = static_cast<std::int64_t>(document.pages.size());
    db().run("UPDATE documents SET doc_date = ?, about_other = ?, status = ?, page_count = ? WHERE id = ?",
             {document.date, document.aboutOther, document.status, pageCount, document.id});
}

void AgentLibrary::healthType(const std::string& type, const std::string& name, const std::string& measurement,
                              const std::string& unit, std::int64_t samples, const std::string& first,
                              const std::string& last) {
    db().run("INSERT INTO health_types (type, name, kind, measurement, unit, sample_count, first_date, last_date) "
             "VALUES (?, ?, 'discrete', ?, ?, ?, ?, ?)",
             {type, name, measurement, unit, samples, first, last});
}

void AgentLibrary::healthSample(const std::string& type, const std::string& startAt, double value,
                                const std::string& unit) {
    db().run("INSERT INTO health_samples (key, type, source, start_at, value_num, unit) VALUES (?, ?, 'Watch', ?, ?, ?)",
             {nextKey_++, type, startAt, value, unit});
}

void AgentLibrary::loggedReading(const std::string& name, const std::string& date, double value,
                                 const std::string& unit) {
    db().run("INSERT INTO manual_measurements (date, name, value, unit, source_file) VALUES (?, ?, ?, ?, 'log.csv')",
             {date, name, value, unit});
}

}  // namespace zelt::test
