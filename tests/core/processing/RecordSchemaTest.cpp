/*
 * Holds the JSON schemas from Prompts against the types that decode answers to them, and pins the
 * texts that statuses and file types are stored as. One helper builds a full sample answer from a
 * schema; two others flatten an answer and a schema into key paths of the same notation, so that
 * the sets can be compared. The first test sends the sample through decoding and encoding and
 * compares paths and values, then takes keys away one at a time. The other tests go through
 * toString, parse and RecordFile's JSON form, where an unknown text must be refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZeltCore/processing/Prompts.hpp"
#include "ZeltCore/store/DocumentStatus.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/FileType.hpp"
#include "ZeltCore/store/PageOCR.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/util/JSONRecord.hpp"

using namespace zelt;
using json = nlohmann::json;

namespace {

// A complete answer as the schema allows it: every property present with a value of its kind
// (the first allowed text of a choice), and one item in every list.
json sampleOf(const json& schema) {
    // A choice is settled before its type is read: its sample must be an allowed text, and a
    // choice without a "type" works too, as operator[] on a const json must not be given a missing
    // key.
    if (schema.contains("enum")) return schema["enum"].front();
    const json& type = schema["type"];
    // A type given as a list counts as its first entry: ["string", "null"] is sampled as a string,
    // so a nullable property gets a real value as long as null does not come first.
    const std::string kind = type.is_array() ? type.front().get<std::string>() : type.get<std::string>();
    if (kind == "object") {
        json object = json::object();
        for (const auto& [key, property] : schema["properties"].items()) object[key] = sampleOf(property);
        return object;
    }
    // One item is needed, not just enough: keyPaths looks into the front item, and an empty list
    // would hide the keys below it.
    if (kind == "array") return json::array({sampleOf(schema["items"])});
    // None of these values is a zero, false or an empty text, so a field that was dropped in
    // decoding and written back as such a default breaks the equality in the test.
    if (kind == "integer") return 3;
    if (kind == "number") return 2.5;
    if (kind == "boolean") return true;
    return "text";
}

// The keys of every object at every depth, as "outer.inner" paths (list items under "[]").
std::set<std::string> keyPaths(const json& value, const std::string& prefix = "") {
    std::set<std::string> paths;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            paths.insert(prefix + key);
            paths.merge(keyPaths(member, prefix + key + "."));
        }
    } else if (value.is_array() && !value.empty()) {
        // Only the first item is followed: {"a": [{"b": 1}]} gives "a" and "a.[].b".
        paths.merge(keyPaths(value.front(), prefix + "[]."));
    }
    return paths;
}

// The paths keyPaths finds in a full answer, taken from the schema itself. Both must build their
// prefixes alike, as the sets are compared for equality. It goes by "properties" and "items"
// rather than by "type", so nullable objects and lists are followed as well.
std::set<std::string> schemaPaths(const json& schema, const std::string& prefix = "") {
    std::set<std::string> paths;
    if (schema.contains("properties")) {
        for (const auto& [key, property] : schema["properties"].items()) {
            paths.insert(prefix + key);
            paths.merge(schemaPaths(property, prefix + key + "."));
        }
    } else if (schema.contains("items")) {
        paths.merge(schemaPaths(schema["items"], prefix + "[]."));
    }
    return paths;
}

}  // namespace

// What the model is asked to answer is exactly what the decoder reads and keeps: a complete
// answer built from the schema decodes, and written back it has every key of the schema.
TEST(RecordSchema, TheOutputSchemasPropertiesAreTheKeysTheDecoderReads) {
    struct Case {
        std::string name;
        // Held by reference, so the schema must outlive the list of cases.
        const json& schema;
        // Decodes an answer and writes it back; nullopt means that the decoder refused it.
        std::function<std::optional<json>(const json&)> roundTrip;
    };
    const std::vector<Case> cases = {
        {"page_transcription", Prompts::pageSchema(),
         [](const json& answer) -> std::optional<json> {
             const std::optional<PageOCR> decoded = PageOCR::fromJSON(answer);
             if (!decoded) return std::nullopt;
             return jsonRecord::encode(*decoded);
         }},
        {"medical_document", Prompts::extractionSchema(),
         [](const json& answer) -> std::optional<json> {
             const std::optional<Extraction> decoded = Extraction::fromJSON(answer);
             if (!decoded) return std::nullopt;
             return decoded->toJSON();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json answer = sampleOf(c.schema);
        const std::optional<json> written = c.roundTrip(answer);
        // An ASSERT, because the lines below dereference the result. It leaves the whole test, so
        // a refusal also keeps later cases from running.
        ASSERT_TRUE(written) << answer.dump(2);
        // On a failure the path sets show which keys differ; the equality after it covers the
        // values too.
        EXPECT_EQ(keyPaths(*written), schemaPaths(c.schema));
        EXPECT_EQ(*written, answer);
    }
    // A key the schema never lets be null is one the decoder cannot do without, but for the
    // check-ups, which files written before them lack.
    for (const auto& [key, property] : Prompts::extractionSchema()["properties"].items()) {
        const json& type = property["type"];
        // Only a null at the end of the list counts: ["string", "null"] is nullable, a plain
        // "string" is not.
        const bool nullable = type.is_array() && type.back() == "null";
        json answer = sampleOf(Prompts::extractionSchema());
        // The key is absent here, not null, so a nullable key must also be one that may be left
        // out. Each round starts from a full sample, so one key alone decides the result.
        answer.erase(key);
        EXPECT_EQ(Extraction::fromJSON(answer).has_value(), nullable || key == "checkups") << key;
    }
}

TEST(RecordSchema, StatusAndFileTypeKeepTheirStoredTexts) {
    struct StatusCase {
        DocumentStatus status;
        std::string text;
    };
    // Spelling the texts out here catches a change made to toString and parse together, which a
    // mere round trip would pass. The value new_ has an underscore because new is a keyword; its
    // text has none.
    for (const StatusCase& c : std::vector<StatusCase>{{DocumentStatus::new_, "new"},
                                                       {DocumentStatus::unsupported, "unsupported"},
                                                       {DocumentStatus::processing, "processing"},
                                                       {DocumentStatus::processed, "processed"},
                                                       {DocumentStatus::failed, "failed"},
                                                       {DocumentStatus::locked, "locked"},
                                                       {DocumentStatus::missing, "missing"}}) {
        EXPECT_EQ(toString(c.status), c.text);
        EXPECT_EQ(parse<DocumentStatus>(c.text), c.status);
    }
    struct TypeCase {
        FileType type;
        std::string text;
    };
    for (const TypeCase& c : std::vector<TypeCase>{{FileType::pdf, "pdf"},
                                                   {FileType::image, "image"},
                                                   {FileType::text, "text"},
                                                   {FileType::csv, "csv"},
                                                   {FileType::office, "office"},
                                                   {FileType::unsupported, "unsupported"}}) {
        EXPECT_EQ(toString(c.type), c.text);
        EXPECT_EQ(parse<FileType>(c.text), c.type);
    }
    // Index-only statuses, other spellings and other kinds are no record's values.
    for (const std::string text : {"ignored", "duplicate", "New", "PDF", "", "new "}) {
        // Each text goes to both parsers, so it has to be foreign to both. "New" and "new " show
        // that neither case nor a trailing space is forgiven.
        EXPECT_EQ(parse<DocumentStatus>(text), std::nullopt) << text;
        EXPECT_EQ(parse<FileType>(text), std::nullopt) << text;
    }
}

TEST(RecordSchema, ARecordWithAnUnknownStatusOrFileTypeIsNoRecord) {
    const RecordFile record("0123456789abcdef", "0123456789abcdef" + std::string(48, 'a'), "a.pdf", FileType::pdf, 1,
                            std::nullopt);
    // The unchanged record must come back equal first; otherwise the refusals below could have
    // another cause than the changed field.
    ASSERT_EQ(RecordFile::fromJSON(record.toJSON()), record);
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"status", "ignored"}, {"status", "Processed"}, {"file_type", "video"}, {"file_type", "Pdf"}}) {
        // A fresh copy for each case, so that exactly one field is wrong.
        json changed = record.toJSON();
        changed[key] = text;
        EXPECT_EQ(RecordFile::fromJSON(changed), std::nullopt) << key << " " << text;
    }
}
