/*
 * Decodes one complete JSON answer into an Extraction, writes it back with toJSON and pins down
 * which departures from that answer are tolerated. Each test begins with a fresh copy from
 * answer(), so one edit cannot leak into another case. Nulls in nullable fields and a missing
 * checkup list decode to empty optionals, which toJSON then leaves out. A wrong type or a missing
 * required key, at the top or inside a list entry, makes fromJSON return no value at all rather
 * than a partial result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/util/JSONFile.hpp"

using namespace zelt;

namespace {

// The tests reach into these lists by position, so the order of the entries matters. Nullable
// fields appear both null and filled, such as the flag of the two observations, so that both paths
// are decoded.
nlohmann::json answer() {
    return nlohmann::json::parse(R"({
        "title": "Blood test", "document_type": "lab_report", "specialty": null, "provider_name": "Dr. Nováková",
        "facility_name": null, "primary_date": "2024-03-01", "language": "Slovak", "summary_en": "Normal.",
        "dates": [{"date": "2024-03-01", "kind": "collection", "description": "blood drawn", "page": null},
                  {"date": "1980", "kind": "graduation", "description": "not in the list", "page": 2}],
        "events": [{"date": null, "title": "Lab", "summary": "Drawn", "page_start": 1, "page_end": 2}],
        "observations": [{"date": "2024-03-01", "page": 1, "category": "lab", "name": "Hemoglobin",
                          "name_original": "Hemoglobín", "value_text": "145", "value_num": 145, "unit": "g/l",
                          "ref_range": "120-160", "flag": null},
                         {"date": null, "page": null, "category": "lab", "name": "CRP", "name_original": null,
                          "value_text": "<0.5", "value_num": null, "unit": "mg/l", "ref_range": null, "flag": "normal"}],
        "conditions": [{"name": "Anemia", "name_original": null, "icd10": "D64.9", "status": "resolved",
                        "date": null, "page": 1}],
        "medications": [{"name": "Ferrum", "dose": "100 mg", "frequency": null, "route": "oral",
                         "status": "stopped", "date": null, "page": null}],
        "procedures": [{"name": "Venipuncture", "date": "2024-03-01", "page": 1}],
        "checkups": [{"name": "Dentist", "name_original": "Zubár", "interval_months": 12,
                      "interval_text": "once a year", "last_date": null, "scope": null, "page": 2}]
    })");
}

}  // namespace

TEST(Extraction, AnAnswerIsStoredWithoutNulls) {
    // value() throws when decoding fails, which ends the test here instead of reading an empty
    // optional further down.
    const Extraction extraction = Extraction::fromJSON(answer()).value();
    EXPECT_FALSE(extraction.specialty);
    EXPECT_EQ(extraction.observations[0].valueNum, 145.0);
    EXPECT_FALSE(extraction.observations[0].flag);
    // A kind is kept as it came, even one that its own description calls unlisted.
    EXPECT_EQ(extraction.dates[1].kind, "graduation");
    EXPECT_FALSE(extraction.dates[0].page);
    EXPECT_EQ(extraction.checkups->at(0).intervalMonths, 12);

    const nlohmann::json stored = extraction.toJSON();
    // Searching the encoded text covers all nesting levels at once. It works because no string in
    // the answer contains the letters "null".
    EXPECT_EQ(encodeJSON(stored).find("null"), std::string::npos);
    EXPECT_FALSE(stored.contains("specialty"));
    EXPECT_FALSE(stored["observations"][0].contains("flag"));
    // Absent keys must decode to the same empty optionals as the nulls they replace.
    EXPECT_EQ(Extraction::fromJSON(stored), extraction);
}

TEST(Extraction, CheckupsAreOptionalButWrittenWhenPresent) {
    // A null list and an absent key must end in the same state, and neither may come back as a key
    // when written.
    for (const bool asNull : {false, true}) {
        nlohmann::json json = answer();
        if (asNull) {
            json["checkups"] = nullptr;
        } else {
            json.erase("checkups");
        }
        const auto extraction = Extraction::fromJSON(json);
        ASSERT_TRUE(extraction);
        EXPECT_FALSE(extraction->checkups);
        EXPECT_FALSE(extraction->toJSON().contains("checkups"));
    }
    Extraction empty = Extraction::fromJSON(answer()).value();
    // An empty list is not the same as no list: it is written as [], while the empty optional
    // above leaves the key out.
    empty.checkups = std::vector<ExtractedCheckup>{};
    EXPECT_EQ(empty.toJSON()["checkups"], nlohmann::json::array());
    // The events are not optional, so clearing them still writes the key.
    empty.events.clear();
    EXPECT_EQ(empty.toJSON()["events"], nlohmann::json::array());
}

TEST(Extraction, ADecodingFailureAnywhereFailsTheWholeFile) {
    using Edit = std::function<void(nlohmann::json&)>;
    // Each edit breaks a single spot of a valid answer, so a failure can be blamed on that spot.
    // Note value_text: it is required even where value_num is null, as in the second observation,
    // whose text "<0.5" has no number.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"no procedures", [](auto& j) { j.erase("procedures"); }},
        {"dates null", [](auto& j) { j["dates"] = nullptr; }},
        {"value_text null", [](auto& j) { j["observations"][1]["value_text"] = nullptr; }},
        {"page a text", [](auto& j) { j["dates"][0]["page"] = "1"; }},
        {"value_num a text", [](auto& j) { j["observations"][0]["value_num"] = "145"; }},
        {"page_start fraction", [](auto& j) { j["events"][0]["page_start"] = 1.5; }},
        {"checkup without name", [](auto& j) { j["checkups"][0].erase("name"); }},
        {"medication status missing", [](auto& j) { j["medications"][0].erase("status"); }},
        {"condition an array", [](auto& j) { j["conditions"][0] = nlohmann::json::array(); }},
        {"title a number", [](auto& j) { j["title"] = 5; }},
        {"summary_en missing", [](auto& j) { j.erase("summary_en"); }},
        {"events an object", [](auto& j) { j["events"] = nlohmann::json::object(); }},
    };
    for (const auto& c : cases) {
        nlohmann::json json = answer();
        c.edit(json);
        EXPECT_FALSE(Extraction::fromJSON(json)) << c.what;
    }
}
