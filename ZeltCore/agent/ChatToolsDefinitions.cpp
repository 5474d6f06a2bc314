/*
 * Builds the JSON descriptions that tell the model which tools exist and what arguments they take.
 * Small helpers assemble the schema pieces, buildDefinitions combines them into the four tools,
 * and definitions() keeps the one built list for the life of the process. realtimeDefinitions()
 * works on a copy of that list. The tool names and argument keys written here are the ones
 * ChatTools::run and makeChart look up, so a change on one side needs the same change on the
 * other.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <nlohmann/json.hpp>

namespace zelt {

namespace {

using json = nlohmann::json;

// `type` is either one type name or an array of names, as nullable() gives. Keywords such as
// "items" and "enum" are added by the caller afterwards.
json property(json type, const char* description = nullptr) {
    json schema = {{"type", std::move(type)}};
    if (description) schema["description"] = description;
    return schema;
}

// Gives a type such as ["string", "null"]. Since objectSchema marks every property as required,
// this is how an argument is made optional: the model sends null instead of leaving the key out.
json nullable(const char* type) {
    return json::array({type, "null"});
}

// An object schema whose "required" names every property, in the given order.
json objectSchema(const std::vector<std::pair<const char*, json>>& properties) {
    // The JSON object sorts its keys, while the "required" array keeps the given order. For
    // make_chart the properties are stored as from, kind, series, title, to, but required as
    // title, kind, from, to, series.
    json schemaProperties = json::object();
    json required = json::array();
    for (const auto& [name, schema] : properties) {
        schemaProperties[name] = schema;
        required.push_back(name);
    }
    return {{"type", "object"}, {"properties", schemaProperties}, {"required", required}, {"additionalProperties", false}};
}

json definition(const char* name, const char* description, json parameters) {
    return {{"type", "function"},
            {"name", name},
            {"description", description},
            {"strict", true},
            {"parameters", std::move(parameters)}};
}

// The limits quoted in the descriptions are plain text and are enforced elsewhere: "default 20,
// max 50" of search_records, for one, is applied in run. Change both together, or the model is
// told something untrue.
std::vector<json> buildDefinitions() {
    json pages = property("array", "1-based page numbers; empty array = first pages until the size limit.");
    pages["items"] = {{"type", "integer"}};
    json language = property("string");
    language["enum"] = json::array({"en", "original", "both"});
    json kind = property("string");
    kind["enum"] = json::array({"line", "bar"});
    json series = property("array");
    // These are the keys makeChart reads from each entry. The schema itself does not stop the
    // model from filling both "metric" and "sql"; makeChart then takes the metric.
    series["items"] = objectSchema({
        {"label", property("string")},
        {"metric", property(nullable("string"), "Exact measurement name, or null when sql is given.")},
        {"sql", property(nullable("string"), "SELECT returning (date, value), or null when metric is given.")},
        {"unit", property(nullable("string"), "Unit for a custom sql series.")},
    });

    return {
        definition("sql_query",
                   "Run one read-only SQLite SELECT (or WITH … SELECT) against the medical database. Returns up to 200 "
                   "rows as tab-separated text. Use for labs/vitals trends, dates, medications, conditions, counts, "
                   "and listing documents.",
                   objectSchema({{"sql", property("string", "A single SELECT statement.")}})),
        definition("search_records",
                   "Full-text search over OCR text (original language), English translations, titles and summaries. "
                   "Diacritics are ignored. Supports FTS5 syntax: words are ANDed; use OR between alternatives, "
                   "\"quotes\" for phrases, and * for prefixes. Search in English AND Slovak for best recall, e.g. "
                   "'shoulder OR rameno* OR ramen*'. Returns matching pages with snippets.",
                   objectSchema({{"query", property("string")},
                                 {"limit", property(nullable("integer"), "Max results, default 20, max 50.")}})),
        definition("read_pages",
                   "Read the full text of pages of one document to verify facts or quote them. Returns the English "
                   "translation and/or the original-language OCR text.",
                   objectSchema({{"doc_id", property("string")}, {"pages", pages}, {"language", language}})),
        definition("make_chart",
                   "Show the user a chart under your answer. Use it when a trend or comparison over time is easier to "
                   "see than to read (3 or more dated values). Each series is either a measurement name from the "
                   "`measurements` view (documents and Apple Health combined, e.g. 'Weight', 'HbA1c', 'LDL "
                   "cholesterol', 'Resting heart rate') or a custom SELECT returning two columns: an ISO date and a "
                   "number. Series with different units are drawn as separate stacked charts on one time axis. "
                   "Returns a short description of what was plotted; still state the key numbers in your answer.",
                   objectSchema({{"title", property("string")},
                                 {"kind", kind},
                                 {"from", property(nullable("string"), "Earliest ISO date to include, or null for everything.")},
                                 {"to", property(nullable("string"), "Latest ISO date to include, or null.")},
                                 {"series", series}})),
    };
}

}  // namespace

const std::vector<json>& ChatTools::definitions() {
    // A function-local static: built once, safely also when two threads reach it first together.
    static const std::vector<json> built = buildDefinitions();
    // The reference stays valid until the process ends, so callers may keep it without copying.
    return built;
}

std::vector<json> ChatTools::realtimeDefinitions() {
    // A copy is needed because the list behind definitions() is shared and must keep its "strict"
    // keys. Only the top-level key goes; the "required" and "additionalProperties" entries inside
    // the parameters stay.
    std::vector<json> copies = definitions();
    for (json& one : copies) one.erase("strict");
    return copies;
}

}  // namespace zelt
