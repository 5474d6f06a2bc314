/*
 * Checks the record kept for each document: what a new one contains, that a stored one round
 * trips, and which damaged or incomplete JSON is refused. New records come from the constructor
 * with an injected clock, while the other tests start from the JSON of storedRecord(). Optional
 * parts are left out when empty, yet the user section and its tags are required both ways. Reading
 * from disk gives the same empty result for a damaged file as for an absent one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "tests/support/TempDir.hpp"

using namespace zelt;

namespace {

// Both instants are whole seconds in UTC and match the times in storedRecord(), so they can be
// compared with decoded values directly.
const Instant added = *ISO::parseDateTime("2024-05-06T07:08:09Z");
const Instant modified = *ISO::parseDateTime("2024-01-02T03:04:05Z");

// Each optional part that a test removes or alters is filled in here. Absent status_detail is the
// exception: adding it would change what FullRecordRoundTrips compares.
nlohmann::json storedRecord() {
    return nlohmann::json::parse(R"({
        "id": "0123456789abcdef", "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
        "path": "Labs/2024/krv.pdf", "filename": "krv.pdf", "file_type": "pdf", "byte_size": 12345,
        "file_modified_at": "2024-01-02T03:04:05Z", "added_at": "2024-05-06T07:08:09Z", "page_count": 3,
        "status": "processed",
        "processing": {"ocr_model": "m", "extraction_model": "e", "processed_at": "2024-05-06T08:00:00Z",
                       "pipeline_version": 1, "input_tokens": 100, "output_tokens": 20},
        "user": {"title": "Blood", "tags": ["mine", "lab"], "ignored": true, "duplicate_of": "fedcba9876543210"}
    })");
}

}  // namespace

TEST(RecordFile, NewRecordHoldsOnlyWhatIsKnown) {
    // The extra 250 milliseconds show that the record keeps the clock's full precision in memory
    // while the written time is cut to seconds.
    const Clock clock = [] { return added + std::chrono::milliseconds{250}; };
    const RecordFile record("0123456789abcdef", std::string(64, 'a'), "Labs/2024/Scan.PDF", FileType::pdf, 42, modified, clock);
    // The file name is the last component of the path, with its capitals kept.
    EXPECT_EQ(record.filename, "Scan.PDF");
    EXPECT_EQ(record.status, DocumentStatus::new_);

    const nlohmann::json json = record.toJSON();
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items()) keys.push_back(k);
    // A JSON object lists its keys in sorted order, so this is alphabetical and not the order of
    // writing. Page count and processing are missing because nothing is known of them yet.
    EXPECT_EQ(keys, (std::vector<std::string>{"added_at", "byte_size", "file_modified_at", "file_type", "filename",
                                              "id", "path", "sha256", "status", "user"}));
    // Empty tags are still written, since a user section without them would not decode.
    EXPECT_EQ(json["user"], nlohmann::json::parse(R"({"tags": []})"));
    EXPECT_EQ(json["added_at"], "2024-05-06T07:08:09Z");
    EXPECT_FALSE(RecordFile("id", "sha", "deck.pptx", FileType::unsupported, 1, std::nullopt).toJSON().contains("file_modified_at"));
    // The starting status follows from the file type: an unsupported file never begins as new.
    EXPECT_EQ(RecordFile("id", "sha", "deck.pptx", FileType::unsupported, 1, std::nullopt).status, DocumentStatus::unsupported);

    // Fractions of a second are the only thing the round trip loses.
    RecordFile decoded = RecordFile::fromJSON(json).value();
    EXPECT_EQ(decoded.addedAt, added);
    // Putting the fraction back makes full equality a check on all the other fields.
    decoded.addedAt = record.addedAt;
    EXPECT_EQ(decoded, record);
}

TEST(RecordFile, FullRecordRoundTrips) {
    const RecordFile record = RecordFile::fromJSON(storedRecord()).value();
    EXPECT_EQ(record.fileModifiedAt, modified);
    EXPECT_EQ(record.pageCount, 3);
    EXPECT_EQ(record.processing->inputTokens, 100);
    EXPECT_TRUE(record.user.isIgnored());
    EXPECT_EQ(RecordFile::fromJSON(record.toJSON()), record);
    // Comparing with the source JSON catches a key that is dropped on reading, which a round trip
    // between two records would miss.
    EXPECT_EQ(record.toJSON(), storedRecord());
    EXPECT_EQ(encodeJSON(record.toJSON()), encodeJSON(RecordFile::fromJSON(record.toJSON())->toJSON()));
}

TEST(RecordFile, DecodingIsStrict) {
    using Edit = std::function<void(nlohmann::json&)>;
    // The accepted cases cover unknown keys, nulls and absences in optional parts, and fileType in
    // place of file_type. The refused ones show that an optional field still needs the right type
    // once it has a value: page_count may be absent but not "3" or 2.5. Times need a zone, and a
    // bare day is not enough. In the edits, braces such as {"a", 5} build a list, while a nested
    // pair with a text first builds an object.
    const struct {
        const char* what;
        Edit edit;
        bool decodes;
    } cases[] = {
        {"unknown keys", [](auto& j) { j["extra"] = {1, 2}; }, true},
        {"camel-case key", [](auto& j) { j["fileType"] = j["file_type"]; j.erase("file_type"); }, true},
        {"status_detail null", [](auto& j) { j["status_detail"] = nullptr; }, true},
        {"processing null", [](auto& j) { j["processing"] = nullptr; }, true},
        {"page_count absent", [](auto& j) { j.erase("page_count"); }, true},
        {"user only tags", [](auto& j) { j["user"] = {{"tags", nlohmann::json::array()}}; }, true},
        {"ignored false", [](auto& j) { j["user"]["ignored"] = false; }, true},
        {"no user", [](auto& j) { j.erase("user"); }, false},
        {"user without tags", [](auto& j) { j["user"].erase("tags"); }, false},
        {"tags a number", [](auto& j) { j["user"]["tags"] = 5; }, false},
        {"tag a number", [](auto& j) { j["user"]["tags"] = {"a", 5}; }, false},
        {"id null", [](auto& j) { j["id"] = nullptr; }, false},
        {"byte_size text", [](auto& j) { j["byte_size"] = "12345"; }, false},
        {"page_count text", [](auto& j) { j["page_count"] = "3"; }, false},
        {"page_count fraction", [](auto& j) { j["page_count"] = 2.5; }, false},
        {"status_detail number", [](auto& j) { j["status_detail"] = 1; }, false},
        {"processing without pipeline_version", [](auto& j) { j["processing"].erase("pipeline_version"); }, false},
        {"processing a list", [](auto& j) { j["processing"] = nlohmann::json::array(); }, false},
        {"added_at without zone", [](auto& j) { j["added_at"] = "2024-05-06T07:08:09"; }, false},
        {"processed_at a day", [](auto& j) { j["processing"]["processed_at"] = "2024-05-06"; }, false},
        {"ignored a text", [](auto& j) { j["user"]["ignored"] = "true"; }, false},
        {"top level a list", [](auto& j) { j = nlohmann::json::array({j}); }, false},
    };
    for (const auto& c : cases) {
        nlohmann::json json = storedRecord();
        c.edit(json);
        EXPECT_EQ(RecordFile::fromJSON(json).has_value(), c.decodes) << c.what;
    }
    nlohmann::json json = storedRecord();
    // An explicit false and an absent key both mean not ignored.
    json["user"]["ignored"] = false;
    EXPECT_FALSE(RecordFile::fromJSON(json)->user.isIgnored());
    json["user"].erase("ignored");
    EXPECT_FALSE(RecordFile::fromJSON(json)->user.isIgnored());
}

// The status is worked out again from what the record still holds. Processing details give
// processed; once they are cleared it becomes new, or unsupported if the file type says so. The
// steps build on each other, so their order matters.
TEST(RecordFile, StatusWhenTheFileIsFoundAgain) {
    RecordFile record = RecordFile::fromJSON(storedRecord()).value();
    record.status = DocumentStatus::missing;
    EXPECT_EQ(record.statusWhenFoundAgain(), DocumentStatus::processed);
    record.processing.reset();
    EXPECT_EQ(record.statusWhenFoundAgain(), DocumentStatus::new_);
    record.fileType = FileType::unsupported;
    EXPECT_EQ(record.statusWhenFoundAgain(), DocumentStatus::unsupported);
}

TEST(RecordFile, DamagedFilesReadAsNoRecord) {
    test::TempDir dir;
    const std::string text = encodeJSON(storedRecord());
    writeFileAtomically(dir / "record.json", text);
    // Half of the text leaves the outer object unclosed, as a write that was cut short would.
    writeFileAtomically(dir / "truncated.json", text.substr(0, text.size() / 2));
    EXPECT_TRUE(readJSONFileAs<RecordFile>(dir / "record.json"));
    EXPECT_FALSE(readJSONFileAs<RecordFile>(dir / "truncated.json"));
    EXPECT_FALSE(readJSONFileAs<RecordFile>(dir / "absent.json"));
}
